// The DNs and lookup keys the LDAP store makes from a parent's and one component's are those
// of the whole names, whichever names came before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AsciiCase.h"
#include "ldap/TLdapDnKeys.h"
#include "ldif/LdapDn.h"

namespace {

TDottedName Dn(const std::string& dn) {
    std::string problem;
    TDottedName name = DnToDottedName(dn, problem);
    EXPECT_EQ(problem, "") << dn;
    return name;
}

// In this order each name shares some, all or none of the last one's ancestors: siblings, a
// parent after its child and the child again, a cousin, the same value under another type, values
// that differ only in case, values that need escaping, a multi-valued component, another suffix,
// and the empty name.
TEST(LdapDnKeys, EachIsTheWholeNamesDnOrKeyWhateverCameBefore) {
    std::vector<TDottedName> names = {
        Dn("cn=u1,ou=C1,ou=Top,o=Bench"),
        Dn("cn=u2,ou=C1,ou=Top,o=Bench"),
        Dn("ou=C1,ou=Top,o=Bench"),
        Dn("cn=u2,ou=C1,ou=Top,o=Bench"),
        Dn("cn=u3,ou=C1,ou=Top,o=Bench"),
        Dn("cn=u1,ou=C2,ou=Top,o=Bench"),
        Dn("cn=u1,cn=C2,ou=Top,o=Bench"),
        Dn("cn=U1,ou=c2,ou=Top,o=Bench"),
        Dn("cn=a\\,b,ou=\\#x \\+y\\ ,ou=Top,o=Bench"),
        Dn("cn=Kim+sn=Lee,ou=\\#x \\+y\\ ,ou=Top,o=Bench"),
        Dn("CN=u1,OU=C1,OU=Top,O=Bench"),
        Dn("cn=u1,dc=example,dc=com"),
        TDottedName{},
        Dn("o=Bench"),
    };
    // Asked in turn and alone, so that neither leans on the other having been asked.
    TLdapDnKeys both;
    TLdapDnKeys dns;
    TLdapDnKeys keys;
    for (const TDottedName& name : names) {
        std::string dn = DottedNameToDn(name);
        EXPECT_EQ(both.Dn(name), dn);
        EXPECT_EQ(both.Key(name), LowerAscii(dn)) << dn;
        EXPECT_EQ(dns.Dn(name), dn);
        EXPECT_EQ(keys.Key(name), LowerAscii(dn)) << dn;
    }
}

}  // namespace
