// A provider and its read-only copy, two private slapd servers with syncrepl between them: a
// deletion on the provider reaches the copy, and one aimed at the copy says once that it
// takes no changes and where they go, removing nothing and keeping nothing in its undo file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "CliTestSupport.h"
#include "LdapTestSupport.h"
#include "LoopbackListener.h"
#include "TSlapdReplica.h"

using Strings = std::vector<std::string>;

namespace {

// A with twenty users and B holding five more: more than one window of removals.
const std::string kSubtree = OuEntry("ou=A,o=Lab", "A") + Users("ou=A,o=Lab", 20) +
                             OuEntry("ou=B,ou=A,o=Lab", "B") + Users("ou=B,ou=A,o=Lab", 5);
constexpr size_t kSubtreeEntries = 27;

size_t EntriesIn(const std::string& undoFile) {
    std::ifstream in(undoFile);
    std::string line;
    size_t entries = 0;
    while (std::getline(in, line)) {
        entries += line.starts_with("dn:") ? 1 : 0;
    }
    return entries;
}

}  // namespace

TEST(LdapReplica, ADeletionOnTheProviderReachesTheCopy) {
    TSlapdReplica lab(LabLdif(kSubtree));
    ASSERT_TRUE(lab.CopyHolds("ou=A,o=Lab", kSubtreeEntries));
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, lab.provider.Uri(), "cn=user,o=Lab", "usersecret");

    TProcessResult result = RunCli({"delete", "--yes", ".A.Lab"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(lab.provider.Dns("ou=A,o=Lab", "sub").empty());
    EXPECT_TRUE(WithinBound([&] { return lab.consumer.Dns("ou=A,o=Lab", "sub").empty(); }));
}

TEST(LdapReplica, ADeletionAimedAtTheCopyIsOneLineNamingWhereChangesGo) {
    TSlapdReplica lab(LabLdif(kSubtree));
    ASSERT_TRUE(lab.CopyHolds("ou=A,o=Lab", kSubtreeEntries));
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, lab.consumer.Uri(), "cn=user,o=Lab", "usersecret");
    const std::string said =
        lab.consumer.Uri() + " is a read-only copy; changes go to " + lab.provider.Uri();

    for (const Strings& args : {Strings{"delete", "--yes", ".A.Lab"},
                                Strings{"delete", "--dry-run", "--check", ".A.Lab"}}) {
        TProcessResult result = RunCli(args);
        EXPECT_EQ(result.status, 1) << args[1] << ": " << result.err;
        EXPECT_EQ(Lines(result.out), Strings{said}) << args[1] << ": " << result.err;
        if (args[1] == "--yes") {
            EXPECT_EQ(EntriesIn(UndoFileOf(result)), 0u) << result.err;
        }
        EXPECT_EQ(lab.consumer.Dns("ou=A,o=Lab", "sub").size(), kSubtreeEntries) << args[1];
        EXPECT_EQ(lab.provider.Dns("ou=A,o=Lab", "sub").size(), kSubtreeEntries) << args[1];
    }
}

// The address is the server's word: shown cut to a bound, never followed. The copy's provider
// is a port that takes connections and never answers.
TEST(LdapReplica, AReferralsAddressIsShownCutToABound) {
    int port = 0;
    int provider = ListenOnLoopback(port);
    ASSERT_GE(provider, 0);
    std::string host;
    for (int i = 0; i < 5; ++i) {
        host += std::string(59, 'a') + ".";
    }
    TSlapdServer copy("o=Lab", LabLdif(kSubtree), "mdb",
                      "syncrepl rid=001 provider=ldap://127.0.0.1:" + std::to_string(port) +
                          " bindmethod=simple binddn=\"cn=Admin,o=Lab\" credentials=secret"
                          " searchbase=\"o=Lab\" type=refreshAndPersist retry=\"60 +\" timeout=1\n"
                          "updateref ldap://" +
                          host + "example/\n");
    ASSERT_TRUE(copy.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, copy.Uri(), "cn=user,o=Lab", "usersecret");

    TProcessResult result = RunCli({"delete", "--yes", ".A.Lab"});
    EXPECT_EQ(result.status, 1) << result.err;
    std::string address = ("ldap://" + host).substr(0, 200) + "...";
    EXPECT_EQ(Lines(result.out),
              Strings{copy.Uri() + " is a read-only copy; changes go to " + address});
    EXPECT_EQ(copy.Dns("ou=A,o=Lab", "sub").size(), kSubtreeEntries);
    close(provider);
}
