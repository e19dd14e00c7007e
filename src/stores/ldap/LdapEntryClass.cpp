/*
 * Works out the structural class of LDAP entries, both from search messages and from stored
 * records. ReadLdapSchema fills a schema with the server's class descriptions; LdapEntryClass and
 * NameRecordClass consult the connection's schema only when structuralObjectClass is absent.
 * ValuesOf reads attributes out of a message, and ReadBase runs the single-entry searches that the
 * schema needs.
 */
#include "LdapEntryClass.h"

#include <string>
#include <string_view>

#include "AsciiCase.h"
#include "LdapFree.h"
#include "TLdapConnection.h"

namespace {

void ValuesOf(LDAP* ld, LDAPMessage* entry, const char* attribute,
              std::vector<std::string>& values) {
    berval** found = ldap_get_values_len(ld, entry, attribute);
    for (int i = 0; found != nullptr && found[i] != nullptr; ++i) {
        // Copied by length, as a value may hold zero bytes.
        values.emplace_back(found[i]->bv_val, found[i]->bv_len);
    }
    ldap_value_free_len(found);
}

// The values of `attribute` of the entry at `dn`, searched with `filter`: false for none.
bool ReadBase(LDAP* ld, const std::string& dn, const char* filter, const char* attribute,
              std::vector<std::string>& values) {
    std::string name = attribute;
    // The library takes non-const strings, hence the local copies of the name and the filter.
    char* attributes[] = {name.data(), nullptr};
    std::string filterText = filter;
    timeval timeout = TLdapConnection::OperationTimeout();
    TMessage answer;
    if (ldap_search_ext_s(ld, dn.c_str(), LDAP_SCOPE_BASE, filterText.data(), attributes, 0,
                          nullptr, nullptr, &timeout, 1, &answer.message) != LDAP_SUCCESS) {
        return false;
    }
    LDAPMessage* entry = ldap_first_entry(ld, answer.message);
    if (entry != nullptr) {
        ValuesOf(ld, entry, attribute, values);
    }
    return !values.empty();
}

}  // namespace

std::string LdapEntryClass(TLdapConnection& connection, LDAP* ld, LDAPMessage* entry) {
    std::vector<std::string> named;
    ValuesOf(ld, entry, "structuralObjectClass", named);
    if (!named.empty()) {
        return named.front();
    }
    std::vector<std::string> classes;
    ValuesOf(ld, entry, "objectClass", classes);
    std::string structural;
    if (!classes.empty()) {
        structural = connection.Schema().StructuralClass(classes);
    }
    // Without a class from the schema the last value stands in, so top, person, custom gives
    // custom; an entry with no objectClass values gives an empty string.
    return structural.empty() && !classes.empty() ? classes.back() : structural;
}

void NameRecordClass(TLdapConnection& connection, std::string& record) {
    std::vector<std::string> classes;
    size_t start = 0;
    while (start < record.size()) {
        size_t end = record.find('\n', start);
        end = end == std::string::npos ? record.size() : end;
        std::string_view line(record.data() + start, end - start);
        size_t colon = line.find(':');
        std::string type = LowerAscii(std::string(line.substr(0, colon)));
        if (type == "structuralobjectclass") {
            // The record already names its structural class and is left untouched, wherever that
            // line stands.
            return;
        }
        // A value in base64 ("objectClass::") is no class name the schema holds.
        if (colon != std::string_view::npos && type == "objectclass" &&
            line.substr(colon).starts_with(": ")) {
            // In "objectClass: person" the colon is at 11, so the value starts at 13.
            classes.emplace_back(line.substr(colon + 2));
        }
        start = end + 1;
    }
    // With fewer than two classes there is nothing to choose between, so the schema is not asked.
    if (classes.size() < 2) {
        return;
    }
    std::string structural = connection.Schema().StructuralClass(classes);
    if (!structural.empty()) {
        if (!record.empty() && record.back() != '\n') {
            record += '\n';
        }
        record += "structuralObjectClass: " + structural + "\n";
    }
}

void ReadLdapSchema(LDAP* ld, TLdapSchema& schema) {
    std::vector<std::string> subschema;
    // The empty DN with base scope reads the root DSE; subschemaSubentry is an operational
    // attribute, so it has to be asked for by name.
    if (!ReadBase(ld, "", "(objectClass=*)", "subschemaSubentry", subschema)) {
        return;
    }
    std::vector<std::string> descriptions;
    ReadBase(ld, subschema.front(), "(objectClass=subschema)", "objectClasses", descriptions);
    for (const std::string& description : descriptions) {
        schema.AddClass(description);
    }
}
