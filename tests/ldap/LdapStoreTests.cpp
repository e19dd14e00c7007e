// What only the LDAP store does: a listing a size limit cut short, a base below the naming
// context, and a user the server names by something other than a plain DN.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <fstream>

#include "ClientReport.h"
#include "LdapTestSupport.h"
#include "TSilentPeer.h"
#include "TestNames.h"
#include "ldap/TLdapStore.h"

namespace {

std::vector<std::string> Values(TDirectoryStore& store, const TDottedName& container,
                                TNWCode& code) {
    std::vector<std::string> values;
    TIterationHandle next = kNoIteration;
    code = store.ListChildren(
        container, 0,
        [&](const TStoreObject& object) {
            values.emplace_back(object.value);
            return true;
        },
        next);
    return values;
}

TLdapConfig BoundAs(const std::string& uri, const std::string& bindDN, const std::string& file) {
    TLdapConfig config;
    config.uri = uri;
    config.bindDN = bindDN;
    config.passwordFile = file;
    return config;
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

// A server that accepts and never completes the TLS handshake, over ldaps:// or after
// granting StartTLS: the connection gives up at the connect bound, waiting rather than
// spinning. The peer hangs up after eight seconds, so that a handshake without a bound fails
// the test rather than hangs it.
TEST(LdapStore, ATlsHandshakeThatNeverCompletesEndsAtTheConnectBoundWithoutSpinning) {
    std::vector<std::string> reported;
    SetClientReportSink([&](const std::string& line) { reported.push_back(line); });
    for (bool startTls : {false, true}) {
        SCOPED_TRACE(startTls ? "StartTLS" : "ldaps://");
        reported.clear();
        TSilentPeer peer(startTls, std::chrono::seconds(8));
        ASSERT_NE(peer.Address(), "");
        TLdapConfig config;
        config.uri = (startTls ? "ldap://" : "ldaps://") + peer.Address();
        config.startTLS = startTls;
        config.caFile = TestCertificates() + "/ca.pem";
        TLdapStore store(config, {});
        auto start = std::chrono::steady_clock::now();
        double cpuBefore = ThreadSeconds();
        EXPECT_EQ(store.Open(), kErrTimeout);
        double cpu = ThreadSeconds() - cpuBefore;
        std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        EXPECT_GT(waited.count(), 4.5);
        EXPECT_LT(waited.count(), 7.0);
        EXPECT_LT(cpu, 0.5);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported[0].find(config.uri + ": the TLS handshake did not finish within 5 s"),
                  std::string::npos)
            << reported[0];
    }
    SetClientReportSink(nullptr);
}

TEST(LdapStore, AListingTheServersSizeLimitCutShortEndsWithItsCode) {
    TSlapdServer server("o=Lab",
                        LabLdif(OuEntry("ou=Big,o=Lab", "Big") + Users("ou=Big,o=Lab", 600)));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture folder;
    folder.AddFile("user.pw", "usersecret\n");
    chmod((folder.Folder() + "/user.pw").c_str(), 0600);
    TLdapStore store(BoundAs(server.Uri(), "cn=user,o=Lab", folder.Folder() + "/user.pw"), {});
    ASSERT_EQ(store.Open(), 0);

    TNWCode code = 0;
    // slapd hands a user who is not the root DN 500 entries of a search at most.
    auto first = Values(store, Name("OU=Big.O=Lab"), code);
    EXPECT_EQ(first.size(), 500u);
    EXPECT_EQ(code, 0);
    TIterationHandle next = kNoIteration;
    EXPECT_EQ(store.ListChildren(
                  Name("OU=Big.O=Lab"), 500, [](const TStoreObject&) { return true; }, next),
              kErrSizeLimit);
    TDottedName user;
    ASSERT_EQ(store.CurrentUser(user), 0);
    EXPECT_EQ(FormatDottedName(user, true), "user.Lab");
}

TEST(LdapStore, ABaseShowsItsAncestorsAsContainersThatCannotBeRemoved) {
    TLdapConfig config;
    config.uri = SharedServerUri();
    config.base = "ou=Sales,o=Lab";
    TLdapStore store(config, Name("Sales.Lab"));
    ASSERT_EQ(store.Open(), 0);

    TNWCode code = 0;
    EXPECT_EQ(Values(store, {}, code), std::vector<std::string>{"Lab"});
    EXPECT_EQ(Values(store, Name("Lab"), code), std::vector<std::string>{"Sales"});
    EXPECT_EQ(Values(store, Name("Sales.Lab"), code), std::vector<std::string>{"jsmith"});
    TDottedName canonical;
    bool container = false;
    ASSERT_EQ(store.Find(Name("lab"), canonical, container), 0);
    EXPECT_EQ(FormatDottedName(canonical, false), "O=Lab");
    EXPECT_TRUE(container);
    EXPECT_EQ(store.RemoveNow(Name("Lab")), kErrNoAccess);
    EXPECT_EQ(store.Find(Name("user.Lab"), canonical, container), kErrNoSuchEntry);
    ASSERT_EQ(store.DefaultNameContext(canonical), 0);
    EXPECT_EQ(FormatDottedName(canonical, false), "OU=Sales.O=Lab");
    // Anonymous: no user to show.
    EXPECT_EQ(store.CurrentUser(canonical), kErrNoSuchEntry);
}

TEST(LdapStore, ASaslExternalUserIsShownAsTheServerNamesIt) {
    std::ifstream in(LDAP_TEST_ROOT "/shared/ldapi-uri");
    TLdapConfig config;
    std::getline(in, config.uri);
    config.sasl = TLdapSasl::External;
    TLdapStore store(config, {});
    ASSERT_EQ(store.Open(), 0);
    TDottedName user;
    ASSERT_EQ(store.CurrentUser(user), 0);
    // gidNumber=N+uidNumber=N,cn=peercred,cn=external,cn=auth: a multi-valued first part.
    ASSERT_EQ(user.size(), 4u);
    EXPECT_EQ(user[0].type, "GIDNUMBER");
    ASSERT_EQ(user[0].more.size(), 1u);
    EXPECT_EQ(user[0].more[0].type, "UIDNUMBER");
    EXPECT_EQ(FormatDottedName(user, false).find(".CN=peercred.CN=external.CN=auth"),
              FormatRdn(user[0], false).size());
    TNWCode code = 0;
    EXPECT_EQ(Values(store, Name("Sales.Lab"), code), std::vector<std::string>{"jsmith"});
}
