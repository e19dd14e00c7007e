/*
 * Writes one directory entry as an LDIF record, either from the value of a pre-read response
 * control or from a search result. Both ways start with the caller's DN, add the attributes
 * through AppendValues and succeed only if the steps worked and an objectClass value was seen. On
 * failure the output string is left empty, so a partial record does not get out.
 */
#include "LdapEntryLdif.h"

#include <lber.h>

#include <strings.h>
#include <cstdio>

#include <cstring>

// ldif.h uses FILE without including its header.
#include <ldif.h>

#include "TDottedName.h"
#include "ldif/LdifEntry.h"

namespace {

bool AppendLine(std::string& ldif, const std::string& type, const berval& value) {
    char* line = ldif_put(LDIF_PUT_VALUE, type.c_str(), value.bv_val, value.bv_len);
    if (line == nullptr) {
        return false;
    }
    ldif += line;
    ber_memfree(line);
    return true;
}

bool AppendValues(std::string& ldif, const berval& type, berval** values, bool& classes) {
    std::string description(type.bv_val != nullptr ? type.bv_val : "", type.bv_len);
    if (!IsAttributeDescription(description)) {
        return false;
    }
    // Once true this stays true over later attributes; an objectClass without values does not
    // count.
    classes = classes || (LowerAscii(description) == "objectclass" && values != nullptr &&
                          values[0] != nullptr);
    for (int i = 0; values != nullptr && values[i] != nullptr; ++i) {
        if (!AppendLine(ldif, description, *values[i])) {
            return false;
        }
    }
    return true;
}

bool StartRecord(std::string& ldif, const std::string& dn) {
    ldif.clear();
    return AppendLine(ldif, "dn", berval{dn.size(), const_cast<char*>(dn.data())});
}

// Types compare without regard to case, and a null list leaves nothing out.
bool LeftOut(const char* type, char** leftOut) {
    for (; leftOut != nullptr && *leftOut != nullptr; ++leftOut) {
        if (strcasecmp(type, *leftOut) == 0) {
            return true;
        }
    }
    return false;
}

struct TBer {
    BerElement* ber = nullptr;
    ~TBer() {
        if (ber != nullptr) {
            ber_free(ber, 1);
        }
    }
};

}  // namespace

bool PreReadEntryLdif(const berval& value, const std::string& dn, std::string& ldif) {
    bool read = StartRecord(ldif, dn);
    TBer reply;
    reply.ber = read ? ber_init(const_cast<berval*>(&value)) : nullptr;
    berval serverDn{0, nullptr};
    // SearchResultEntry: the entry's DN (ours is written instead), then its attributes.
    read = reply.ber != nullptr && ber_scanf(reply.ber, "{m" /*}*/, &serverDn) != LBER_ERROR;
    ber_len_t length = 0;
    char* end = nullptr;
    bool classes = false;
    ber_tag_t tag = read ? ber_first_element(reply.ber, &length, &end) : LBER_DEFAULT;
    for (; read && tag != LBER_DEFAULT; tag = ber_next_element(reply.ber, &length, end)) {
        berval type{0, nullptr};
        berval** values = nullptr;
        // The V format allocates the value array, which is freed below whether or not the values
        // could be written; the type again only points into the buffer.
        read = ber_scanf(reply.ber, "{mV}", &type, &values) != LBER_ERROR &&
               AppendValues(ldif, type, values, classes);
        ber_bvecfree(values);
    }
    if (!read || !classes) {
        ldif.clear();
    }
    return read && classes;
}

bool SearchEntryLdif(LDAP* ld, LDAPMessage* entry, const std::string& dn, std::string& ldif,
                     char** leftOut) {
    bool read = StartRecord(ldif, dn);
    bool classes = false;
    BerElement* position = nullptr;
    char* type = read ? ldap_first_attribute(ld, entry, &position) : nullptr;
    while (type != nullptr) {
        // Leaving out objectClass itself would make the whole record fail, as classes would then
        // stay false.
        if (!LeftOut(type, leftOut)) {
            berval** values = ldap_get_values_len(ld, entry, type);
            read = AppendValues(ldif, berval{std::strlen(type), type}, values, classes);
            ldap_value_free_len(values);
        }
        ldap_memfree(type);
        // After a failure no next type is fetched, which ends the loop; the current one is freed
        // by then.
        type = read ? ldap_next_attribute(ld, entry, position) : nullptr;
    }
    // The 0 spares the buffer, which belongs to the message being walked.
    ber_free(position, 0);
    if (!read || !classes) {
        ldif.clear();
    }
    return read && classes;
}
