/*
 * Turns the entries of a one-level search into children kept in a vector, and finds them again by
 * name. Fetch asks page by page and gives each answer to AddEntries, which has ReadLdapEntry fill
 * a child and passes it to Add. Add files the child's position under two indexes, by typed RDN and
 * by value, which Match and SharesValue search. Those positions must not shift, so a child that is
 * gone is marked `removed` and stays in place.
 */
#include "TLdapListing.h"

#include <algorithm>

#include "DirectoryClasses.h"
#include "LdapControlDelete.h"
#include "LdapEntryClass.h"
#include "LdapEntryLdif.h"
#include "LdapFree.h"
#include "ldif/LdapDn.h"

namespace {

std::string FirstValue(LDAP* ld, LDAPMessage* entry, const char* attribute) {
    berval** values = ldap_get_values_len(ld, entry, attribute);
    std::string value;
    if (values != nullptr && values[0] != nullptr) {
        value.assign(values[0]->bv_val, values[0]->bv_len);
    }
    ldap_value_free_len(values);
    return value;
}

}  // namespace

namespace {

char structural[] = "structuralObjectClass";
char subordinates[] = "hasSubordinates";
char subordinateCount[] = "numSubordinates";
char referral[] = "ref";

}  // namespace

char** ListingAttributes(bool entries) {
    static char everyUserAttribute[] = "*";
    static char classes[] = "objectClass";
    // Static, so that the returned pointer outlives the call; callers must not free it. The
    // operational attributes are named as well, since "*" stands for user attributes alone.
    static char* withEntries[] = {everyUserAttribute, referral,         structural,
                                  subordinates,       subordinateCount, nullptr};
    static char* alone[] = {classes, referral, structural, subordinates, subordinateCount, nullptr};
    return entries ? withEntries : alone;
}

char** ListingOperational() {
    static char* attributes[] = {structural, subordinates, subordinateCount, nullptr};
    return attributes;
}

std::array<LDAPControl*, 3> ListingControls(LDAPControl* page, bool manageDsaIT) {
    return {page, manageDsaIT ? ManageDsaItControl() : nullptr, nullptr};
}

bool ReadLdapEntry(TLdapConnection& connection, LDAP* ld, LDAPMessage* entry, TDottedName& name,
                   TLdapChild& child) {
    char* dn = ldap_get_dn(ld, entry);
    if (dn == nullptr) {
        return false;
    }
    std::string problem;
    name = DnToDottedName(dn, problem);
    ldap_memfree(dn);
    // An empty name has no first RDN, so it must be turned away before front() below.
    if (!problem.empty() || name.empty()) {
        return false;
    }
    child.rdn = name.front();
    child.baseClass = LdapEntryClass(connection, ld, entry);
    child.ownRecord = !FirstValue(ld, entry, "ref").empty();
    std::string has = FirstValue(ld, entry, "hasSubordinates");
    bool hasChildren = LowerAscii(has) == "true";
    child.container = IsContainerClass(child.baseClass) || hasChildren;
    // The count below can only raise this: hasSubordinates TRUE with a count of 0 stays 1, while
    // no hasSubordinates and a count of 12 goes from -1 to 12.
    child.subordinates = has.empty() ? -1 : hasChildren ? 1 : 0;
    // A count that is no number is no count.
    std::string count = FirstValue(ld, entry, "numSubordinates");
    // At most 18 digits get through, which fit an int64_t, so stoll cannot throw on what the
    // server sent.
    if (!count.empty() && count.size() < 19 &&
        count.find_first_not_of("0123456789") == std::string::npos) {
        child.subordinates = std::max<int64_t>(child.subordinates, std::stoll(count));
    }
    return true;
}

std::string RdnKey(const TRdn& rdn) {
    return RdnTypedKey(rdn);
}

// An RDN without a type is compared with every child that has its value. With cn=smith and
// ou=smith listed, a plain smith sets `several` and gives nullptr; once one is marked removed, it
// gives the other. The pointer goes into `children`, so it must not be kept across an Add.
TLdapChild* TLdapListing::Match(const TRdn& rdn, bool& several) {
    several = false;
    if (!rdn.type.empty()) {
        auto found = byRdn.find(RdnKey(rdn));
        return found == byRdn.end() || children[found->second].removed ? nullptr
                                                                       : &children[found->second];
    }
    TLdapChild* match = nullptr;
    auto [first, last] = byValue.equal_range(RdnValueKey(rdn));
    for (auto it = first; it != last; ++it) {
        if (!children[it->second].removed && RdnFits(rdn, children[it->second].rdn)) {
            several = several || match != nullptr;
            match = &children[it->second];
        }
    }
    return several ? nullptr : match;
}

// The child's own index entry counts as one, so a shared value needs two. Siblings marked removed
// are still indexed and count too.
bool TLdapListing::SharesValue(const TLdapChild& child) const {
    return byValue.count(RdnValueKey(child.rdn)) > 1;
}

void TLdapListing::Add(TLdapChild child) {
    std::string key = RdnKey(child.rdn);
    // A child already listed keeps its place, flags and record, so searching the container again
    // does not bring back one marked removed.
    if (byRdn.count(key) != 0) {
        return;
    }
    // The size before push_back is the position the child is about to get. `child` is moved last,
    // as its RDN is still needed for the second key.
    byRdn.emplace(std::move(key), children.size());
    byValue.emplace(RdnValueKey(child.rdn), children.size());
    children.push_back(std::move(child));
}

void TLdapListing::AddEntries(TLdapConnection& connection, LDAP* ld, LDAPMessage* answer,
                              const std::string& dn, bool entries) {
    for (LDAPMessage* entry = ldap_first_entry(ld, answer); entry != nullptr;
         entry = ldap_next_entry(ld, entry)) {
        TLdapChild child;
        TDottedName name;
        if (ReadLdapEntry(connection, ld, entry, name, child)) {
            // A record that cannot be made is read again when it is wanted.
            std::string childDn = DottedNameToDn(TDottedName{child.rdn}) + "," + dn;
            if (entries &&
                !SearchEntryLdif(ld, entry, childDn, child.record, ListingOperational())) {
                child.record.clear();
            }
            Add(std::move(child));
        }
    }
}

// Returns 0 also when a limit cut the search short: the entries that came are kept, and
// `limitCode` tells. After any other failure the children from earlier pages stay.
TNWCode TLdapListing::Fetch(TLdapConnection& connection, const std::string& dn, TNWCode& limitCode,
                            bool manageDsaIT, bool entries) {
    limitCode = 0;
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    if (ld == nullptr) {
        return code;
    }
    char filter[] = "(objectClass=*)";
    berval cookie{0, nullptr};
    std::string cookieBytes;
    do {
        LDAPControl* page = nullptr;
        // The first request carries no cookie, which starts a new paged search. The control is
        // critical (the 1), so a server without paging refuses rather than ignores it.
        int result =
            ldap_create_page_control(ld, static_cast<ber_int_t>(connection.Config().pageSize),
                                     cookieBytes.empty() ? nullptr : &cookie, 1, &page);
        if (result != LDAP_SUCCESS) {
            return connection.Failed(result);
        }
        std::array<LDAPControl*, 3> controls = ListingControls(page, manageDsaIT);
        timeval timeout = TLdapConnection::OperationTimeout();
        TMessage answer;
        result = ldap_search_ext_s(ld, dn.c_str(), LDAP_SCOPE_ONELEVEL, filter,
                                   ListingAttributes(entries), 0, controls.data(), nullptr,
                                   &timeout, LDAP_NO_LIMIT, &answer.message);
        ldap_control_free(page);
        if (result != LDAP_SUCCESS && result != LDAP_SIZELIMIT_EXCEEDED &&
            result != LDAP_ADMINLIMIT_EXCEEDED) {
            return connection.Failed(result);
        }
        // Added before the limit is looked at, since an answer that a limit stopped still carries
        // the entries found until then.
        AddEntries(connection, ld, answer.message, dn, entries);
        cutShort = result != LDAP_SUCCESS;
        if (cutShort) {
            limitCode = connection.Failed(result);
            return 0;
        }
        TControls returned;
        int error = LDAP_SUCCESS;
        if (ldap_parse_result(ld, answer.message, &error, nullptr, nullptr, nullptr,
                              &returned.controls, 0) != LDAP_SUCCESS) {
            return kErrStoreFailure;
        }
        LDAPControl* response =
            ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, returned.controls, nullptr);
        cookieBytes.clear();
        if (response != nullptr) {
            ber_int_t estimate = 0;
            berval next{0, nullptr};
            if (ldap_parse_pageresponse_control(ld, response, &estimate, &next) != LDAP_SUCCESS) {
                return kErrStoreFailure;
            }
            cookieBytes.assign(next.bv_val != nullptr ? next.bv_val : "", next.bv_len);
            ber_memfree(next.bv_val);
        }
        // `cookie` only points into cookieBytes, so it is set anew after each change to that
        // string. An empty one means the last page.
        cookie = berval{cookieBytes.size(), cookieBytes.data()};
    } while (!cookieBytes.empty());
    return 0;
}
