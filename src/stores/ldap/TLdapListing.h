#pragma once
// The children of one container as the server listed them, kept by position so that a walk
// that removes children while it lists finds every position where it was. The server is
// asked with one paged one-level search per listing; for a deletion that keeps an undo file,
// for every user attribute too, so that an entry kept needs no read of its own. A listing that
// a size limit cut short is searched again when its end is reached, and only children not seen
// before are added.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "NTypes.h"
#include "TDottedName.h"
#include "TLdapConnection.h"

struct TLdapChild {
    TRdn rdn;
    std::string baseClass;
    bool container = false;
    bool removed = false;
    // The fewest children the server says the entry has (numSubordinates, or 1 for
    // hasSubordinates TRUE); -1 when it does not say.
    int64_t subordinates = -1;
    // The entry as the listing found it, as the LDIF record an undo file keeps; dropped once
    // the entry is removed.
    std::string record;
    // The record holds what a read of the user attributes, the pre-read control's too, leaves
    // out (a subentry's subtreeSpecification, a referral object's ref): it is the only whole
    // record of the entry.
    bool ownRecord = false;
};

// One entry of a search answer on `connection`: its full name and what a listing shows of
// it. False for an entry whose DN cannot be named.
bool ReadLdapEntry(TLdapConnection& connection, LDAP* ld, LDAPMessage* entry, TDottedName& name,
                   TLdapChild& child);

// The attributes a listing asks for, as libldap takes them: those a listing reads (a referral
// object's ref among them), and with `entries` every user attribute; ListingOperational() names
// the operational ones alone.
char** ListingAttributes(bool entries);
char** ListingOperational();

// The subentries control (RFC 3672), under the OID servers list it by.
constexpr const char* kSubentriesControl = "1.3.6.1.4.1.4203.1.10.1";

// The server controls of a listing's search, null-ended: the page, then ManageDsaIT where the
// server offers it, so that referral objects come back as entries rather than references.
std::array<LDAPControl*, 3> ListingControls(LDAPControl* page, bool manageDsaIT);

// An RDN as lookups compare it: type and value in lower case.
std::string RdnKey(const TRdn& rdn);

class TLdapListing {
public:
    // Searches the server and adds the children not listed before, each with its record when
    // `entries`. `limitCode` gets kErrSizeLimit when the server stopped early, else 0.
    TNWCode Fetch(TLdapConnection& connection, const std::string& dn, TNWCode& limitCode,
                  bool manageDsaIT, bool entries);
    // Adds the children not listed before from one answer of a one-level search of `dn`.
    void AddEntries(TLdapConnection& connection, LDAP* ld, LDAPMessage* answer,
                    const std::string& dn, bool entries);
    // Adds the subentries (RFC 3672) below `dn`, which a plain search leaves out: one search
    // with the subentries control, for a server that offers it.
    TNWCode FetchSubentries(TLdapConnection& connection, const std::string& dn, TNWCode& limitCode);
    // Whether the server shows a subentry anywhere below `dn`, in one search; true when it
    // cannot tell.
    static bool AnySubentryBelow(TLdapConnection& connection, const std::string& dn);

    std::vector<TLdapChild>& Children() { return children; }
    bool CutShort() const { return cutShort; }

    // The one child that `rdn` (type optional) names: nullptr for none, and `several` set when
    // more than one fits.
    TLdapChild* Match(const TRdn& rdn, bool& several);
    // Whether a sibling listed here has the same value under another type.
    bool SharesValue(const TLdapChild& child) const;

    uint64_t lastUse = 0;
    // Listed for a deletion's walk, which goes through its containers in order; the children
    // before `aheadFrom` were looked at for listings to ask for ahead of the walk.
    bool walked = false;
    size_t aheadFrom = 0;

private:
    void Add(TLdapChild child);

    std::vector<TLdapChild> children;
    std::unordered_map<std::string, size_t> byRdn;
    std::unordered_multimap<std::string, size_t> byValue;
    bool cutShort = false;
};
