// The fast paths of reading an LDIF file: DNs of the common form read without libldap, and
// where each record lies in the file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TWorkstationFixture.h"
#include "ldif/LdapDn.h"
#include "ldif/LdifEntry.h"
#include "ldif/PlainDn.h"
#include "ldif/TLdifReader.h"

namespace {

TEST(PlainDn, ReadsWhatLibldapReadsAndLeavesTheRestToIt) {
    // Read without libldap: each must give libldap's result.
    for (const char* dn : {"o=Acme", "cn=u1,ou=C0,ou=Top,o=Bench", "CN=j.smith@x-y_z,O=Acme",
                           "ou=Human Resources,o=Acme", "x-Type2=v,o=A"}) {
        SCOPED_TRACE(dn);
        TDottedName plain;
        ASSERT_TRUE(ParsePlainDn(dn, plain));
        std::string problem;
        EXPECT_EQ(plain, DnToDottedNameByLibldap(dn, problem));
        EXPECT_EQ(problem, "");
    }
    // Escapes, quotes, blanks at the ends of a value or around a separator, OIDs, several
    // values, hex values, other separators, bytes beyond ASCII, empty parts: libldap's.
    for (const char* dn :
         {"", "cn=a\\,b,o=A", "cn=\"a\",o=A", "cn= a,o=A", "cn=a ,o=A", "cn=a, o=A", "cn =a,o=A",
          "2.5.4.3=a,o=A", "cn=a+uid=b,o=A", "cn=#0101,o=A", "cn=a;o=A", "cn=\xc3\xa4,o=A",
          "cn=a,,o=A", "cn=a,", "cn=,o=A", "=a,o=A", "1cn=a", "cn=a=b,o=A"}) {
        SCOPED_TRACE(dn);
        TDottedName plain;
        EXPECT_FALSE(ParsePlainDn(dn, plain));
        EXPECT_TRUE(plain.empty());
    }
}

TEST(PlainDn, ADnReadAfterAnotherIsReadAsLibldapReadsItAlone) {
    // The previous DN, then the next, and whether the next is told to have the previous one's
    // parent: siblings, DNs that share the bytes after the first comma but not a plain first
    // RDN, and rows where one of the two is libldap's.
    struct TRow {
        std::string previous;
        std::string dn;
        bool sibling;
    };
    const std::vector<TRow> rows = {
        {"cn=u1,ou=C0,o=Bench", "cn=u2,ou=C0,o=Bench", true},
        {"cn=u1,ou=C0,o=Bench", "uid=longer value,ou=C0,o=Bench", true},
        {"cn=u1,ou=C0,o=Bench", "cn=u2,ou=c0,o=Bench", false},
        {"cn=u1,ou=C0,o=Bench", "cn=u2,ou=C1,o=Bench", false},
        {"cn=u1,ou=C0,o=Bench", "ou=C0,o=Bench", false},
        {"cn=u1,ou=C0,o=Bench", "o=Bench", false},
        {"o=Bench", "cn=u1,o=Bench", false},
        {"cn=c,ou=b,o=A", "cn=a\\,ou=b,o=A", false},
        {"cn=a,o=A", "cn=a ,o=A", false},
        {"cn=a,o=A", "cn=,o=A", false},
        {"cn=a,o=A", "cn=a+uid=b,o=A", false},
        {"cn=a,o=A", "cn,o=A", false},
        {"cn=a,o=A", ",o=A", false},
        {"cn=a\\,ou=b,o=A", "cn=c,ou=b,o=A", false},
        {"cn=x,ou= b,o=A", "cn=y,ou= b,o=A", false},
        {"cn=x,ou=b,o=A", "cn=y,ou=b,o=A,", false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.previous + " then " + row.dn);
        TDnReading reading;
        TDottedName name;
        std::string problem;
        DnToDottedName(row.previous, name, problem, reading);
        DnToDottedName(row.dn, name, problem, reading);
        std::string alone;
        TDottedName expected = DnToDottedNameByLibldap(row.dn, alone);
        EXPECT_EQ(problem, alone);
        if (alone.empty()) {
            EXPECT_EQ(name, expected);
        }
        EXPECT_EQ(reading.restAsBefore, row.sibling);
    }
}

TEST(LdifEntry, AnAttributeDescriptionIsANameOrAnOidWithOptions) {
    for (const char* text : {"cn", "c", "userCertificate;binary", "cn;lang-en;x-1", "2.5.4.3",
                             "x-Type2", "2.5.4.3;binary"}) {
        EXPECT_TRUE(IsAttributeDescription(text)) << text;
    }
    for (const char* text : {"", "bad type!", "cn;", ";binary", "cn;;x", "-cn", "c_n", "1a", "2..5",
                             "2.5.", ".2", "cn;x_y", "cn:"}) {
        EXPECT_FALSE(IsAttributeDescription(text)) << text;
    }
}

TEST(LdifReader, TellsWhereEachRecordLies) {
    TWorkstationFixture folder;
    // A comment and blank lines before the first record, a folded line, a CRLF blank line,
    // and a last record without its line break.
    const std::string text =
        "# made by hand\n\n"
        "dn: o=A\nobjectClass: organization\n\n\n"
        "dn: cn=long,o=A\ndescription: fol\n ded\nobjectClass: person\r\n\r\n"
        "dn: cn=last,o=A\nobjectClass: person";
    folder.AddFile("t.ldif", text);
    TLdifReader reader(folder.Folder() + "/t.ldif");
    ASSERT_TRUE(reader.IsOpen());
    struct TExpected {
        std::string firstLine;
        unsigned long line;
        std::string recordText;
    };
    const std::vector<TExpected> expected = {
        {"o=A", 3, "dn: o=A\nobjectClass: organization\n"},
        {"cn=long,o=A", 7, "dn: cn=long,o=A\ndescription: fol\n ded\nobjectClass: person\r\n"},
        {"cn=last,o=A", 12, "dn: cn=last,o=A\nobjectClass: person"},
    };
    std::vector<TLdifLine> lines;
    std::string problem;
    for (const TExpected& record : expected) {
        SCOPED_TRACE(record.firstLine);
        ASSERT_TRUE(reader.Next(lines, problem));
        EXPECT_EQ(problem, "");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].value, record.firstLine);
        EXPECT_EQ(reader.RecordLine(), record.line);
        EXPECT_EQ(text.substr(static_cast<size_t>(reader.RecordOffset()),
                              static_cast<size_t>(reader.RecordLength())),
                  record.recordText);
    }
    EXPECT_EQ(lines[1].value, "person");
    EXPECT_FALSE(reader.Next(lines, problem));
}

// The line strings are reused from record to record: a shorter record leaves no lines of
// the one before.
TEST(LdifReader, AShorterRecordKeepsNoLinesOfTheLongerOneBefore) {
    TWorkstationFixture folder;
    folder.AddFile("t.ldif", "dn: o=A\na: 1\nb: 2\n\ndn: o=B\nc:: Mw==\n");
    TLdifReader reader(folder.Folder() + "/t.ldif");
    std::vector<TLdifLine> lines;
    std::string problem;
    ASSERT_TRUE(reader.Next(lines, problem));
    EXPECT_EQ(lines.size(), 3u);
    ASSERT_TRUE(reader.Next(lines, problem));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].value, "o=B");
    EXPECT_EQ(lines[1].type, "c");
    EXPECT_EQ(lines[1].value, "3");
}

}  // namespace
