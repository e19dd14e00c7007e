// treefell-cli on trees held by private servers: deletions checked with ldapsearch, on slapd
// and on 389 Directory Server; refusals that keep a tree from starting, and a server that
// goes away mid-deletion, on slapd.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>

#include "CliTestSupport.h"
#include "LdapTestSupport.h"
#include "TFaultProxy.h"
#include "TLabServer.h"
#include "TLdapConfig.h"

using Strings = std::vector<std::string>;

namespace {

long CountStarting(const Strings& lines, const std::string& start) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

bool Has(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A log line for `start` whose error text holds `text`.
bool HasError(const Strings& lines, const std::string& start, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(start + " (", 0) == 0 && line.find(text) != std::string::npos;
    });
}

// An OU with twelve users and, above the third level, two OUs built the same way.
std::string Level(const std::string& dn, const std::string& ou, int depth) {
    std::string text = OuEntry(dn, ou) + Users(dn, 12);
    for (int i = 0; depth < 3 && i < 2; ++i) {
        std::string child = ou + "-" + std::to_string(i);
        text += Level("ou=" + child + "," + dn, child, depth + 1);
    }
    return text;
}

class LdapCliOnServers : public testing::TestWithParam<TServerKind> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Servers, LdapCliOnServers, testing::ValuesIn(kEveryServerKind),
                         ServerKindName);

TEST_P(LdapCliOnServers, DeletesADeepSubtreeOfManyPagesAndNothingBeside) {
    TLabServer server(GetParam(), "o=Lab",
                      LabLdif(Level("ou=Top,o=Lab", "Top", 1) + OuEntry("ou=Keep,o=Lab", "Keep") +
                              Users("ou=Keep,o=Lab", 3)));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), server.RootDn(), "secret",
                         R"(, "pageSize": 10)");

    TProcessResult result = RunCli({"delete", "--yes", ".Top.Lab"});
    EXPECT_EQ(result.status, 0) << result.err;
    Strings lines = Lines(result.out);
    // 12 + 24 + 48 users and six OUs below Top, each logged once.
    EXPECT_EQ(CountStarting(lines, "Deleted inetOrgPerson: "), 84);
    EXPECT_EQ(CountStarting(lines, "Deleted organizationalUnit: "), 6);
    EXPECT_TRUE(Has(lines, "Deleted inetOrgPerson: u11.Top-1-0.Top-1.Top.Lab"));
    EXPECT_TRUE(server.Dns("ou=Top,o=Lab", "sub").empty());
    EXPECT_EQ(server.Dns("ou=Keep,o=Lab", "sub").size(), 4u);
}

TEST_P(LdapCliOnServers, ARemovalTheServerRefusesIsLoggedUpTheChainAndLeavesThemInPlace) {
    TLabServer server(GetParam(), "o=Lab",
                      LabLdif(OuEntry("ou=A,o=Lab", "A") + UserEntry("cn=x,ou=A,o=Lab", "x") +
                              OuEntry("ou=B,ou=A,o=Lab", "B") +
                              UserEntry("cn=guarded,ou=B,ou=A,o=Lab", "guarded") +
                              UserEntry("cn=y,ou=B,ou=A,o=Lab", "y")));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), "cn=user,o=Lab", "usersecret");

    TProcessResult result = RunCli({"delete", "--yes", ".A.Lab"});
    EXPECT_EQ(result.status, 1);
    Strings lines = Lines(result.out);
    EXPECT_TRUE(Has(lines, "Deleted inetOrgPerson: x.A.Lab")) << result.out;
    EXPECT_TRUE(Has(lines, "Deleted inetOrgPerson: y.B.A.Lab")) << result.out;
    EXPECT_TRUE(HasError(lines, "Error deleting inetOrgPerson: guarded", "No access"))
        << result.out;
    EXPECT_TRUE(HasError(lines, "Error deleting organizationalUnit: B", "container is not empty"))
        << result.out;
    EXPECT_TRUE(HasError(lines, "Error deleting .A.Lab", "container is not empty")) << result.out;
    // The server's own words go to standard error, beside the log (which refusals a server
    // explains differs: slapd the container's, 389 Directory Server the guarded user's).
    EXPECT_NE(result.err.find("treefell-cli: the server said about "), std::string::npos)
        << result.err;
    EXPECT_EQ(server.Dns("ou=A,o=Lab", "sub"),
              (Strings{"ou=A,o=Lab", "ou=B,ou=A,o=Lab", "cn=guarded,ou=B,ou=A,o=Lab"}));
}

TEST_P(LdapCliOnServers, AUserUnderTheServersSizeLimitDeletesAContainerOfMoreThanItLists) {
    TLabServer server(GetParam(), "o=Lab",
                      LabLdif(OuEntry("ou=Big,o=Lab", "Big") + Users("ou=Big,o=Lab", 1200)));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), "cn=user,o=Lab", "usersecret");

    TProcessResult result = RunCli({"delete", "--yes", ".Big.Lab"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(CountStarting(Lines(result.out), "Deleted inetOrgPerson: "), 1200);
    EXPECT_TRUE(server.Dns("ou=Big,o=Lab", "sub").empty());
}

TEST_P(LdapCliOnServers, AValueThatLooksLikeAFilterNamesOnlyItself) {
    TLabServer server(
        GetParam(), "o=Lab",
        LabLdif(OuEntry("ou=*)(objectClass\\=*,o=Lab", "*)(objectClass=*") +
                UserEntry("cn=a,ou=*)(objectClass\\=*,o=Lab", "a") +
                OuEntry("ou=Other,o=Lab", "Other") + UserEntry("cn=b,ou=Other,o=Lab", "b")));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), server.RootDn(), "secret");

    EXPECT_EQ(ListedObjects(".*)(objectClass\\=*.Lab"), Strings{"inetOrgPerson: a"});
    TProcessResult result = RunCli({"delete", "--yes", ".*)(objectClass\\=*.Lab"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.out), (Strings{"Deleted inetOrgPerson: a.*)(objectClass\\=*.Lab",
                                          "Deleted .*)(objectClass\\=*.Lab"}));
    EXPECT_EQ(server.Dns("o=Lab", "one"), (Strings{"cn=user,o=Lab", "ou=Other,o=Lab"}));
    EXPECT_EQ(server.Dns("ou=Other,o=Lab", "one"), Strings{"cn=b,ou=Other,o=Lab"});
}

TEST(LdapCli, TheTreeDoesNotStartOnAnUnsafeOrRefusedConnection) {
    std::string certs = TestCertificates();
    struct TCase {
        const char* what;
        const char* password;
        int mode;
        std::string extra;
        const char* reason;
    };
    const TCase cases[] = {
        {"a password file others may read", "secret", 0644, "", "open to group or others"},
        {"a wrong password", "not-the-secret", 0600, "", "Invalid credentials"},
        {"a server certificate the CA does not sign", "secret", 0600,
         R"(, "startTLS": true, "caFile": ")" + certs + R"(/other-ca.pem")", "StartTLS failed"},
    };
    for (const TCase& c : cases) {
        TWorkstationFixture workstation;
        WriteLdapWorkstation(workstation, SharedServerUri(), "cn=Admin,o=Lab", c.password, c.extra);
        chmod((workstation.Folder() + "/lab.pw").c_str(), static_cast<mode_t>(c.mode));
        // Settings libldap would take from the folder it runs in, the home folder or the
        // environment: none of them may turn the certificate check off.
        workstation.AddFile("ldaprc", "TLS_REQCERT never\nTLS_CACERT " + certs + "/ca.pem\n");
        workstation.AddFile(".ldaprc", "TLS_REQCERT never\n");
        TProcessResult result = RunProgram(
            "/bin/sh", {"-c", "cd \"$0\" && HOME=\"$0\" LDAPTLS_REQCERT=never exec \"$1\" trees",
                        workstation.Folder(), TREEFELL_CLI});
        EXPECT_EQ(result.status, 2) << c.what;
        EXPECT_EQ(result.out, "") << c.what;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(result.err.find(c.password), std::string::npos) << c.what << ": " << result.err;
    }
}

TEST(LdapCli, StartTlsWithTheRightAuthorityConnects) {
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, SharedServerUri(), "cn=Admin,o=Lab", "secret",
                         R"(, "startTLS": true, "caFile": ")" + TestCertificates() + R"(/ca.pem")");
    EXPECT_EQ(ListedObjects(".Sales.Lab"), Strings{"inetOrgPerson: jsmith"});
    // Anonymous: the user is the server's answer, whatever the connection names.
    WriteLdapWorkstation(workstation, SharedServerUri(), "", "");
    EXPECT_EQ(ListedObjects(".Lab"), (Strings{"inetOrgPerson: user", "organizationalUnit: Sales"}));
}

TEST(LdapCli, TheWorkstationFilesFaultsApplyToAServerTree) {
    TWorkstationFixture workstation;
    // The fault table closes the "ldap" entry and stands beside it in the tree's entry.
    WriteLdapWorkstation(workstation, SharedServerUri(), "cn=Admin,o=Lab", "secret",
                         R"(}, "faults": {"list": {"Sales.Lab": -302})");
    EXPECT_EQ(ListedObjects(".Sales.Lab"), Strings{});
    EXPECT_EQ(ListedObjects(".Lab"), (Strings{"inetOrgPerson: user", "organizationalUnit: Sales"}));
}

// A server that stops answering mid-deletion: the removals in flight wait out the operation
// bound once, together, and each is its line; the connection is lost, as when the server goes
// away, and the walk ends at its next batch rather than waiting that bound once for each
// object left. The server is stopped while a proxy holds its answers from the 50th removal
// on, so that the deletion is surely under way then; should it wait all the same, the server
// answers again after 45 s, so that the test fails rather than hangs.
TEST(LdapCli, AServerThatStallsMidDeletionCostsOneTimeoutNotOneAnObject) {
    TSlapdServer server("o=Lab",
                        LabLdif(OuEntry("ou=Big,o=Lab", "Big") + Users("ou=Big,o=Lab", 1500)));
    ASSERT_TRUE(server.Started());
    TFaultProxy proxy(server.Uri().substr(std::string("ldap://").size()));
    ASSERT_FALSE(proxy.Uri().empty());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, proxy.Uri(), server.RootDn(), "secret");

    proxy.Hold(50);
    auto start = std::chrono::steady_clock::now();
    auto run = std::async(std::launch::async, [] {
        return RunCli({"delete", "--yes", ".Big.Lab"});
    });
    bool held = proxy.AwaitHeld(std::chrono::seconds(30));
    server.Pause();
    proxy.Release();
    std::future_status ended = run.wait_for(std::chrono::seconds(45));
    server.Resume();
    TProcessResult first = run.get();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(held) << first.out;
    EXPECT_EQ(ended, std::future_status::ready);
    EXPECT_LT(took.count(), 40.0);
    EXPECT_EQ(first.status, 1) << first.err;
    Strings lines = Lines(first.out);
    long timedOut = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("did not answer in time") != std::string::npos;
    });
    EXPECT_GE(timedOut, 1);
    EXPECT_LE(timedOut, static_cast<long>(TLdapConfig{}.window));
    EXPECT_TRUE(HasError(lines, "Error deleting .Big.Lab", "cannot be reached"));
    EXPECT_LT(CountStarting(lines, "Error deleting inetOrgPerson: "), 500);

    TProcessResult second = RunCli({"delete", "--yes", ".Big.Lab"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(server.Dns("ou=Big,o=Lab", "sub").empty());
}

// The server killed while a proxy holds its answers from the 50th removal on, which are lost
// with it: the deletion is under way, with most of it still to come.
TEST(LdapCli, AfterTheServerWentAwayMidDeletionTheNextRunFinishes) {
    TSlapdServer server("o=Lab",
                        LabLdif(OuEntry("ou=Big,o=Lab", "Big") + Users("ou=Big,o=Lab", 6000)));
    ASSERT_TRUE(server.Started());
    TFaultProxy proxy(server.Uri().substr(std::string("ldap://").size()));
    ASSERT_FALSE(proxy.Uri().empty());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, proxy.Uri(), server.RootDn(), "secret");

    proxy.Hold(50);
    auto run = std::async(std::launch::async, [] {
        return RunCli({"delete", "--yes", ".Big.Lab"});
    });
    bool held = proxy.AwaitHeld(std::chrono::seconds(30));
    server.Kill();
    proxy.Drop();
    TProcessResult first = run.get();
    ASSERT_TRUE(held) << first.out;
    EXPECT_EQ(first.status, 1) << first.err;
    // The removals made have their lines; with removals in flight, those whose answers were on
    // their way when the server went are among the errors.
    EXPECT_GT(CountStarting(Lines(first.out), "Deleted inetOrgPerson: ") +
                  CountStarting(Lines(first.out), "Error deleting inetOrgPerson: "),
              0);
    EXPECT_TRUE(HasError(Lines(first.out), "Error deleting .Big.Lab", "cannot be reached"));
    // The walk ends at the next batch it cannot read: not one error per object left, only
    // for the removals in flight and the objects of the page listed.
    const TLdapConfig defaults;
    EXPECT_LE(CountStarting(Lines(first.out), "Error deleting inetOrgPerson: "),
              static_cast<long>(defaults.window + defaults.pageSize))
        << first.out;

    server.Restart();
    TProcessResult second = RunCli({"delete", "--yes", ".Big.Lab"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(server.Dns("ou=Big,o=Lab", "sub").empty());
}
