// Parsing and formatting dotted names.

#include <gtest/gtest.h>

#include "TDottedName.h"

namespace {

// Checks the two directions of dotted names: text into components of type and value, and back. A
// type is optional and comes out in upper case; a backslash makes the next character part of the
// value.
TEST(DottedNameTest, ParsesTypedTypelessAndEscapedComponents) {
    struct TCase {
        const char* text;
        TDottedName name;
    };
    // The first equals sign ends the type, so "CN=a=b" has the value "a=b". A type cannot start
    // with a digit, which leaves "9a=b" whole.
    const TCase cases[] = {
        {"jsmith.Sales.Acme", {{"", "jsmith"}, {"", "Sales"}, {"", "Acme"}}},
        {"cn=jsmith.OU=Sales.o=Acme", {{"CN", "jsmith"}, {"OU", "Sales"}, {"O", "Acme"}}},
        {"OU=Sales.Acme", {{"OU", "Sales"}, {"", "Acme"}}},
        {"a\\.b\\\\c\\+d\\=e", {{"", "a.b\\c+d=e"}}},
        {"CN=a=b", {{"CN", "a=b"}}},
        {"x y=z", {{"", "x y=z"}}},  // "x y" is no attribute type
        {"9a=b", {{"", "9a=b"}}},
    };
    for (const auto& c : cases) {
        TDottedName name;
        ASSERT_EQ(ParseDottedName(c.text, name), 0) << c.text;
        ASSERT_EQ(name.size(), c.name.size()) << c.text;
        for (size_t i = 0; i < name.size(); ++i) {
            EXPECT_EQ(name[i].type, c.name[i].type) << c.text;
            EXPECT_EQ(name[i].value, c.name[i].value) << c.text;
        }
    }
}

TEST(DottedNameTest, RefusesEmptyComponentsAndDanglingEscapes) {
    // "a\\" is a letter and one backslash with nothing after it to escape. "CN=" has a type but an
    // empty value, which is refused too.
    for (const char* text : {"", ".", "a.", ".a", "a..b", "a\\", "CN=", "CN=.x"}) {
        TDottedName name;
        EXPECT_EQ(ParseDottedName(text, name), kErrBadName) << text;
    }
}

TEST(DottedNameTest, FormatsBothFormsAndRoundTrips) {
    TDottedName name{{"CN", "a.b+c\\d=e"}, {"OU", "Sales"}, {"O", "Acme"}};
    EXPECT_EQ(FormatDottedName(name, false), "CN=a\\.b\\+c\\\\d\\=e.OU=Sales.O=Acme");
    EXPECT_EQ(FormatDottedName(name, true), "a\\.b\\+c\\\\d\\=e.Sales.Acme");
    // No components means the root when formatting, yet empty text is refused when parsing.
    EXPECT_EQ(FormatDottedName({}, true), "[Root]");
    // Typeless text loses the types for good, but escaping keeps the dot and equals sign inside
    // the value.
    for (bool typeless : {false, true}) {
        TDottedName back;
        ASSERT_EQ(ParseDottedName(FormatDottedName(name, typeless), back), 0);
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[0].value, "a.b+c\\d=e");
        EXPECT_EQ(back[0].type, typeless ? "" : "CN");
    }
}

}  // namespace
