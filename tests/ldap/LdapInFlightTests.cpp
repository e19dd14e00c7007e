// treefell-cli with removals in flight on private slapd servers: the log and what the server
// holds afterwards are those of one removal at a time, whatever the window (window 1 lists
// each container when the walk gets there, the others ask for listings ahead); a stop waits
// for what is in flight and logs it; a tree of many small containers goes whole through a
// link with a delay; and a server gone mid-way leaves no removal made without its line.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>

#include "CliTestSupport.h"
#include "LdapTestSupport.h"
#include "TDelayProxy.h"
#include "TFaultProxy.h"
#include "TLdapConfig.h"
#include "TestFiles.h"

using Strings = std::vector<std::string>;

namespace {

long CountStarting(const Strings& lines, const std::string& start) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// Three levels of OUs, each with users, and below the top a container of more users than the
// server hands a user in one search (and than a listing asked ahead takes); the ACL refuses
// every removal of a cn=guarded, which two OUs hold, so the OUs above them are refused as not
// empty.
std::string Tree(const std::string& dn, const std::string& ou, int depth) {
    std::string text = OuEntry(dn, ou) + Users(dn, 7);
    if (ou == "Top-1" || ou == "Top-0-1") {
        text += UserEntry("cn=guarded," + dn, "guarded");
    }
    for (int i = 0; depth < 3 && i < 2; ++i) {
        std::string child = ou + "-" + std::to_string(i);
        text += Tree("ou=" + child + "," + dn, child, depth + 1);
    }
    return text;
}

const std::string kLabTree =
    LabLdif(Tree("ou=Top,o=Lab", "Top", 1) + OuEntry("ou=Many,ou=Top,o=Lab", "Many") +
            Users("ou=Many,ou=Top,o=Lab", 620));

struct TDeletion {
    Strings lines;
    Strings left;
    std::string undo;
};

// Deletes .Top.Lab as the ACL's user (under the server's size limit) with `window`, or the
// default when it is 0, on a server of its own.
TDeletion DeleteTop(int window, const std::string& folder) {
    TSlapdServer server("o=Lab", kLabTree);
    EXPECT_TRUE(server.Started());
    TWorkstationFixture workstation;
    std::string extra = R"(, "pageSize": 5)";
    if (window > 0) {
        extra += R"(, "window": )" + std::to_string(window);
    }
    WriteLdapWorkstation(workstation, server.Uri(), "cn=user,o=Lab", "usersecret", extra);
    std::string undo = folder + "/undo-" + std::to_string(window) + ".ldif";
    TProcessResult result = RunCli({"delete", "--yes", "--undo-file", undo, ".Top.Lab"});
    EXPECT_EQ(result.status, 1) << result.err;
    return TDeletion{Lines(result.out), server.Dns("o=Lab", "sub"), FileText(undo)};
}

}  // namespace

TEST(LdapInFlight, EveryWindowGivesTheLogAndTheServerOfOneRemovalAtATime) {
    TWorkstationFixture scratch;
    TDeletion once = DeleteTop(1, scratch.Folder());
    // What the comparison stands on: users in pages and past the size limit, refusals by the
    // ACL, containers refused up the chain, and the container itself.
    ASSERT_EQ(CountStarting(once.lines, "Deleted inetOrgPerson: "), 7 * 7 + 620);
    ASSERT_EQ(CountStarting(once.lines, "Error deleting inetOrgPerson: guarded"), 2);
    ASSERT_EQ(CountStarting(once.lines, "Error deleting organizationalUnit: "), 3);
    ASSERT_EQ(CountStarting(once.lines, "Deleted organizationalUnit: "), 4);
    ASSERT_EQ(once.lines.back().rfind("Error deleting .Top.Lab (", 0), 0u);
    ASSERT_NE(once.undo.find("\ndn: cn=u619,ou=Many,ou=Top,o=Lab\n"), std::string::npos);
    for (int window : {0, 256}) {
        SCOPED_TRACE("window " + std::to_string(window));
        TDeletion run = DeleteTop(window, scratch.Folder());
        EXPECT_EQ(run.lines, once.lines);
        EXPECT_EQ(run.left, once.left);
        EXPECT_EQ(run.undo, once.undo);
    }
}

// A stop sends nothing more, waits for the removals in flight and logs each: every removal
// the server made has its line, and the next run finishes. The signal is taken while a proxy
// holds the server's answers from the 500th removal on, so that the deletion is stopped at
// that point whatever the machine's pace.
TEST(LdapInFlight, ASignalWithRemovalsInFlightLogsEveryRemovalMade) {
    constexpr long kHeldFrom = 500;
    constexpr int kWindow = 64;
    std::string users = Users("ou=Big,o=Lab", 2000);
    TSlapdServer server("o=Lab", LabLdif(OuEntry("ou=Big,o=Lab", "Big") + users));
    ASSERT_TRUE(server.Started());
    TFaultProxy proxy(server.Uri().substr(std::string("ldap://").size()));
    ASSERT_FALSE(proxy.Uri().empty());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, proxy.Uri(), server.RootDn(), "secret",
                         R"(, "window": )" + std::to_string(kWindow));

    proxy.Hold(kHeldFrom);
    bool held = false;
    TProcessResult result = RunCliAndSignal({"delete", "--yes", ".Big.Lab"}, SIGTERM,
                                            [&](const std::function<void()>& signal) {
                                                held = proxy.AwaitHeld(std::chrono::seconds(60));
                                                signal();
                                                proxy.Release();
                                            });
    ASSERT_TRUE(held) << result.out << result.err;
    EXPECT_EQ(result.status, 143) << result.err;
    Strings log = Lines(result.out);
    long left = static_cast<long>(server.Dns("ou=Big,o=Lab", "sub").size());
    // The removal whose answer was held and those before it were made and logged. After the
    // signal nothing was asked beyond what the deletion had taken on before it (the window
    // and the entries kept ahead of it), which leaves most of the tree.
    EXPECT_GE(static_cast<long>(log.size()), kHeldFrom);
    EXPECT_GT(left, 500);
    EXPECT_EQ(CountStarting(log, "Deleted inetOrgPerson: "), static_cast<long>(log.size()))
        << result.out;
    EXPECT_EQ(static_cast<long>(log.size()) + left, 2001);
    Strings err = Lines(result.err);
    ASSERT_FALSE(err.empty());
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "Stopped: %zu leaf objects and 0 containers deleted; %ld left", log.size(), left);
    EXPECT_EQ(err[0], expected);

    TProcessResult finish = RunCli({"delete", "--yes", ".Big.Lab"});
    EXPECT_EQ(finish.status, 0) << finish.err;
    EXPECT_EQ(static_cast<long>(Lines(finish.out).size()), left);
    EXPECT_TRUE(server.Dns("ou=Big,o=Lab", "sub").empty());
}

// ou=Wide,o=Lab with 2,000 containers of one user each.
std::string ManySmallContainers() {
    std::string entries = OuEntry("ou=Wide,o=Lab", "Wide");
    for (int i = 0; i < 2000; ++i) {
        std::string dn = "ou=c" + std::to_string(i) + ",ou=Wide,o=Lab";
        entries += OuEntry(dn, "c" + std::to_string(i)) + UserEntry("cn=one," + dn, "one");
    }
    return LabLdif(entries);
}

// 0 for an address without a port (a server that did not start), which no proxy reaches.
uint16_t PortOf(const std::string& uri) {
    size_t colon = uri.rfind(':');
    return colon == std::string::npos
               ? 0
               : static_cast<uint16_t>(std::strtoul(uri.c_str() + colon + 1, nullptr, 10));
}

// Many containers of one object each, on a private slapd a round trip of 4 ms away; between
// the link and the server a proxy that can hold the server's answers.
class LdapInFlightDelayed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Started());
        ASSERT_FALSE(faults.Uri().empty());
        std::string problem;
        ASSERT_TRUE(proxy.Start(problem)) << problem;
        WriteLdapWorkstation(workstation, "ldap://127.0.0.1:" + std::to_string(proxy.Port()),
                             server.RootDn(), "secret");
    }

    TSlapdServer server{"o=Lab", ManySmallContainers()};
    TFaultProxy faults{server.Uri().substr(std::string("ldap://").size())};
    TDelayProxy proxy{PortOf(faults.Uri()), std::chrono::milliseconds(2)};
    TWorkstationFixture workstation;
};

// The whole tree goes.
TEST_F(LdapInFlightDelayed, ATreeOfManySmallContainersGoesWholeThroughADelay) {
    TProcessResult result = RunCli({"delete", "--yes", "--no-undo", ".Wide.Lab"});
    EXPECT_EQ(result.status, 0) << result.err;
    Strings log = Lines(result.out);
    EXPECT_EQ(CountStarting(log, "Deleted inetOrgPerson: one.c"), 2000);
    EXPECT_EQ(CountStarting(log, "Deleted organizationalUnit: c"), 2000);
    EXPECT_EQ(log.back(), "Deleted .Wide.Lab");
    EXPECT_TRUE(server.Dns("ou=Wide,o=Lab", "sub").empty());
    EXPECT_EQ(server.Dns("o=Lab", "one"), Strings{"cn=user,o=Lab"});
}

// The server killed while listings asked ahead of the walk and removals are on their way: the
// deletion ends, every removal the server made has its line, and the next run finishes.
TEST_F(LdapInFlightDelayed, AServerGoneWithListingsAskedAheadEndsWithALineForEveryRemovalMade) {
    const long whole = static_cast<long>(server.Dns("ou=Wide,o=Lab", "sub").size());

    // Killed while the proxy holds the answers from the 100th removal on, which are lost with
    // the server: the walk is well under way, far from its end.
    faults.Hold(100);
    auto deletion = std::async(std::launch::async, [] {
        return RunCli({"delete", "--yes", "--no-undo", ".Wide.Lab"});
    });
    bool held = faults.AwaitHeld(std::chrono::seconds(30));
    server.Kill();
    faults.Drop();
    TProcessResult result = deletion.get();
    server.Restart();
    ASSERT_TRUE(held) << result.out;

    EXPECT_EQ(result.status, 1) << result.err;
    Strings log = Lines(result.out);
    long left = static_cast<long>(server.Dns("ou=Wide,o=Lab", "sub").size());
    EXPECT_GT(left, whole / 2);
    // The removals whose answers were on their way are made but logged as failed: the one
    // held at least, no more than the default window holds, and each has its line.
    long deleted = CountStarting(log, "Deleted ");
    long unanswered = whole - left - deleted;
    EXPECT_GE(unanswered, 1);
    EXPECT_LE(unanswered, static_cast<long>(TLdapConfig{}.window));
    EXPECT_GE(CountStarting(log, "Error deleting "), unanswered) << result.out;
    EXPECT_EQ(deleted + CountStarting(log, "Error "), static_cast<long>(log.size())) << result.out;

    TProcessResult finish = RunCli({"delete", "--yes", "--no-undo", ".Wide.Lab"});
    EXPECT_EQ(finish.status, 0) << finish.err;
    EXPECT_EQ(CountStarting(Lines(finish.out), "Deleted "), left);
    EXPECT_TRUE(server.Dns("ou=Wide,o=Lab", "sub").empty());
}
