// The LDAP store's removals refused for something other than the entry itself: a read-only
// copy that refers every change to another server, and a container that still holds what
// the bound user is never shown. Also what the server offers for such entries: ManageDsaIT,
// so that referral objects are entries, and the subentries control.

#include <algorithm>
#include <cstdio>

#include "LdapControlDelete.h"
#include "LdapResults.h"
#include "TLdapStore.h"
#include "ldif/LdapDn.h"

namespace {

constexpr size_t kLongestAddress = 200;

// An address as the one line shows it: a server's own words are never trusted, so it is cut
// to a bound, and each byte that is not printable ASCII is written as \xHH.
std::string Shown(const std::string& address) {
    std::string shown;
    for (unsigned char c : address.substr(0, kLongestAddress)) {
        if (c > 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown += escape;
        }
    }
    return address.size() > kLongestAddress ? shown + "..." : shown;
}

// The server a referral sends changes to: its URL without the entry's name. Only shown; the
// store never connects there, as only the workstation file names servers to trust.
std::string ReferredServer(const std::string& url) {
    size_t scheme = url.find("://");
    size_t path = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
    std::string server = url.substr(0, path);
    return server.empty() ? "a server it does not name" : Shown(server);
}

}  // namespace

TNWCode TLdapStore::KnowControls(LDAP* ld) {
    if (Support().controlsKnown) {
        return 0;
    }
    char supported[] = "supportedControl";
    std::vector<std::string> controls;
    int result = ReadRootDse(ld, supported, controls);
    if (LdapConnectionLost(result)) {
        return connection.Failed(result);
    }
    // A root DSE that cannot be read offers nothing.
    auto offers = [&](const char* oid) {
        return result == LDAP_SUCCESS &&
               std::find(controls.begin(), controls.end(), oid) != controls.end();
    };
    Support().controlsKnown = true;
    Support().preRead = offers(LDAP_CONTROL_PRE_READ);
    Support().manageDsaIT = offers(LDAP_CONTROL_MANAGEDSAIT);
    Support().subentries = offers(kSubentriesControl);
    return 0;
}

std::array<LDAPControl*, 2> TLdapStore::Manage() {
    bool offered = Support().controlsKnown && Support().manageDsaIT;
    return {offered ? ManageDsaItControl() : nullptr, nullptr};
}

std::array<LDAPControl*, 3> TLdapStore::RemovalControls(LDAPControl* extra) {
    LDAPControl* manage = Manage()[0];
    return manage != nullptr ? std::array<LDAPControl*, 3>{manage, extra, nullptr}
                             : std::array<LDAPControl*, 3>{extra, nullptr, nullptr};
}

int TLdapStore::DeleteEntryWith(LDAP* ld, const TDottedName& name, LDAPControl* extra,
                                TControls& returned, std::string& referral) {
    std::array<LDAPControl*, 3> controls = RemovalControls(extra);
    return DeleteWithControls(ld, DottedNameToDn(name), controls.data(), returned, referral);
}

TNWCode TLdapStore::RemovalFailed(const TDottedName& name, int result,
                                  const std::string& referral) {
    TNWCode code = connection.Failed(result);
    if (result == LDAP_REFERRAL) {
        connection.SetDiagnostic(Shown(connection.Config().uri) +
                                 " is a read-only copy; changes go to " + ReferredServer(referral));
        return kErrReadOnlyCopy;
    }
    return result == LDAP_NOT_ALLOWED_ON_NONLEAF && ListedWhole(name) ? kErrNotEmptyUnlisted : code;
}

bool TLdapStore::ListedWhole(const TDottedName& name) {
    TLdapListing* listing = session->Cached(DnKey(name));
    if (listing == nullptr || listing->CutShort()) {
        return false;
    }
    const std::vector<TLdapChild>& children = listing->Children();
    return std::all_of(children.begin(), children.end(),
                       [](const TLdapChild& child) { return child.removed; });
}

void TLdapStore::NoteUnlisted(TLdapListing& listing, const std::string& key, int64_t claimed) {
    if (claimed <= 0 || listing.CutShort()) {
        unlisted.erase(key);
        return;
    }
    const std::vector<TLdapChild>& children = listing.Children();
    auto listed = std::count_if(children.begin(), children.end(),
                                [](const TLdapChild& child) { return !child.removed; });
    if (listed < claimed) {
        unlisted.insert(key);
    } else {
        unlisted.erase(key);
    }
}
