/*
 * Pins down the edge cases of the string helpers: empty input, separators that are missing or
 * repeated, and the difference between exact and case-blind matching. Most tests call a helper
 * directly or walk a table of cases, and no state passes between them.
 */
#include <gtest/gtest.h>

#include "D_Util.h"

namespace {

// The second argument is a set of characters, not a suffix: ". \n" strips the newline, the space
// and the dot in turn. An empty set strips nothing.
TEST(StringUtil, TrimCharsStopsAtFirstCharacterOutsideTheSet) {
    EXPECT_EQ(TrimRightChars("tree____", "_"), "tree");
    EXPECT_EQ(TrimRightChars("a_b_", "_"), "a_b");
    EXPECT_EQ(TrimRightChars("tree. \n", ". \n"), "tree");
    EXPECT_EQ(TrimRightChars("____", "_"), "");
    EXPECT_EQ(TrimLeftChars("..a.b", "."), "a.b");
    EXPECT_EQ(TrimLeftChars("...", "."), "");
    EXPECT_EQ(TrimLeftChars("abc", ""), "abc");
}

TEST(StringUtil, SplitAtFirstSeparator) {
    struct Case {
        std::string s, sep, head, tail;
    } cases[] = {
        {"a b c", " ", "a", "b c"}, {"abc", " ", "abc", ""},  {" a", " ", "", "a"},
        {"a  b", " ", "a", " b"},   {"a::b", "::", "a", "b"}, {"", " ", "", ""},
    };
    for (const Case& c : cases) {
        // Stale text shows that both outputs are overwritten, even when the result is empty.
        // Without a separator the head gets the whole string and the tail nothing; with two in a
        // row, only the first is consumed.
        std::string head = "stale", tail = "stale";
        SplitAt(c.s, c.sep, head, tail);
        EXPECT_EQ(head, c.head) << c.s;
        EXPECT_EQ(tail, c.tail) << c.s;
    }
    std::string rest = "x y z";
    std::string word;
    // The input must still be intact when the second output is worked out, so writing one output
    // early over an aliased input would break these cases.
    SplitAt(rest, " ", word, rest);  // the tail may be the input variable itself
    EXPECT_EQ(word, "x");
    EXPECT_EQ(rest, "y z");
    std::string same = "p q";
    SplitAt(same, " ", same, rest);  // so may the head
    EXPECT_EQ(same, "p");
    EXPECT_EQ(rest, "q");
}

// The separator appears only between two non-empty parts, and a prefix already there is not
// doubled.
TEST(StringUtil, JoinAndPrefix) {
    EXPECT_EQ(JoinWithSep("a", "b", "."), "a.b");
    EXPECT_EQ(JoinWithSep("", "b", "."), "b");
    EXPECT_EQ(JoinWithSep("a", "", "."), "a");
    EXPECT_EQ(JoinWithSep("", "", "."), "");
    EXPECT_EQ(EnsurePrefix("txt", "."), ".txt");
    EXPECT_EQ(EnsurePrefix(".txt", "."), ".txt");
    EXPECT_EQ(EnsurePrefix("", "."), ".");
}

// The text sought comes first and 0 means not found. In "x.CN=y" the match begins at the third
// character, so the result is 3. The flag of PosCase asks for exact case.
TEST(StringUtil, PositionsCountFromOne) {
    EXPECT_EQ(PosNoCase("cn=", "x.CN=y"), 3);
    EXPECT_EQ(PosNoCase("z", "abc"), 0);
    EXPECT_EQ(PosCase("cn=", "x.CN=y", true), 0);
    EXPECT_EQ(PosCase("CN=", "x.CN=y", true), 3);
    EXPECT_EQ(PosCase("cn=", "x.CN=y", false), 3);
    EXPECT_EQ(PosNoCase("\xE9", "\xC9"), 0);  // no folding beyond ASCII
}

// The search goes on behind each replaced piece in the original text, so "aaa" with "a" to "aa"
// ends at six letters instead of growing forever. Empty old text changes nothing.
TEST(StringUtil, ReplaceStr) {
    struct Case {
        std::string s, oldText, newText;
        bool caseSensitive, all;
        std::string result;
    } cases[] = {
        {"CN=x.CN=y", "CN=", "", true, false, "x.CN=y"},
        {"CN=x.CN=y", "CN=", "", true, true, "x.y"},
        {"cn=x.CN=y", "CN=", "", true, true, "cn=x.y"},
        {"cn=x.CN=y", "CN=", "", false, true, "x.y"},
        {"aaa", "a", "aa", true, true, "aaaaaa"},  // new text is not searched again
        {"abab", "ab", "b", true, true, "bb"},     // "b" + "ab" does not form a new match
        {"xyz", "q", "r", true, true, "xyz"},
        {"xyz", "", "r", true, true, "xyz"},
        {"xyz", "y", "y", true, true, "xyz"},
        {"yyy", "y", "", true, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceStr(c.s, c.oldText, c.newText, c.caseSensitive, c.all), c.result)
            << c.s << " / " << c.oldText;
    }
}

}  // namespace
