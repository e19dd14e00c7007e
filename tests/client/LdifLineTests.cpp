// LDIF lines written without libldap where it would write them plainly: held to what libldap
// itself writes for every byte in every place of a value, and for the types it always encodes.

#include <gtest/gtest.h>
#include <lber.h>

#include <cstdio>
#include <string>

// ldif.h uses FILE without including its header.
#include <ldif.h>

#include "ldif/LdapDn.h"

namespace {

std::string ByLibldap(const std::string& type, const std::string& value) {
    char* line = ldif_put_wrap(LDIF_PUT_VALUE, type.c_str(), value.data(), value.size(),
                               LDIF_LINE_WIDTH_MAX);
    std::string text = line != nullptr ? line : "";
    ber_memfree(line);
    return text;
}

TEST(LdifLine, WritesWhatLibldapWritesForEveryByteAnywhere) {
    for (const char* type : {"cn", "description", "userPassword", "USERPASSWORD", "2.5.4.35",
                             "cn;binary", "cn;lang-en", "userPassword;x"}) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string c(1, static_cast<char>(byte));
            for (const std::string& value : {c, c + "ab", "a" + c + "b", "ab" + c}) {
                SCOPED_TRACE(std::string(type) + " byte " + std::to_string(byte) + " in \"" +
                             value + "\"");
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

}  // namespace
