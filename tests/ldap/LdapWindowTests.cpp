// The window on a tree held by a private slapd: the user the server names, browsing,
// choosing and deleting, with a removal the server refuses and a read-only copy.

#include <QLineEdit>

#include "D_NW.h"
#include "LdapTestSupport.h"
#include "TMainFormTest.h"
#include "TSlapdReplica.h"

namespace {

using TLines = std::vector<std::string>;

// Under o=Lab, A holds x and B, and B holds y and guarded, so the subtree of A is five entries.
// Keep lies beside A to show that a deletion stays inside the chosen container.
const std::string kLdif =
    LabLdif(OuEntry("ou=A,o=Lab", "A") + UserEntry("cn=x,ou=A,o=Lab", "x") +
            OuEntry("ou=B,ou=A,o=Lab", "B") + UserEntry("cn=y,ou=B,ou=A,o=Lab", "y") +
            UserEntry("cn=guarded,ou=B,ou=A,o=Lab", "guarded") + OuEntry("ou=Keep,o=Lab", "Keep"));

// The window fixture under its own name, so that ctest tells these from the plain window
// tests.
class TLdapWindowTest : public TMainFormTest {};

}  // namespace

TEST_F(TLdapWindowTest, OnASlapdTreeTheWindowBrowsesAndDeletes) {
    TSlapdServer server("o=Lab", kLdif);
    ASSERT_TRUE(server.Started());
    // Lab has three direct children, so a page size of 2 makes listing them take more than one
    // page.
    WriteLdapWorkstation(station, server.Uri(), server.RootDn(), "secret", R"(, "pageSize": 2)");
    Open();
    // The server's answer to "who am I", not the connection's user.
    EXPECT_EQ(Text("EditMyName"), "Admin.Lab");

    Browse({"Lab"});
    EXPECT_EQ(Lines(form->ListBoxContainers), (TLines{"[ .. ]", "A", "Keep"}));
    EXPECT_EQ(Lines(form->ListBoxObjects),
              (TLines{"inetOrgPerson: user", "organizationalUnit: A", "organizationalUnit: Keep"}));
    ClickEntry("A");
    // An assertion that ends the test, because the deletion that follows acts on this container.
    ASSERT_EQ(form->SelectedContainer, ".A.Lab");
    ClickDelete();

    EXPECT_EQ(Lines(form->ListBoxLeaf),
              (TLines{"Deleted inetOrgPerson: guarded.B.A.Lab", "Deleted inetOrgPerson: x.A.Lab",
                      "Deleted inetOrgPerson: y.B.A.Lab"}));
    // B alone is named in this list, though A goes too, as the search below shows.
    EXPECT_EQ(Lines(form->ListBoxCont), TLines{"Deleted organizationalUnit: B.A.Lab"});
    EXPECT_TRUE(server.Dns("ou=A,o=Lab", "sub").empty());
    EXPECT_EQ(server.Dns("ou=Keep,o=Lab", "sub"), TLines{"ou=Keep,o=Lab"});
}

// This connection binds as cn=user instead of the root DN, which the server's refusal depends on.
// Removing y succeeds and removing guarded fails, so B is not empty and has to stay.
TEST_F(TLdapWindowTest, OnASlapdTreeARefusedRemovalIsLoggedWithTheServersCode) {
    TSlapdServer server("o=Lab", kLdif);
    ASSERT_TRUE(server.Started());
    WriteLdapWorkstation(station, server.Uri(), "cn=user,o=Lab", "usersecret");
    Open();
    EXPECT_EQ(Text("EditMyName"), "user.Lab");
    Browse({"Lab", "A"});
    ClickEntry("B");
    ClickDelete();

    EXPECT_EQ(Lines(form->ListBoxLeaf), (TLines{"Deleted inetOrgPerson: y.B.A.Lab",
                                                "Error deleting inetOrgPerson: guarded (" +
                                                    NWErrorText(kErrNoAccess) + ")"}));
    // The base itself counts in a "sub" search, so what is left is B and guarded, without y.
    EXPECT_EQ(server.Dns("ou=B,ou=A,o=Lab", "sub"),
              (TLines{"ou=B,ou=A,o=Lab", "cn=guarded,ou=B,ou=A,o=Lab"}));
}

TEST_F(TLdapWindowTest, OnAReadOnlyCopyTheDeletionIsOneLineNamingWhereChangesGo) {
    TSlapdReplica replica(kLdif);
    // Five is A, x, B, y and guarded. The test stops here if the copy lacks them, since the count
    // at the end would then prove nothing.
    ASSERT_TRUE(replica.CopyHolds("ou=A,o=Lab", 5));
    WriteLdapWorkstation(station, replica.consumer.Uri(), "cn=user,o=Lab", "usersecret");
    Open();
    Browse({"Lab"});
    ClickEntry("A");
    ClickDelete();

    EXPECT_EQ(Lines(form->ListBoxLeaf),
              TLines{replica.consumer.Uri() + " is a read-only copy; changes go to " +
                     replica.provider.Uri()});
    // No container line is expected either: the single line in the other list stands for the whole
    // deletion.
    EXPECT_EQ(Lines(form->ListBoxCont), TLines{});
    EXPECT_EQ(replica.consumer.Dns("ou=A,o=Lab", "sub").size(), 5u);
}
