// The subentries of a container (RFC 3672): a one-level search shows them only with the
// subentries control, which then shows nothing else, so they take a search of their own.

#include <vector>

#include "LdapEntryLdif.h"
#include "LdapFree.h"
#include "TLdapListing.h"
#include "ldif/LdapDn.h"

namespace {

// The critical subentries control, its value the BER boolean TRUE: subentries only.
LDAPControl* SubentriesOnly() {
    static char visible[] = {0x01, 0x01, static_cast<char>(0xFF)};
    static LDAPControl control{const_cast<char*>(kSubentriesControl),
                               berval{sizeof visible, visible}, 1};
    return &control;
}

}  // namespace

TNWCode TLdapListing::FetchSubentries(TLdapConnection& connection, const std::string& dn,
                                      TNWCode& limitCode) {
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    if (ld == nullptr) {
        return code;
    }
    LDAPControl* controls[] = {SubentriesOnly(), nullptr};
    char filter[] = "(objectClass=*)";
    // What the listing asks for, and the range of entries a subentry governs, which it cannot be
    // added back without.
    std::vector<char*> attributes;
    for (char** attribute = ListingAttributes(true); *attribute != nullptr; ++attribute) {
        attributes.push_back(*attribute);
    }
    char governedRange[] = "subtreeSpecification";
    attributes.push_back(governedRange);
    attributes.push_back(nullptr);
    timeval timeout = TLdapConnection::OperationTimeout();
    TMessage answer;
    int result = ldap_search_ext_s(ld, dn.c_str(), LDAP_SCOPE_ONELEVEL, filter, attributes.data(),
                                   0, controls, nullptr, &timeout, LDAP_NO_LIMIT, &answer.message);
    if (result != LDAP_SUCCESS && result != LDAP_SIZELIMIT_EXCEEDED &&
        result != LDAP_ADMINLIMIT_EXCEEDED) {
        return connection.Failed(result);
    }
    for (LDAPMessage* entry = ldap_first_entry(ld, answer.message); entry != nullptr;
         entry = ldap_next_entry(ld, entry)) {
        TLdapChild child;
        TDottedName name;
        if (ReadLdapEntry(connection, ld, entry, name, child)) {
            child.ownRecord = true;
            std::string childDn = DottedNameToDn(TDottedName{child.rdn}) + "," + dn;
            if (!SearchEntryLdif(ld, entry, childDn, child.record, ListingOperational())) {
                child.record.clear();
            }
            Add(std::move(child));
        }
    }
    if (result != LDAP_SUCCESS) {
        cutShort = true;
        limitCode = connection.Failed(result);
    }
    return 0;
}

bool TLdapListing::AnySubentryBelow(TLdapConnection& connection, const std::string& dn) {
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    if (ld == nullptr) {
        return true;
    }
    LDAPControl* controls[] = {SubentriesOnly(), nullptr};
    char filter[] = "(objectClass=*)";
    char noAttributes[] = LDAP_NO_ATTRS;
    char* attributes[] = {noAttributes, nullptr};
    timeval timeout = TLdapConnection::OperationTimeout();
    TMessage answer;
    int result = ldap_search_ext_s(ld, dn.c_str(), LDAP_SCOPE_SUBTREE, filter, attributes, 1,
                                   controls, nullptr, &timeout, 1, &answer.message);
    // Only a search that ended well and found none says there is none.
    return result != LDAP_SUCCESS || ldap_count_entries(ld, answer.message) != 0;
}
