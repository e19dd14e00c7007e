// The same LDIF in the built-in directory and on each kind of server: treefell-cli lists,
// rehearses and deletes alike (lines compared as sets), values that need escaping included.

#include <gtest/gtest.h>

#include <set>

#include "CliTestSupport.h"
#include "LdapTestSupport.h"
#include "TLabServer.h"

namespace {

using Lineset = std::multiset<std::string>;

// Below a two-part suffix: values with a dot, a comma, a plus, a backslash, an equals sign,
// leading and trailing blanks and UTF-8, multi-valued RDNs (a leaf, and a container with a
// child), and a container deeper down.
const char* const kOddLdif =
    "dn: dc=example,dc=com\nobjectClass: domain\ndc: example\n\n"
    "dn: ou=Odd,dc=example,dc=com\nobjectClass: organizationalUnit\nou: Odd\n\n"
    "dn: cn=a.b,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn: a.b\n\n"
    "dn: cn=Smith\\, John,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn: Smith, John\n\n"
    "dn: cn=x\\+y,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn: x+y\n\n"
    "dn: cn=back\\\\slash,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn: back\\slash\n\n"
    "dn: cn=k\\=v,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn: k=v\n\n"
    "dn: cn=\\ lead,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn:: IGxlYWQ=\n\n"
    "dn: cn=trail\\ ,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn:: dHJhaWwg\n\n"
    "dn:: Y249Wm/DqyxvdT1PZGQsZGM9ZXhhbXBsZSxkYz1jb20=\nobjectClass: device\ncn:: Wm/Dqw==\n\n"
    "dn: ou=Deep,ou=Odd,dc=example,dc=com\nobjectClass: organizationalUnit\nou: Deep\n\n"
    "dn: cn=d1,ou=Deep,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn: d1\n\n"
    "dn: cn=m1+serialNumber=s.1,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn: m1\n"
    "serialNumber: s.1\n\n"
    "dn: ou=Multi+l=Here,ou=Odd,dc=example,dc=com\nobjectClass: organizationalUnit\nou: Multi\n"
    "l: Here\n\n"
    "dn: cn=d2,ou=Multi+l=Here,ou=Odd,dc=example,dc=com\nobjectClass: device\ncn: d2\n\n"
    "dn: ou=Rest,dc=example,dc=com\nobjectClass: organizationalUnit\nou: Rest\n";

struct TOutputs {
    std::vector<Lineset> lists;
    Lineset dryRun;
    Lineset deletion;
    Lineset after;
};

TOutputs RunAll() {
    TOutputs outputs;
    for (const char* container : {"[Root]", ".com", ".example.com", ".Odd.example.com",
                                  ".Deep.Odd.example.com", ".multi+HERE.Odd.example.com"}) {
        auto lines = ListedObjects(container);
        outputs.lists.emplace_back(lines.begin(), lines.end());
    }
    auto dry = Lines(RunCli({"delete", "--dry-run", ".Odd.example.com"}).out);
    outputs.dryRun = Lineset(dry.begin(), dry.end());
    TProcessResult deletion = RunCli({"delete", "--yes", ".Odd.example.com"});
    EXPECT_EQ(deletion.status, 0) << deletion.err;
    auto deleted = Lines(deletion.out);
    outputs.deletion = Lineset(deleted.begin(), deleted.end());
    auto after = ListedObjects(".example.com");
    outputs.after = Lineset(after.begin(), after.end());
    return outputs;
}

class LdapDifferential : public testing::TestWithParam<TServerKind> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Servers, LdapDifferential, testing::ValuesIn(kEveryServerKind),
                         ServerKindName);

TEST_P(LdapDifferential, TheSameLdifListsAndDeletesAlikeInBothStores) {
    TOutputs memory;
    {
        TWorkstationFixture workstation;
        workstation.AddFile("odd.ldif", kOddLdif);
        workstation.WriteWorkstation(
            R"({"connections": [{"tree": "LAB_TREE", "user": "Odd.example.com", "primary": true}],)"
            R"( "trees": {"LAB_TREE": {"ldif": "odd.ldif", "defaultContext": "example.com"}}})");
        memory = RunAll();
    }
    TLabServer server(GetParam(), "dc=example,dc=com", kOddLdif);
    ASSERT_TRUE(server.Started());
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation, server.Uri(), server.RootDn(), "secret",
                         R"(, "pageSize": 3)");
    TOutputs ldap = RunAll();

    EXPECT_EQ(memory.lists, ldap.lists);
    EXPECT_EQ(memory.dryRun, ldap.dryRun);
    EXPECT_EQ(memory.deletion, ldap.deletion);
    EXPECT_EQ(memory.after, ldap.after);
    // What the comparison stands on: every odd value was listed and deleted.
    EXPECT_EQ(memory.lists[3].size(), 11u);
    EXPECT_EQ(memory.lists[5].size(), 1u);
    EXPECT_EQ(memory.lists[3].count("organizationalUnit: Here+Multi"), 1u);
    EXPECT_EQ(memory.deletion.size(), 14u);  // and the container itself
    EXPECT_EQ(ldap.after, Lineset{"organizationalUnit: Rest"});
    EXPECT_TRUE(server.Dns("ou=Odd,dc=example,dc=com", "sub").empty());
}
