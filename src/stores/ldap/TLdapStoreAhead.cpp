// The LDAP store's listings for a deletion's walk: each container's listing asked for before
// the walk gets there, on the connection that carries the removals, and the entries' records
// taken from the listings only where an undo file keeps them.

#include <algorithm>

#include "TLdapStore.h"
#include "ldif/LdapDn.h"

void TLdapStore::UseListingsFor(const TListingUse& next) {
    KeepSession();
    if (!next.deletionWalk) {
        noSubentriesBelow.reset();
    }
    if (use.deletionWalk && !next.deletionWalk) {
        // Browsing lists afresh: nothing asked ahead of a walk is kept for it.
        if (LDAP* ld = AheadHandle()) {
            session->ahead.DropAll(ld);
        }
        for (auto& [key, listing] : session->listings) {
            listing->walked = false;
        }
    }
    use = next;
}

bool TLdapStore::ListingEntries() {
    if (!use.keepEntries) {
        return false;
    }
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    return ld != nullptr && KnowControls(ld) == 0 && Support().preRead;
}

LDAP* TLdapStore::AheadHandle() {
    if (session->ahead.Count() == 0) {
        return nullptr;
    }
    // The connection they were asked on is still there: handing it out connects nothing.
    TNWCode code = 0;
    std::string reason;
    return connection.Handle(code, reason);
}

TNWCode TLdapStore::ListForWalk(TLdapListing& listing, const TDottedName& name,
                                TNWCode& limitCode) {
    bool whole = false;
    if (LDAP* ld = AheadHandle()) {
        if (TNWCode code = session->ahead.Take(connection, ld, DnKey(name), ListingEntries(),
                                               listing, whole)) {
            return code;
        }
    }
    if (TNWCode code =
            whole ? CompleteListing(listing, name, limitCode) : Fetch(listing, name, limitCode)) {
        return code;
    }
    listing.walked = true;
    ListAhead(name, listing);
    return 0;
}

void TLdapStore::ListAhead(const TDottedName& name, TLdapListing& listing) {
    uint32_t window = connection.Config().window;
    size_t most = window > 1 ? std::min<size_t>(window, TLdapListingsAhead::kMostAhead) : 0;
    if (most == 0) {
        return;
    }
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    if (ld == nullptr) {
        return;
    }
    // Those asked before come sooner in the walk than any asked now.
    session->ahead.AskAgain(ld);
    bool entries = ListingEntries();
    TDottedName at = name;
    TLdapListing* level = &listing;
    for (;;) {
        TDottedName child = at;
        child.insert(child.begin(), TRdn{});
        std::vector<TLdapChild>& children = level->Children();
        for (; level->aheadFrom < children.size() && session->ahead.Count() < most &&
               session->ahead.Room(TLdapListingsAhead::kMostEntries);
             ++level->aheadFrom) {
            const TLdapChild& one = children[level->aheadFrom];
            if (!one.container || one.removed) {
                continue;
            }
            child.front() = one.rdn;
            if (!session->ahead.Ask(connection, ld, DnKey(child), Dn(child), entries,
                                    Support().manageDsaIT)) {
                return;
            }
        }
        if (session->ahead.Count() >= most ||
            !session->ahead.Room(TLdapListingsAhead::kMostEntries) || at.size() < 2) {
            return;
        }
        // The walk goes on with the containers after this one in its parent's listing, when it
        // listed the parent; those before it were listed already.
        TDottedName parent(at.begin() + 1, at.end());
        auto found = session->listings.find(DnKey(parent));
        if (found == session->listings.end() || !found->second->walked) {
            return;
        }
        level = found->second.get();
        bool several = false;
        const TLdapChild* self = level->Match(at.front(), several);
        if (self == nullptr) {
            return;
        }
        size_t after = static_cast<size_t>(self - level->Children().data()) + 1;
        level->aheadFrom = std::max(level->aheadFrom, after);
        at = std::move(parent);
    }
}

bool TLdapStore::MayHoldSubentries(const TDottedName& name) {
    if (!use.deletionWalk) {
        return true;
    }
    if (noSubentriesBelow && name.size() >= noSubentriesBelow->size() &&
        DnKey(TDottedName(name.end() - static_cast<std::ptrdiff_t>(noSubentriesBelow->size()),
                          name.end())) == DnKey(*noSubentriesBelow)) {
        return false;
    }
    if (TLdapListing::AnySubentryBelow(connection, DottedNameToDn(name))) {
        return true;
    }
    noSubentriesBelow = name;
    return false;
}
