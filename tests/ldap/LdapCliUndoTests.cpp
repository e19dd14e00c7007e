// Undo files and checked dry runs of treefell-cli on private slapd and 389 Directory Server
// instances: a deleted subtree put back compares equal with ldapsearch, and the server's
// refusal shows in a checked plan, where the server can check a removal.

#include <gtest/gtest.h>

#include <algorithm>

#include "CliTestSupport.h"
#include "LdapTestSupport.h"
#include "TLabServer.h"

using Strings = std::vector<std::string>;

namespace {

// A with a user, a group and B holding a user with a password hash, one with binary values
// and the ACL's guarded user.
const std::string kSubtree =
    OuEntry("ou=A,o=Lab", "A") + UserEntry("cn=x,ou=A,o=Lab", "x") +
    OuEntry("ou=B,ou=A,o=Lab", "B") +
    "dn: cn=pw,ou=B,ou=A,o=Lab\nobjectClass: inetOrgPerson\ncn: pw\nsn: P\n"
    "userPassword: {SSHA}abcdefghijklmnopqrstuvwxyz012345\nmail: pw@lab.example\n"
    "description:: w6l0w6k=\n\n" +
    BinaryUserEntry("cn=bin,ou=B,ou=A,o=Lab", "bin") +
    UserEntry("cn=guarded,ou=B,ou=A,o=Lab", "guarded") +
    "dn: cn=staff,ou=A,o=Lab\nobjectClass: groupOfNames\ncn: staff\n"
    "member: cn=x,ou=A,o=Lab\nmember: cn=pw,ou=B,ou=A,o=Lab\n\n";

// Every entry below `base` with every user attribute, as ldapsearch prints them, sorted.
Strings Snapshot(const TLabServer& server, const std::string& base) {
    TProcessResult search =
        RunProgram("/usr/bin/ldapsearch",
                   {"-LLL", "-x", "-o", "ldif-wrap=no", "-H", server.Uri(), "-D", server.RootDn(),
                    "-w", "secret", "-b", base, "(objectClass=*)", "*"});
    EXPECT_EQ(search.status, 0) << search.err;
    Strings entries;
    for (size_t at = 0; at < search.out.size();) {
        size_t end = search.out.find("\n\n", at);
        entries.push_back(search.out.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? search.out.size() : end + 2;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

class LdapCliUndoOnServers : public testing::TestWithParam<TServerKind> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Servers, LdapCliUndoOnServers, testing::ValuesIn(kEveryServerKind),
                         ServerKindName);

TEST_P(LdapCliUndoOnServers, ADeletedSubtreeRestoredComparesEqualWithLdapsearch) {
    TLabServer server(GetParam(), "o=Lab", LabLdif(kSubtree));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), server.RootDn(), "secret");
    Strings before = Snapshot(server, "ou=A,o=Lab");
    ASSERT_EQ(before.size(), 7u);
    ASSERT_EQ(std::count_if(before.begin(), before.end(),
                            [](const std::string& entry) {
                                return entry.find("\nuserCertificate;binary:: MIIB") !=
                                           std::string::npos &&
                                       entry.find("\njpegPhoto:: /9j/4AAQ") != std::string::npos;
                            }),
              1);

    TProcessResult deleted = RunCli({"delete", "--yes", ".A.Lab"});
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    ASSERT_TRUE(server.Dns("ou=A,o=Lab", "sub").empty());
    std::string undoFile = UndoFileOf(deleted);

    TProcessResult restored = RunCli({"restore", undoFile});
    EXPECT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(Lines(restored.out).front(), "Restored organizationalUnit: A.Lab");
    EXPECT_EQ(Snapshot(server, "ou=A,o=Lab"), before);

    // Restoring again meets every entry there already and changes none.
    TProcessResult twice = RunCli({"restore", undoFile});
    EXPECT_EQ(twice.status, 1);
    Strings lines = Lines(twice.out);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.starts_with("Error restoring "); }),
        7);
    EXPECT_EQ(Snapshot(server, "ou=A,o=Lab"), before);
}

// Without the No-Op control, the check is refused before any line of the plan.
TEST_P(LdapCliUndoOnServers, ACheckedDryRunReportsTheGuardedObjectAndRemovesNothing) {
    TLabServer server(GetParam(), "o=Lab", LabLdif(kSubtree));
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), "cn=user,o=Lab", "usersecret");
    Strings before = server.Dns("ou=A,o=Lab", "sub");

    TProcessResult result = RunCli({"delete", "--dry-run", "--check", ".A.Lab"});
    if (!OffersNoOp(GetParam())) {
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("--check is not possible here"), std::string::npos) << result.err;
        EXPECT_EQ(server.Dns("ou=A,o=Lab", "sub"), before);
        return;
    }
    EXPECT_EQ(result.status, 1) << result.err;
    Strings lines = Lines(result.out);
    auto has = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.starts_with(start); });
    };
    EXPECT_TRUE(has("Would fail inetOrgPerson: guarded (")) << result.out;
    EXPECT_TRUE(has("Would delete inetOrgPerson: pw.B.A.Lab")) << result.out;
    // Refused only for the objects they hold, the containers count as allowed.
    EXPECT_TRUE(has("Would delete organizationalUnit: B.A.Lab")) << result.out;
    EXPECT_TRUE(has("Would delete .A.Lab")) << result.out;
    EXPECT_EQ(server.Dns("ou=A,o=Lab", "sub"), before);
}
