// LDIF lines written without libldap where it would write them plainly: held to what libldap
// itself writes for every byte in every place of a value, and for the types it always encodes;
// and records kept as they stand where writing them again would give the same bytes.

#include <gtest/gtest.h>
#include <lber.h>

#include <cstdio>
#include <string>

// ldif.h uses FILE without including its header.
#include <ldif.h>

#include "ldif/LdapDn.h"
#include "ldif/LdifEntryText.h"

namespace {

// The value goes in by pointer and length, so a NUL byte inside it counts as data. The maximal
// line width keeps libldap from folding long values.
std::string ByLibldap(const std::string& type, const std::string& value) {
    char* line = ldif_put_wrap(LDIF_PUT_VALUE, type.c_str(), value.data(), value.size(),
                               LDIF_LINE_WIDTH_MAX);
    // libldap allocates the line, so it is copied before being freed. A failed call gives an empty
    // string, which then shows up as a mismatch instead of a crash.
    std::string text = line != nullptr ? line : "";
    ber_memfree(line);
    return text;
}

TEST(LdifLine, WritesWhatLibldapWritesForEveryByteAnywhere) {
    for (const char* type : {"cn", "description", "userPassword", "USERPASSWORD", "2.5.4.35",
                             "cn;binary", "cn;lang-en", "userPassword;x"}) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string c(1, static_cast<char>(byte));
            // The byte stands alone, first, in the middle and last, because its place can decide
            // the form: a blank, ':' or '<' forces base64 at the start of a value but is plain
            // text in the middle.
            for (const std::string& value : {c, c + "ab", "a" + c + "b", "ab" + c}) {
                SCOPED_TRACE(std::string(type) + " byte " + std::to_string(byte) + " in \"" +
                             value + "\"");
                // Stops at the first difference; the loops make 8 * 256 * 4 = 8192 comparisons.
                ASSERT_EQ(LdifLine(type, value), ByLibldap(type, value));
            }
        }
    }
    for (const std::string& value : {std::string(), std::string(5000, 'x'), std::string("a  b")}) {
        EXPECT_EQ(LdifLine("cn", value), ByLibldap("cn", value));
    }
}

TEST(LdifLine, AppendsAfterWhatTheTextHolds) {
    std::string text = "kept\n";
    AppendLdifLine("cn", "plain", text);
    // The leading blank forces base64, so both the plain and the encoded way of writing have to
    // append without touching "kept".
    AppendLdifLine("cn", " leading blank", text);
    EXPECT_EQ(text, "kept\n" + ByLibldap("cn", "plain") + ByLibldap("cn", " leading blank"));
}

TEST(DnLine, IsLibldapsLineOfTheEscapedDn) {
    struct TCase {
        TDottedName name;
        std::string dn;
    };
    const TCase cases[] = {
        {{{"CN", "jsmith"}, {"OU", "Sales"}, {"O", "Acme"}}, "cn=jsmith,ou=Sales,o=Acme"},
        {{{"CN", "a,b+c=d"}, {"O", "x;y\\z"}}, "cn=a\\,b\\+c\\=d,o=x\\;y\\\\z"},
        {{{"CN", " lead#"}, {"O", "#trail "}}, "cn=\\ lead#,o=\\#trail\\ "},
        {{{"CN", "J\xc3\xbcrgen"}, {"O", "A"}}, "cn=J\xc3\xbcrgen,o=A"},
        {{{"CN", "a", {{"UID", "b"}}}, {"O", "A"}}, "cn=a+uid=b,o=A"},
        {{{"CN", std::string("nul\0", 4)}}, "cn=nul\\00"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.dn);
        EXPECT_EQ(DnLine(c.name), ByLibldap("dn", c.dn));
        std::string text = "before\n";
        AppendDnLine(c.name, text);
        EXPECT_EQ(text, "before\n" + ByLibldap("dn", c.dn));
    }
}

TEST(LdifEntryText, ARecordIsItsOwnTextOnlyWhereWritingItAgainGivesItsBytes) {
    // A record may fail because its bytes would come out differently, as with a fold, a missing
    // blank after the colon or a plain userPassword, or because it holds a line such as a comment
    // or an operational attribute.
    const std::pair<std::string, bool> cases[] = {
        {"dn: cn=a,o=A\nobjectClass: person\ncn: a\n", true},
        {"dn: cn=a,o=A\nobjectClass: person", true},  // the last record of a file
        {"dn: x\ndescription: a: b # c\n2.5.4.3: oid\n", true},
        {"DN: x\n", false},
        {"dn:x\n", false},
        {"dn:  x\n", false},
        {"dn: x\ncn:: YQ==\n", false},
        {"dn: x\nuserPassword: secret\n", false},
        {"dn: x\ncn;lang-en: a\n", false},
        {"dn: x\nentryUUID: 1\n", false},
        {"dn: x\nchangetype: add\ncn: a\n", false},
        {"version: 1\ndn: x\n", false},
        {"dn: x\ncn: trailing \n", false},
        {"dn: x\r\ncn: a\n", false},
        {"dn: x\ncn: fol\n ded\n", false},
        {"dn: x\n# a comment\ncn: a\n", false},
        {"dn: x\ncn: J\xc3\xbcrgen\n", false},
        {"dn: x\ncn_x: a\n", false},
        {"dn: x\ncn:\n", false},
        {"dn: x\ncn:", false},
        {"dn: x\ncn: ", false},
        {"dn: x\n\ncn: a\n", false},
        {"dn: x\ncn: <a\n", false},
        {"dn: x\ncn: :a\n", false},
        {"dn: x\ncn: a\x7f\n", false},
    };
    for (const auto& [record, own] : cases) {
        SCOPED_TRACE(record);
        EXPECT_EQ(IsOwnEntryText(record), own);
        // Only accepted records are held to the round trip: parsed into lines and written again,
        // they must give the same text. The writer ends each line with a line break, so one is
        // added where the record lacks it.
        if (own) {
            std::string text = record.ends_with('\n') ? record : record + "\n";
            std::string parsed = text;  // libldap's parser writes into it
            std::vector<TLdifLine> lines;
            ASSERT_EQ(ParseLdifRecord(parsed, lines), "");
            EXPECT_EQ(LdifEntryText(lines), text);
        }
    }
}

TEST(LdifEntryText, OperationalAttributesAreToldByNameWhateverTheirCaseOrOptions) {
    for (const char* type :
         {"createTimestamp", "MODIFYTIMESTAMP", "creatorsName", "modifiersName", "entryUUID",
          "entryCSN", "entryDN", "structuralObjectClass", "subschemaSubentry", "hasSubordinates",
          "numSubordinates", "contextCSN", "memberOf", "pwdChangedTime", "pwdFailureTime",
          "pwdHistory", "entryUUID;binary"}) {
        EXPECT_TRUE(IsOperationalAttribute(type)) << type;
    }
    // The whole name up to the first ';' must match, not a prefix of it: "entryUUIDs" is too long,
    // "memberO" too short, and "member;of" is the attribute member with an option.
    for (const char* type : {"cn", "objectClass", "entryUUIDs", "memberO", "member;of", "",
                             "structuralObjectClassesOfTheEntry"}) {
        EXPECT_FALSE(IsOperationalAttribute(type)) << type;
    }
}

}  // namespace
