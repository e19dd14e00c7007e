// Parsing and formatting dotted names.

#include <gtest/gtest.h>

#include "TDottedName.h"

namespace {

// Types come back in upper case, so "cn" is read as "CN", and a component without a type gets an
// empty one. The first '=' splits only where a valid type stands before it: "CN=a=b" gives the
// value "a=b", while "9a=b" stays whole.
TEST(DottedNameTest, ParsesTypedTypelessAndEscapedComponents) {
    struct TCase {
        const char* text;
        TDottedName name;
    };
    const TCase cases[] = {
        {"jsmith.Sales.Acme", {{"", "jsmith"}, {"", "Sales"}, {"", "Acme"}}},
        {"cn=jsmith.OU=Sales.o=Acme", {{"CN", "jsmith"}, {"OU", "Sales"}, {"O", "Acme"}}},
        {"OU=Sales.Acme", {{"OU", "Sales"}, {"", "Acme"}}},
        {"a\\.b\\\\c\\+d\\=e", {{"", "a.b\\c+d=e"}}},
        {"CN=a=b", {{"CN", "a=b"}}},
        {"x y=z", {{"", "x y=z"}}},  // "x y" is no attribute type
        {"9a=b", {{"", "9a=b"}}},
        {"CN=a+UID=b.OU=X", {{"CN", "a", {{"UID", "b"}}}, {"OU", "X"}}},
        {"a+b\\+c+d.X", {{"", "a", {{"", "b+c"}, {"", "d"}}}, {"", "X"}}},
    };
    for (const auto& c : cases) {
        TDottedName name;
        ASSERT_EQ(ParseDottedName(c.text, name), 0) << c.text;
        // The loop below indexes both names, so a difference in length has to end the test here.
        ASSERT_EQ(name.size(), c.name.size()) << c.text;
        for (size_t i = 0; i < name.size(); ++i) {
            EXPECT_EQ(name[i].type, c.name[i].type) << c.text;
            EXPECT_EQ(name[i].value, c.name[i].value) << c.text;
            // Parts after the first unescaped '+' are held in more: "a+b\+c+d" is the value "a"
            // with "b+c" and "d" behind it.
            EXPECT_TRUE(name[i].more == c.name[i].more) << c.text;
        }
    }
}

TEST(DottedNameTest, RefusesEmptyComponentsAndDanglingEscapes) {
    // The empty text is refused too, although an empty name can be formatted. The last two texts
    // mix a typed part with a typeless one in a single component, an error in either order.
    for (const char* text : {"", ".", "a.", ".a", "a..b", "a\\", "CN=", "CN=.x", "a+", "+a", "a++b",
                             "CN=a+b", "a+CN=b"}) {
        TDottedName name;
        EXPECT_EQ(ParseDottedName(text, name), kErrBadName) << text;
    }
}

TEST(DottedNameTest, FormatsBothFormsAndRoundTrips) {
    TDottedName name{{"CN", "a.b+c\\d=e"}, {"OU", "Sales"}, {"O", "Acme"}};
    EXPECT_EQ(FormatDottedName(name, false), "CN=a\\.b\\+c\\\\d\\=e.OU=Sales.O=Acme");
    // The '=' stays escaped without types as well; a bare "a=b" would be read back as type "A"
    // with value "b".
    EXPECT_EQ(FormatDottedName(name, true), "a\\.b\\+c\\\\d\\=e.Sales.Acme");
    EXPECT_EQ(FormatDottedName({}, true), "[Root]");
    for (bool typeless : {false, true}) {
        TDottedName back;
        ASSERT_EQ(ParseDottedName(FormatDottedName(name, typeless), back), 0);
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[0].value, "a.b+c\\d=e");
        EXPECT_EQ(back[0].type, typeless ? "" : "CN");
    }
    // Every part keeps its own escapes; blanks at the edges and UTF-8 stand as they are.
    TDottedName multi{{"CN", " a.b ", {{"UID", "c+d\\"}, {"SN", "Jörg"}}}, {"O", "Lab"}};
    EXPECT_EQ(FormatDottedName(multi, false), "CN= a\\.b +UID=c\\+d\\\\+SN=Jörg.O=Lab");
    EXPECT_EQ(FormatDottedName(multi, true), " a\\.b +c\\+d\\\\+Jörg.Lab");
    TDottedName back;
    ASSERT_EQ(ParseDottedName(FormatDottedName(multi, false), back), 0);
    EXPECT_TRUE(back == multi) << FormatDottedName(back, false);
    // The size a long name is refused by, counted without the text.
    const TDottedName partlyTyped{{"", "a=b.c"}, {"OU", "x", {{"", "y+z"}}}};
    // The empty name counts the six bytes of "[Root]", and an escaped byte counts as two.
    // partlyTyped has to be built directly, since the parser refuses a typeless part beside a
    // typed one.
    for (const TDottedName& each : {name, multi, partlyTyped, TDottedName{}}) {
        for (bool typeless : {false, true}) {
            EXPECT_EQ(FormattedSize(each, typeless), FormatDottedName(each, typeless).size())
                << FormatDottedName(each, typeless);
        }
    }
}

// A server keeps the parts of a multi-valued component in an order of its own.
TEST(DottedNameTest, AMultiValuedComponentFitsItsPartsInAnyOrder) {
    const TRdn actual{"CN", "a.x", {{"UID", "B"}}};
    // Values compare without regard to case. A typed part must match in type too: "CN=b+UID=a\.x"
    // holds both values under swapped types and doesn't fit. The count must agree as well, so one
    // part or three don't fit these two.
    const std::pair<const char*, bool> cases[] = {
        {"a\\.x+b", true},         {"B+A\\.X", true}, {"uid=b+CN=a\\.x", true},
        {"CN=a\\.x+UID=b", true},  {"a\\.x", false},  {"a\\.x+b+c", false},
        {"CN=b+UID=a\\.x", false}, {"a+x+b", false},
    };
    for (const auto& [text, fits] : cases) {
        TDottedName given;
        ASSERT_EQ(ParseDottedName(text, given), 0) << text;
        EXPECT_EQ(RdnFits(given[0], actual), fits) << text;
    }
}

}  // namespace
