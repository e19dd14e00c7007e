// Names as they are shown, in the window and at a terminal: whatever would not show as itself
// escaped, everything else kept, and the escapes read back into the name.

#include <gtest/gtest.h>

#include "EscapedText.h"

namespace {

struct TCase {
    std::string text;
    std::string shown;
};

const TCase kCases[] = {
    {"plain.Sales.Acme", "plain.Sales.Acme"},
    {"a\\.b", "a\\.b"},  // a dotted name's own escape stays as it is
    {"x\rx", "x\\rx"},
    {"\a\b\t\n\v\f", "\\x07\\x08\\t\\n\\x0b\\x0c"},
    {"red\x1b[31m", "red\\x1b[31m"},
    {std::string("nul\0end", 7), "nul\\x00end"},
    {"del\x7f", "del\\x7f"},
    {"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8c\xb2", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8c\xb2"},
    {"e\xcc\x81 private\xee\x80\x80", "e\xcc\x81 private\xee\x80\x80"},  // a combining accent
    {"csi\xc2\x9b", "csi\\xc2\\x9b"},                                    // C1 control in UTF-8
    // Invisible, or steering the text around it: a space other than the plain one, a
    // right-to-left override, a zero-width space, a line separator, an unassigned character.
    {"nbsp\xc2\xa0", "nbsp\\xc2\\xa0"},
    {"rlo\xe2\x80\xae", "rlo\\xe2\\x80\\xae"},
    {"zw\xe2\x80\x8b", "zw\\xe2\\x80\\x8b"},
    {"ls\xe2\x80\xa8", "ls\\xe2\\x80\\xa8"},
    {"unassigned\xcd\xb8", "unassigned\\xcd\\xb8"},
    // Bytes that are no UTF-8, each escaped on its own.
    {"stray\x9b", "stray\\x9b"},
    {"cut\xe6\x97", "cut\\xe6\\x97"},
    {"overlong\xc0\xaf", "overlong\\xc0\\xaf"},
    {"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
    {"beyond\xf4\x90\x80\x80", "beyond\\xf4\\x90\\x80\\x80"},
};

}  // namespace

TEST(EscapedText, EscapesWhatWouldNotShowAsItselfAndReadsItBack) {
    for (const TCase& c : kCases) {
        EXPECT_EQ(EscapedText(c.text), c.shown) << c.shown;
        EXPECT_EQ(UnescapedText(c.shown), c.text) << c.shown;
    }
}

// Typed text: hex digits in either case; anything else after a backslash, and a backslash
// at the end, stay as they are, as in dotted names.
TEST(EscapedText, ReadsTypedEscapesAndKeepsOtherBackslashPairs) {
    for (const TCase& c : {
             TCase{"\x1b\x1b", "\\x1B\\x1b"},
             TCase{"\\X41\\q\\\\", "\\X41\\q\\\\"},
             TCase{"\\x4", "\\x4"},
             TCase{"\\xg1", "\\xg1"},
             TCase{"end\\", "end\\"},
         }) {
        EXPECT_EQ(UnescapedText(c.shown), c.text) << c.shown;
    }
}
