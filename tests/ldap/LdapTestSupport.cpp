/*
 * Builds the JSON and LDIF text that LDAP tests start from, joined without escaping, so a quote in
 * a URI or bind DN would break the JSON.
 */
#include "LdapTestSupport.h"

#include <sys/stat.h>

#include <fstream>

void WriteLdapWorkstation(TWorkstationFixture& workstation, const std::string& uri,
                          const std::string& bindDN, const std::string& password,
                          const std::string& ldapExtra) {
    std::string bind;
    if (!bindDN.empty()) {
        workstation.AddFile("lab.pw", password + "\n");
        chmod((workstation.Folder() + "/lab.pw").c_str(), 0600);
        // Starts with a comma because it follows the "uri" value; `ldapExtra` must bring its own
        // comma too.
        bind = R"(, "bindDN": ")" + bindDN + R"(", "passwordFile": "lab.pw")";
    }
    workstation.WriteWorkstation(
        R"({"connections": [{"tree": "LAB_TREE", "user": "Ignored.Lab", "primary": true}],)"
        R"( "trees": {"LAB_TREE": {"ldap": {"uri": ")" +
        uri + "\"" + bind + ldapExtra + R"(}, "defaultContext": "Lab"}}})");
}

std::string LabLdif(const std::string& entries) {
    // Each record ends with a blank line, LDIF's separator, so `entries` can start directly with
    // "dn:".
    return "dn: o=Lab\nobjectClass: organization\no: Lab\n\n"
           "dn: cn=user,o=Lab\nobjectClass: inetOrgPerson\ncn: user\nsn: user\n"
           "userPassword: usersecret\n\n" +
           entries;
}

std::string Users(const std::string& dn, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += UserEntry("cn=u" + std::to_string(i) + "," + dn, "u" + std::to_string(i));
    }
    return text;
}

std::string SharedServerUri() {
    // An unreadable file gives an empty string, not a failure.
    std::ifstream in(LDAP_TEST_ROOT "/shared/uri");
    std::string uri;
    std::getline(in, uri);
    return uri;
}
