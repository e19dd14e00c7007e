// The reader's own parser of plain records against OpenLDAP's, and its split of files into
// records against a reader of one line at a time, on the same files: the demo trees, the
// fuzz seeds, generated benchmark trees and a file of every form a record takes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchTree.h"
#include "CorpusFiles.h"
#include "TWorkstationFixture.h"
#include "ldif/TLdifReader.h"

namespace {

std::string General(const std::string& text, std::vector<TLdifLine>& lines) {
    std::string record = text;
    return ParseLdifRecord(record, lines);
}

TEST(PlainLdif, GivesOpenLdapsLinesOrLeavesTheRecordToIt) {
    // Plain: each must be read here, to OpenLDAP's lines.
    for (const char* text :
         {"dn: cn=a,o=A\nobjectClass: person\n", "dn:cn=a,o=A\n", "dn:   three blanks\n",
          "dn: x\ndescription:\n", "dn: x\ndescription: trailing blanks  \n",
          "dn: x\ndescription:\tafter a tab\n", "dn: x\ncn;lang-en: v\n2.5.4.3: oid\n",
          "dn: x\ndescription: a # is text here: and so: are colons\n",
          "dn: x\ndescription: J\xc3\xbcrgen\n", "dn: x\nobjectClass: person"}) {
        SCOPED_TRACE(text);
        std::vector<TLdifLine> plain;
        std::vector<TLdifLine> general;
        ASSERT_TRUE(ParsePlainLdifRecord(text, plain));
        std::string withBreak = text;
        if (withBreak.back() != '\n') {
            withBreak += '\n';  // as the reader hands a last line to OpenLDAP
        }
        EXPECT_EQ(General(withBreak, general), "");
        EXPECT_EQ(plain, general);
    }
    // Folds, comments, base64, URLs, carriage returns, NULs, blanks first, lines without a
    // type: OpenLDAP's, which refuses some of them.
    for (const std::string& text : std::vector<std::string>{
             "dn: x\ndescription: fol\n ded\n", "dn: x\n# comment\ncn: v\n", "dn:: eA==\n",
             "dn: x\ncn:< file:///etc/passwd\n", "dn: x\r\ncn: v\r\n", "dn: x\ncn: a\rb\n",
             std::string("dn: x\ncn: a\0b\n", 14), " dn: x\n", "dn x\n", ": x\n", "d\xc3\xa9: x\n",
             "dn\t: x\n", "dn: x\nbad type!: v\n"}) {
        SCOPED_TRACE(text);
        std::vector<TLdifLine> plain;
        EXPECT_FALSE(ParsePlainLdifRecord(text, plain));
    }
}

TEST(PlainLdif, FindsACarriageReturnOrNulAnywhereInAValueAndNothingElse) {
    // Every place in values of every length up to three words, against the bytes next to
    // them and those with the high bit. Not the first byte: blanks before a value, a carriage
    // return among them, are skipped.
    for (size_t length = 2; length <= 24; ++length) {
        for (size_t at = 1; at < length; ++at) {
            for (char byte : {'\r', '\0', '\x01', '\x0c', '\x0e', '\x80', '\x8d', '\xff'}) {
                std::string value(length, 'v');
                value[at] = byte;
                std::string text = "dn: x\ndescription: " + value + "\n";
                SCOPED_TRACE(std::to_string(length) + " bytes, byte " +
                             std::to_string(static_cast<unsigned char>(byte)) + " at " +
                             std::to_string(at));
                std::vector<TLdifLine> plain;
                bool taken = ParsePlainLdifRecord(text, plain);
                EXPECT_EQ(taken, byte != '\r' && byte != '\0');
                std::vector<TLdifLine> general;
                if (taken) {
                    EXPECT_EQ(General(text, general), "");
                    EXPECT_EQ(plain, general);
                }
            }
        }
    }
}

// What a reader of one line at a time makes of `text`: each record's place, first line,
// lines and problem, as TLdifReader must.
struct TRecord {
    off_t offset = 0;
    size_t length = 0;
    unsigned long line = 0;
    bool endsWithoutLineBreak = false;
    std::vector<TLdifLine> lines;
    std::string problem;
};

std::vector<TRecord> ReadLineByLine(const std::string& text) {
    std::vector<TRecord> records;
    size_t at = 0;
    unsigned long lineBreaks = 0;
    for (;;) {
        TRecord record;
        std::string recordText;
        bool found = false;
        bool leadingComment = false;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            std::string line = text.substr(at, end - at);
            size_t lineStart = at;
            unsigned long number = lineBreaks + 1;
            lineBreaks += line.back() == '\n' ? 1 : 0;
            at = end;
            bool blank = line == "\n" || line == "\r\n";
            if (!found) {
                if (blank || line[0] == '#' || (leadingComment && line[0] == ' ')) {
                    leadingComment = !blank;
                    continue;
                }
                found = true;
                record.offset = static_cast<off_t>(lineStart);
                record.line = number;
            } else if (blank) {
                break;
            }
            recordText += line;
            record.length = end - static_cast<size_t>(record.offset);
            if (line.back() != '\n') {
                record.endsWithoutLineBreak = true;
                recordText += '\n';
            }
        }
        if (!found) {
            return records;
        }
        record.problem = ParseLdifRecord(recordText, record.lines);
        records.push_back(std::move(record));
    }
}

void ExpectReadAsLineByLine(const std::string& path) {
    SCOPED_TRACE(path);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<TRecord> expected = ReadLineByLine(text.str());
    TLdifReader reader(path);
    ASSERT_TRUE(reader.IsOpen());
    std::vector<TLdifLine> lines;
    std::string problem;
    size_t count = 0;
    while (reader.Next(lines, problem)) {
        ASSERT_LT(count, expected.size());
        const TRecord& record = expected[count++];
        SCOPED_TRACE(record.line);
        EXPECT_EQ(reader.RecordOffset(), record.offset);
        EXPECT_EQ(reader.RecordLength(), record.length);
        EXPECT_EQ(reader.RecordLine(), record.line);
        EXPECT_EQ(reader.EndsWithoutLineBreak(), record.endsWithoutLineBreak);
        EXPECT_EQ(problem, record.problem);
        EXPECT_EQ(lines, record.lines);
        if (::testing::Test::HasFailure()) {
            return;  // one record's report, not a million
        }
    }
    EXPECT_EQ(count, expected.size());
    EXPECT_FALSE(reader.ReadFailed());
}

TEST(LdifReader, SplitsAndParsesFilesAsALineByLineReaderWithOpenLdap) {
    std::vector<std::string> paths = CorpusLdifFiles();
    ASSERT_GE(paths.size(), 9u);

    // Records across the reader's 64 KiB reads, one longer than a read, and every form a
    // record takes, plain or not, good or refused, ending without a line break.
    TWorkstationFixture folder;
    std::string mixed = "version: 1\n# a comment\n  folded into it\n\n\n";
    for (int i = 0; i < 3000; ++i) {
        std::string n = std::to_string(i);
        mixed += "dn: cn=u" + n + ",o=A\nobjectClass: person\ncn: u" + n + "\n\n";
        if (i % 500 == 7) {
            mixed += "dn: cn=long" + n + ",o=A\ndescription: " + std::string(70000, 'x') +
                     "\n\ndn: cn=f" + n + ",o=A\ndescription: fo\n lded\r\n\r\n# between\n" +
                     "dn:: Y249YixvPUE=\nuserPassword:: e1NTSEF9YWJj\n\n" +
                     "dn: cn=url,o=A\ncn:< file:///etc/passwd\n\n" + "dn: x\n\tcn: bad\n\n";
        }
    }
    mixed += "dn: cn=last,o=A\nobjectClass: person";
    folder.AddFile("mixed.ldif", mixed);
    paths.push_back(folder.Folder() + "/mixed.ldif");

    for (long objects : {1L, 20000L}) {
        std::string tree = folder.Folder() + "/bench" + std::to_string(objects);
        std::filesystem::create_directory(tree);
        TBenchTreeCounts counts;
        ASSERT_TRUE(WriteBenchTree(tree, TBenchTreeShape{objects, 50}, counts));
        paths.push_back(tree + "/tree.ldif");
    }
    for (const std::string& path : paths) {
        ExpectReadAsLineByLine(path);
    }
}

}  // namespace
