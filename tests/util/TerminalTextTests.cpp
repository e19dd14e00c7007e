// Text for a terminal: control characters and stray bytes escaped, printable UTF-8 kept.

#include <gtest/gtest.h>

#include "TerminalText.h"

TEST(TerminalText, EscapesWhatATerminalWouldObeyAndKeepsTheRest) {
    struct TCase {
        std::string text;
        std::string shown;
    };
    for (const TCase& c : {
             TCase{"plain.Sales.Acme", "plain.Sales.Acme"},
             TCase{"a\\.b", "a\\.b"},  // a dotted name's own escape stays as it is
             TCase{"x\rx", "x\\rx"},
             TCase{"\a\b\t\n\v\f", "\\a\\b\\t\\n\\v\\f"},
             TCase{"red\x1b[31m", "red\\x1b[31m"},
             TCase{std::string("nul\0end", 7), "nul\\x00end"},
             TCase{"del\x7f", "del\\x7f"},
             TCase{"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8c\xb2",
                   "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8c\xb2"},
             TCase{"csi\xc2\x9b", "csi\\xc2\\x9b"},  // C1 control in UTF-8
             TCase{"nbsp\xc2\xa0", "nbsp\xc2\xa0"},
             TCase{"stray\x9b", "stray\\x9b"},
             TCase{"cut\xe6\x97", "cut\\xe6\\x97"},
             TCase{"overlong\xc0\xaf", "overlong\\xc0\\xaf"},
             TCase{"surrogate\xed\xa0\x80", "surrogate\\xed\\xa0\\x80"},
             TCase{"beyond\xf4\x90\x80\x80", "beyond\\xf4\\x90\\x80\\x80"},
         }) {
        EXPECT_EQ(EscapedForTerminal(c.text), c.shown) << c.shown;
    }
}
