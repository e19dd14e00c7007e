// What a one-level listing alone does not show below a container, on private slapd servers:
// referral objects and subentries are listed and removed as entries, and a child the bound
// user may not read is found by the checked dry run and named when the removal meets it.

#include <gtest/gtest.h>

#include <algorithm>

#include "CliTestSupport.h"
#include "LdapTestSupport.h"

using Strings = std::vector<std::string>;

namespace {

// R holds a user and a referral object, S a user and a subentry, H a user and I, which holds
// only a user the ACL hides from everyone but the root DN: slapd says whether an entry has
// children (hasSubordinates), not how many, so only a listing that shows none of them tells.
const std::string kContainers =
    OuEntry("ou=R,o=Lab", "R") + UserEntry("cn=u1,ou=R,o=Lab", "u1") +
    "dn: ou=ref,ou=R,o=Lab\nobjectClass: referral\nobjectClass: extensibleObject\nou: ref\n"
    "ref: ldap://elsewhere.invalid/ou=ref,o=Lab\n\n" +
    OuEntry("ou=S,o=Lab", "S") + UserEntry("cn=u1,ou=S,o=Lab", "u1") +
    "dn: cn=sub,ou=S,o=Lab\nobjectClass: subentry\ncn: sub\nsubtreeSpecification: {}\n\n" +
    OuEntry("ou=H,o=Lab", "H") + UserEntry("cn=seen,ou=H,o=Lab", "seen") +
    OuEntry("ou=I,ou=H,o=Lab", "I") + UserEntry("cn=hidden,ou=I,ou=H,o=Lab", "hidden");

bool Has(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(LdapHidden, ReferralObjectsAndSubentriesAreListedCheckedAndRemovedAsEntries) {
    struct TCase {
        const char* container;
        const char* dn;
        const char* object;  // as `list` shows it
        const char* objectDn;
    };
    const TCase cases[] = {
        {".R.Lab", "ou=R,o=Lab", "referral: ref", "ou=ref,ou=R,o=Lab"},
        {".S.Lab", "ou=S,o=Lab", "subentry: sub", "cn=sub,ou=S,o=Lab"},
    };
    TSlapdServer server("o=Lab", LabLdif(kContainers));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), "cn=user,o=Lab", "usersecret");
    for (const TCase& c : cases) {
        EXPECT_EQ(ListedObjects(c.container), (Strings{"inetOrgPerson: u1", c.object}))
            << c.container;

        TProcessResult plan = RunCli({"delete", "--dry-run", "--check", c.container});
        EXPECT_EQ(plan.status, 0) << c.container << ": " << plan.out << plan.err;
        EXPECT_TRUE(
            Has(Lines(plan.out), "Would delete " + std::string(c.object) + "." + (c.container + 1)))
            << plan.out;

        TProcessResult result = RunCli({"delete", "--yes", c.container});
        EXPECT_EQ(result.status, 0) << c.container << ": " << result.out << result.err;
        Strings lines = Lines(result.out);
        EXPECT_TRUE(Has(lines, "Deleted " + std::string(c.object) + "." + (c.container + 1)))
            << result.out;
        EXPECT_TRUE(Has(lines, "Deleted " + std::string(c.container))) << result.out;
        EXPECT_TRUE(server.Dns(c.objectDn, "base").empty()) << c.objectDn;
        EXPECT_TRUE(server.Dns(c.dn, "base").empty()) << c.container;

        // The undo file holds each whole, a subentry with the range of entries it governs.
        TProcessResult restored = RunCli({"restore", UndoFileOf(result)});
        EXPECT_EQ(restored.status, 0) << restored.out << restored.err;
        EXPECT_EQ(server.Dns(c.objectDn, "base"), Strings{c.objectDn});
        Strings back = ListedObjects(c.container);
        std::sort(back.begin(), back.end());
        EXPECT_EQ(back, (Strings{"inetOrgPerson: u1", c.object}));
    }
}

TEST(LdapHidden, AChildTheUserMayNotReadFailsTheCheckAndIsNamedWhenTheRemovalMeetsIt) {
    TSlapdServer server("o=Lab", LabLdif(kContainers));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), "cn=user,o=Lab", "usersecret");
    ASSERT_EQ(ListedObjects(".I.H.Lab"), Strings{});
    auto hasError = [](const Strings& lines, const std::string& start, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(start + " (") && line.find(text) != std::string::npos;
        });
    };

    TProcessResult plan = RunCli({"delete", "--dry-run", "--check", ".H.Lab"});
    EXPECT_EQ(plan.status, 1) << plan.out << plan.err;
    Strings lines = Lines(plan.out);
    EXPECT_TRUE(Has(lines, "Would delete inetOrgPerson: seen.H.Lab")) << plan.out;
    EXPECT_TRUE(
        hasError(lines, "Would fail organizationalUnit: I", "holds objects that cannot be listed"))
        << plan.out;

    TProcessResult result = RunCli({"delete", "--yes", ".H.Lab"});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    lines = Lines(result.out);
    EXPECT_TRUE(Has(lines, "Deleted inetOrgPerson: seen.H.Lab")) << result.out;
    EXPECT_TRUE(hasError(lines, "Error deleting organizationalUnit: I",
                         "holds objects the bound user cannot list"))
        << result.out;
    // H still shows I, which explains it: its refusal is the plain one.
    EXPECT_TRUE(hasError(lines, "Error deleting .H.Lab", "container is not empty")) << result.out;
    EXPECT_EQ(server.Dns("ou=H,o=Lab", "sub"),
              (Strings{"ou=H,o=Lab", "ou=I,ou=H,o=Lab", "cn=hidden,ou=I,ou=H,o=Lab"}));
}
