// What list and delete do where the directory gets in their way: an object that cannot be
// read, siblings that a typeless name cannot tell apart, a default context on no container.

#include <gtest/gtest.h>

#include <algorithm>

#include "CliTestSupport.h"
#include "D_NW.h"

using Strings = std::vector<std::string>;

// Before, both commands stopped at the object in silence and exited 0.
TEST(CliListingFaults, AnObjectThatCannotBeReadIsReportedWithExitOne) {
    TWorkstationFixture workstation;
    WriteAcmeWorkstation(workstation, R"(, "faults": {"nextObject": {"x.A.Acme": -302}})");
    const std::string text = NWErrorText(kErrNoAccess);

    TProcessResult list = RunCli({"list", ".A.Acme"});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(Lines(list.err).size(), 1u) << list.err;
    EXPECT_NE(list.err.find(".A.Acme"), std::string::npos) << list.err;
    EXPECT_NE(list.err.find(text), std::string::npos) << list.err;

    for (const char* dryRun : {"--dry-run", "--yes"}) {
        SCOPED_TRACE(dryRun);
        TProcessResult removal = RunCli({"delete", dryRun, ".A.Acme"});
        EXPECT_EQ(removal.status, 1);
        Strings lines = Lines(removal.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Error reading an object of .A.Acme (" + text + ")");
    }
    // Nothing of A was removed: its first object could not be read, so no walk went past it.
    EXPECT_EQ(ListedObjects(".Acme"), (Strings{"inetOrgPerson: Admin", "organizationalUnit: A"}));
}

// cn=u1 and uid=u1 were both "no such entry" by their typeless name, so neither could go.
TEST(CliListingFaults, SiblingsSharingAValueAreListedAndDeletedTyped) {
    TWorkstationFixture workstation;
    workstation.AddFile(
        "acme.ldif", AcmeLdif(OuEntry("ou=A,o=Acme", "A") + UserEntry("cn=u1,ou=A,o=Acme", "u1") +
                              "dn: uid=u1,ou=A,o=Acme\nobjectClass: account\n\n" +
                              UserEntry("cn=u2,ou=A,o=Acme", "u2")));
    workstation.WriteWorkstation(
        R"({"connections": [{"tree": "ACME_TREE", "user": "Admin.Acme", "primary": true}],)"
        R"( "trees": {"ACME_TREE": {"ldif": "acme.ldif"}}})");
    EXPECT_EQ(ListedObjects(".A.Acme"),
              (Strings{"inetOrgPerson: CN=u1", "account: UID=u1", "inetOrgPerson: u2"}));

    TProcessResult result = RunCli({"delete", "--yes", ".A.Acme"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Lines(result.out),
              (Strings{"Deleted inetOrgPerson: CN=u1.A.Acme", "Deleted account: UID=u1.A.Acme",
                       "Deleted inetOrgPerson: u2.A.Acme", "Deleted .A.Acme"}));
    EXPECT_EQ(ListedObjects(".Acme"), Strings{"inetOrgPerson: Admin"});
}

// A default context on a leaf or on nothing once made every command fail on the tree change.
TEST(CliListingFaults, ADefaultContextOnNoContainerIsReportedOnceAndRootIsUsed) {
    for (const char* given : {"x.A.Acme", "Nowhere.Acme"}) {
        SCOPED_TRACE(given);
        TWorkstationFixture workstation;
        workstation.AddFile("acme.ldif", kLdifAcmeAxBy);
        workstation.WriteWorkstation(
            R"({"connections": [{"tree": "ACME_TREE", "user": "Admin.Acme", "primary": true}],)"
            R"( "trees": {"ACME_TREE": {"ldif": "acme.ldif", "defaultContext": ")" +
            std::string(given) + R"("}}})");
        TProcessResult result = RunCli({"list", ".A.Acme"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(Lines(result.out), (Strings{"inetOrgPerson: x", "organizationalUnit: B"}));
        ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
        for (const std::string& part :
             {workstation.WorkstationPath(), std::string("ACME_TREE"), std::string("[Root]")}) {
            EXPECT_NE(result.err.find(part), std::string::npos) << result.err;
        }
    }
}

// 63 containers and a leaf: a full name of 255 bytes, the longest the client takes.
TEST(CliListingFaults, TheDeepestAcceptedTreeIsDeleted) {
    TWorkstationFixture workstation;
    std::string ldif = DeepestLdif();
    workstation.AddFile("deep.ldif", ldif);
    workstation.WriteWorkstation(R"({"connections": [{"tree": "DEEP", "primary": true}],)"
                                 R"( "trees": {"DEEP": {"ldif": "deep.ldif"}}})");
    TProcessResult result = RunCli({"delete", "--yes", ".a"});
    EXPECT_EQ(result.status, 0) << result.err;
    Strings lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 64u);  // 62 containers below .a, the leaf, and .a itself
    EXPECT_EQ(lines.front().substr(0, 23), "Deleted person: x.a.a.a");
    EXPECT_EQ(lines.back(), "Deleted .a");
    EXPECT_EQ(ListedObjects("[Root]"), Strings{});
}
