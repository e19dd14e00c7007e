/*
 * Builds the directory data and the names that the store contract tests work with. ContractLdif
 * places one fixed tree under a chosen base, while Typeless and NameOfDn turn short literals and
 * DNs into dotted names, and Text turns a name back into a string for comparison.
 */
#include "TStoreContractTest.h"

#include <algorithm>

namespace {

// Parents precede their children. Sales occurs under both OU and CN, so its typeless name fits two
// entries, and Desk is a person with an entry below it.
const char* const kContractLdif =
    "dn: o=Acme\nobjectClass: organization\no: Acme\n\n"
    "dn: cn=Admin,o=Acme\nobjectClass: inetOrgPerson\ncn: Admin\nsn: Admin\n\n"
    "dn: ou=Sales,o=Acme\nobjectClass: organizationalUnit\nou: Sales\n\n"
    "dn: cn=Sales,o=Acme\nobjectClass: groupOfNames\ncn: Sales\nmember: cn=Admin,o=Acme\n\n"
    "dn: ou=Empty,o=Acme\nobjectClass: organizationalUnit\nou: Empty\n\n"
    "dn: cn=u1,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\ncn: u1\nsn: u\n\n"
    "dn: cn=u2,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\ncn: u2\nsn: u\n\n"
    "dn: cn=u3,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\ncn: u3\nsn: u\n\n"
    "dn: cn=u4,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\ncn: u4\nsn: u\n\n"
    "dn: cn=u5,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\ncn: u5\nsn: u\n\n"
    "dn: ou=East,ou=Sales,o=Acme\nobjectClass: organizationalUnit\nou: East\n\n"
    "dn: cn=Desk,ou=East,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\ncn: Desk\nsn: d\n\n"
    "dn: cn=drawer,cn=Desk,ou=East,ou=Sales,o=Acme\nobjectClass: inetOrgPerson\ncn: drawer\n"
    "sn: d\n";

}  // namespace

std::string ContractLdif(const std::string& belowDn) {
    // Every DN, and the one DN-valued attribute, ends a line in "o=Acme".
    const std::string end = "o=Acme\n";
    std::string ldif = kContractLdif;
    // With ",dc=x", a match at 4 takes the suffix at 10, before the newline, and the search
    // resumes at 16, past the inserted text.
    for (size_t at = ldif.find(end); at != std::string::npos;
         at = ldif.find(end, at + end.size() + belowDn.size())) {
        ldif.insert(at + end.size() - 1, belowDn);
    }
    return ldif;
}

TDottedName Typeless(std::initializer_list<const char*> values) {
    TDottedName name;
    for (const char* value : values) {
        TDottedName one;
        ParseDottedName(value, one);
        // Each value must parse to at least one part, since front() needs one; further parts are
        // dropped.
        name.push_back(one.front());
    }
    return name;
}

TDottedName NameOfDn(const std::string& dn) {
    std::string dotted = dn;
    // Every comma is replaced, escaped or not, so this suits only DNs whose values hold neither
    // commas nor dots.
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    TDottedName name;
    ParseDottedName(dotted, name);
    return name;
}

std::string Text(const TDottedName& name) {
    return FormatDottedName(name, false);
}
