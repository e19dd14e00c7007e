// The structural class of an entry whose server does not name it, from the server's schema:
// the descriptions as the servers write them and as a hostile one might, and the class both
// kinds of server then list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "LdapTestSupport.h"
#include "TLabServer.h"
#include "ldap/TLdapSchema.h"

using Strings = std::vector<std::string>;

namespace {

// A chain as the servers describe it, with the forms each uses: several names, a quoted
// superior, a list of superiors, no kind (structural), an auxiliary and an abstract class.
const char* const kDescriptions[] = {
    "( 2.5.6.0 NAME 'top' ABSTRACT MUST objectClass X-ORIGIN 'RFC 4512' )",
    "( 2.5.6.6 NAME 'person' SUP top STRUCTURAL MUST ( sn $ cn ) MAY ( userPassword $ "
    "description ) X-ORIGIN 'RFC 4519' )",
    "( 2.5.6.7 NAME 'organizationalPerson' SUP 'person' STRUCTURAL MAY ( title $ ou ) )",
    "( 2.16.840.1.113730.3.2.2 NAME ( 'inetOrgPerson' 'iop' ) DESC 'RFC2798: ( a $ b )' "
    "SUP ( organizationalPerson ) STRUCTURAL MAY ( mail $ uid ) )",
    "( 1.3.6.1.1.3.1 NAME 'uidObject' SUP top AUXILIARY MUST uid )",
    "( 2.5.6.14 NAME 'device' SUP top MUST cn )",
    "( 2.5.6.5 NAME 'organizationalUnit' SUP top STRUCTURAL MUST ou )",
    // A loop of superiors, which must not loop the reading.
    "( 1.2.3.1 NAME 'loopA' SUP loopB STRUCTURAL )",
    "( 1.2.3.2 NAME 'loopB' SUP loopA STRUCTURAL )",
};

TLdapSchema Schema() {
    TLdapSchema schema;
    for (const char* description : kDescriptions) {
        EXPECT_TRUE(schema.AddClass(description)) << description;
    }
    return schema;
}

}  // namespace

TEST(LdapSchema, TheStructuralClassIsTheOneNoOtherDerivesFrom) {
    TLdapSchema schema = Schema();
    struct TCase {
        Strings classes;
        const char* structural;
    };
    const TCase cases[] = {
        // 389 Directory Server's order, most derived first, and the reverse.
        {{"inetOrgPerson", "organizationalPerson", "person", "top"}, "inetOrgPerson"},
        {{"top", "person", "organizationalPerson", "inetOrgPerson"}, "inetOrgPerson"},
        // Any letter case, another name or the OID; the schema's first name is given.
        {{"TOP", "IOP", "Person"}, "inetOrgPerson"},
        {{"2.16.840.1.113730.3.2.2", "top"}, "inetOrgPerson"},
        // An auxiliary class is never the structural one, wherever it stands.
        {{"uidObject", "person", "top"}, "person"},
        {{"device", "top"}, "device"},
        // Two unrelated chains, which a server that does not enforce one lets an entry have:
        // the first in the entry's order.
        {{"organizationalUnit", "device"}, "organizationalUnit"},
        // Each of a loop derives from the other.
        {{"loopA", "loopB"}, ""},
        // Nothing the schema calls structural.
        {{"top", "uidObject"}, ""},
        {{"unknownClass"}, ""},
        {{}, ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(schema.StructuralClass(c.classes), c.structural)
            << (c.classes.empty() ? "(none)" : c.classes.front());
    }
}

TEST(LdapSchema, DescriptionsThatCannotBeReadArePassedOver) {
    const std::string cases[] = {
        "",
        "2.5.6.6 NAME 'person'",               // no parentheses
        "( 2.5.6.6 NAME 'person' SUP top",     // not closed
        "( 2.5.6.6 NAME 'person ) SUP top )",  // a quote not closed
        "( 2.5.6.6 NAME ( 'a' ( 'b' ) ) )",    // a list in a list
        "( 2.5.6.6 NAME ( 'a' 'b' )",          // the list closes the description
        "( 2.5.6.6 NAME 'a' ) SUP top )",      // text after the end
        "( 'quoted-oid' NAME 'a' )",           // no OID
        "( 2.5.6.6 NAME )",                    // a keyword without its value
        "( 2.5.6.6 NAME 'a' " + std::string(TLdapSchema::kLongestDescription, 'x') + " )",
    };
    for (const std::string& description : cases) {
        TLdapSchema schema;
        EXPECT_FALSE(schema.AddClass(description)) << description.substr(0, 60);
        EXPECT_TRUE(schema.Empty()) << description.substr(0, 60);
    }
    // Every cut of a real description is read or refused, never read past its end (the
    // sanitizers' build watches).
    std::string whole = kDescriptions[3];
    for (size_t length = 0; length <= whole.size(); ++length) {
        TLdapSchema schema;
        bool read = schema.AddClass(std::string_view(whole).substr(0, length));
        EXPECT_EQ(read, length == whole.size()) << whole.substr(0, length);
    }
}

namespace {

class LdapSchemaOnServers : public testing::TestWithParam<TServerKind> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Servers, LdapSchemaOnServers, testing::ValuesIn(kEveryServerKind),
                         ServerKindName);

// slapd names each entry's structural class; 389 Directory Server does not, and lists every
// class of the chain, so that the class comes from its schema.
TEST_P(LdapSchemaOnServers, BothKindsListTheSameClasses) {
    TWorkstationFixture workstation;
    WriteLdapWorkstation(workstation,
                         GetParam() == TServerKind::Slapd ? SharedServerUri() : SharedDs389Uri(),
                         "cn=user,o=Lab", "usersecret");
    EXPECT_EQ(ListedObjects(".Lab"), (Strings{"inetOrgPerson: user", "organizationalUnit: Sales"}));
    EXPECT_EQ(ListedObjects(".Sales.Lab"), Strings{"inetOrgPerson: jsmith"});
    EXPECT_EQ(ListedObjects("[Root]"), Strings{"organization: Lab"});
}
