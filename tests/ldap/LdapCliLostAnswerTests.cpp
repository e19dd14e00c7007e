// The answer to a removal lost after the server made it, the connection then closed or
// stalled: restoring every undo file of the deletion, newest first, gives back the tree.

#include <gtest/gtest.h>

#include "CliKillLoop.h"
#include "CliTestSupport.h"
#include "LdapTestSupport.h"
#include "TFaultProxy.h"

namespace {

// Runs a delete through a proxy that loses the answer to one randomly chosen removal, once per
// kind of loss. Each case pairs the loss with the number of interruptions wanted and the error
// text the deletion must log. The loop drives the rounds; the lambda given to it arms the proxy,
// runs the delete and checks the outcome.
struct TLossCase {
    TFaultProxy::TLoss loss;
    int wanted;  // a stall costs the operation bound each time
    std::string reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TLossCase.
void PrintTo(const TLossCase& lossCase, std::ostream* out) {
    *out << lossCase.reason;
}

class LdapCliLostAnswer : public ::testing::TestWithParam<TLossCase> {};

TEST_P(LdapCliLostAnswer, RestoringEveryUndoFileNewestFirstGivesBackTheTree) {
    TSlapdServer server("o=Lab",
                        LabLdif(OuEntry("ou=K,o=Lab", "K") + OuEntry("ou=K1,ou=K,o=Lab", "K1") +
                                Users("ou=K1,ou=K,o=Lab", 10) + Users("ou=K,o=Lab", 10)));
    ASSERT_TRUE(server.Started());
    // The proxy takes the server's address without the scheme, so the prefix is cut off.
    TFaultProxy proxy(server.Uri().substr(std::string("ldap://").size()));
    ASSERT_FALSE(proxy.Uri().empty());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, proxy.Uri(), server.RootDn(), "secret");
    const TLossCase& lossCase = GetParam();
    // 22 is the two OUs plus ten users in each.
    ExpectInterruptionsLoseNothing(
        workstation, ".K.Lab", 22, lossCase.wanted,
        [&](const std::vector<std::string>& deleteArgs, std::chrono::microseconds,
            std::mt19937& random, TProcessResult& result) {
            // Both bounds are inclusive, so the first and the last removal can be hit too.
            proxy.Arm(std::uniform_int_distribution<int>(1, 22)(random), lossCase.loss);
            result = RunCli(deleteArgs);
            // Leaves before the checks below, which hold only for a run that lost an answer.
            if (!proxy.Disarm()) {
                return false;
            }
            EXPECT_EQ(result.status, 1) << result.err;
            EXPECT_NE(result.out.find(lossCase.reason), std::string::npos) << result.out;
            return true;
        });
}

INSTANTIATE_TEST_SUITE_P(Losses, LdapCliLostAnswer,
                         ::testing::Values(TLossCase{TFaultProxy::TLoss::Close,
                                                     WantedInterruptions(5), "cannot be reached"},
                                           TLossCase{TFaultProxy::TLoss::Stall, 1,
                                                     "did not answer in time"}),
                         [](const ::testing::TestParamInfo<TLossCase>& info) {
                             return info.param.loss == TFaultProxy::TLoss::Close ? "Closed"
                                                                                 : "Stalled";
                         });

}  // namespace
