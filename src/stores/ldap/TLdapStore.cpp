/*
 * Maps dotted names to entries of a directory server and lists what lies below them. Open comes
 * first: it fills the user and the suffixes, which mark where the tree stops being implied and
 * starts being read. Names hold the leaf at index 0, so Resolve works from the back, through
 * VirtualChildren above a suffix and ResolveBelow under it. Listings kept in the session serve
 * both lookups and ListChildren; Fetch fills them, and CompleteListing records container flags and
 * child counts that outlast them. Forget and Added bring this shared state up to date after a
 * change.
 */
#include "TLdapStore.h"

#include "ClientReport.h"
#include "DirectoryClasses.h"
#include "LdapFree.h"
#include "ldif/LdapDn.h"

// The session exists from the start because the methods use it without a null test. In the
// initialisers `defaultContext` inside the parentheses is the parameter, not the member.
TLdapStore::TLdapStore(TLdapConfig config, TDottedName defaultContext)
    : connection(std::move(config)),
      defaultContext(std::move(defaultContext)),
      session(std::make_unique<TLdapSession>()) {}

TNWCode TLdapStore::Open() {
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    if (ld != nullptr) {
        code = ReadUser(ld, reason);
    }
    if (code == 0) {
        code = ReadSuffixes(ld, reason);
    }
    if (code != 0) {
        ClientReport(reason);
    }
    return code;
}

// Uses the LDAP "Who am I?" operation. An empty identity is an anonymous bind: it is no failure
// here, but hasUser becomes false and CurrentUser then reports no such entry.
TNWCode TLdapStore::ReadUser(LDAP* ld, std::string& reason) {
    berval* identity = nullptr;
    int result = ldap_whoami_s(ld, &identity, nullptr, nullptr);
    if (result != LDAP_SUCCESS) {
        TNWCode code = connection.Failed(result);
        reason = connection.Config().uri + ": the server does not say who the user is (" +
                 ldap_err2string(result) + ")";
        return code;
    }
    std::string text = identity != nullptr ? std::string(identity->bv_val, identity->bv_len) : "";
    ber_bvfree(identity);
    hasUser = !text.empty();
    user.clear();
    std::string problem;
    if (text.rfind("dn:", 0) == 0) {
        user = DnToDottedName(text.substr(3), problem);
        // Some servers answer with the DN in lower case: the bind DN it names is written as
        // the workstation writes it.
        std::string bindProblem;
        TDottedName bound = DnToDottedName(connection.Config().bindDN, bindProblem);
        // The bind DN replaces the answer only when both convert and have the same lower-case key,
        // so a server that maps the bind to another entry keeps its own answer.
        if (problem.empty() && bindProblem.empty() && !user.empty() &&
            DnKey(bound) == DnKey(user)) {
            user = std::move(bound);
        }
    }
    // An identity that is not a DN, or does not convert, is kept whole as the value of one
    // component without a type: `u:jdoe` becomes a name of one component, `u:jdoe`.
    if (hasUser && (user.empty() || !problem.empty())) {
        user = TDottedName{TRdn{"", text}};
    }
    return 0;
}

// A configured base takes the place of the server's naming contexts and has to be readable, or its
// error is returned. A naming context that does not convert or cannot be read is left out instead,
// so the result can be 0 with no suffixes at all.
TNWCode TLdapStore::ReadSuffixes(LDAP* ld, std::string& reason) {
    std::vector<std::string> dns;
    const std::string& uri = connection.Config().uri;
    if (!connection.Config().base.empty()) {
        dns.push_back(connection.Config().base);
    } else {
        char contexts[] = "namingContexts";
        if (int result = ReadRootDse(ld, contexts, dns); result != LDAP_SUCCESS) {
            TNWCode code = connection.Failed(result);
            reason = uri + ": the server's naming contexts cannot be read (" +
                     ldap_err2string(result) + ")";
            return code;
        }
    }
    suffixes.clear();
    for (const std::string& dn : dns) {
        std::string problem;
        TDottedName name = DnToDottedName(dn, problem);
        TResolved entry;
        TNWCode code = problem.empty() && !name.empty() ? ReadEntry(name, entry) : kErrBadName;
        if (code == 0) {
            // The name is kept as ReadEntry gives it back from the server's entry, not as the
            // configuration spells it.
            suffixes.push_back(TSuffix{entry.name, entry.baseClass});
        } else if (!connection.Config().base.empty()) {
            reason = uri + ": the base \"" + dn + "\" is not an entry the server shows";
            return code;
        }
    }
    return 0;
}

// The empty DN with base scope addresses the root DSE. The attribute is asked for by name because
// servers need not return operational attributes otherwise. When it is absent, `values` stays as
// it was and the result is still LDAP_SUCCESS.
int TLdapStore::ReadRootDse(LDAP* ld, char* attribute, std::vector<std::string>& values) {
    char* attributes[] = {attribute, nullptr};
    char filter[] = "(objectClass=*)";
    timeval timeout = TLdapConnection::OperationTimeout();
    TMessage answer;
    int result = ldap_search_ext_s(ld, "", LDAP_SCOPE_BASE, filter, attributes, 0, nullptr, nullptr,
                                   &timeout, 1, &answer.message);
    if (result != LDAP_SUCCESS) {
        return result;
    }
    LDAPMessage* entry = ldap_first_entry(ld, answer.message);
    berval** found = entry != nullptr ? ldap_get_values_len(ld, entry, attribute) : nullptr;
    for (int i = 0; found != nullptr && found[i] != nullptr; ++i) {
        values.emplace_back(found[i]->bv_val, found[i]->bv_len);
    }
    ldap_value_free_len(found);
    return LDAP_SUCCESS;
}

// Derives the containers above the suffixes from the suffix names alone, without asking the
// server. With the suffix dc=example,dc=com, the root (depth 0) gets the child dc=com with an
// implied class; the node dc=com (depth 1) gets dc=example, which completes the suffix (2 == 1 +
// 1) and so takes the class read from the server.
std::vector<TLdapChild> TLdapStore::VirtualChildren(const TDottedName& node) const {
    std::vector<TLdapChild> children;
    for (const TSuffix& suffix : suffixes) {
        size_t depth = node.size();
        if (suffix.name.size() <= depth) {
            continue;
        }
        bool below = true;
        for (size_t i = 0; i < depth && below; ++i) {
            below = RdnKey(suffix.name[suffix.name.size() - depth + i]) == RdnKey(node[i]);
        }
        const TRdn& rdn = suffix.name[suffix.name.size() - depth - 1];
        // Suffixes that share an upper component, such as dc=a,dc=com and dc=b,dc=com, give one
        // child dc=com and not two; Resolve would otherwise take the second for an ambiguity.
        bool known = false;
        for (const TLdapChild& child : children) {
            known = known || RdnKey(child.rdn) == RdnKey(rdn);
        }
        if (below && !known) {
            bool whole = suffix.name.size() == depth + 1;
            children.push_back(TLdapChild{rdn,
                                          whole ? suffix.baseClass : ImplicitClass(rdn.type),
                                          true,
                                          false,
                                          -1,
                                          {},
                                          false});
        }
    }
    return children;
}

// `name` needs at least one component, as the rest of it is taken for the parent. The pointer
// lives only as long as the parent's listing.
TLdapChild* TLdapStore::Listed(const TDottedName& name) {
    TLdapListing* listing = session->Cached(DnKey(TDottedName(name.begin() + 1, name.end())));
    bool several = false;
    return listing != nullptr ? listing->Match(name.front(), several) : nullptr;
}

bool TLdapStore::OwnRecord(const TDottedName& name) {
    TLdapChild* child = Listed(name);
    return child != nullptr && child->ownRecord;
}

bool TLdapStore::EverContainer(const TDottedName& name) const {
    return containers.count(DnKey(name)) != 0;
}

TNWCode TLdapStore::Fetch(TLdapListing& listing, const TDottedName& name, TNWCode& limitCode) {
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    // The controls have to be known before Support() is read for the search below, or ManageDsaIT
    // would be left out on a fresh connection.
    if (ld == nullptr || (code = KnowControls(ld)) != 0) {
        return code;
    }
    if ((code = listing.Fetch(connection, DottedNameToDn(name), limitCode, Support().manageDsaIT,
                              ListingEntries())) != 0) {
        return code;
    }
    return CompleteListing(listing, name, limitCode);
}

TNWCode TLdapStore::CompleteListing(TLdapListing& listing, const TDottedName& name,
                                    TNWCode& limitCode) {
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    if (ld == nullptr || (code = KnowControls(ld)) != 0) {
        return code;
    }
    std::string key = DnKey(name);
    auto claim = claims.find(key);
    // -1 stands for a count the server has not given. Only a known 0 spares the subentry search;
    // an unknown count does not.
    int64_t claimed = claim != claims.end() ? claim->second : -1;
    // Subentries take a search of their own, spared where the server says nothing is below.
    if (Support().subentries && claimed != 0 && MayHoldSubentries(name) &&
        (code = listing.FetchSubentries(connection, DottedNameToDn(name), limitCode)) != 0) {
        return code;
    }
    TDottedName childName = name;
    // A placeholder in front, overwritten for each child, saves building the parent's part of the
    // name anew every time.
    childName.insert(childName.begin(), TRdn{});
    for (TLdapChild& child : listing.Children()) {
        childName.front() = child.rdn;
        if (child.container) {
            std::string childKey = DnKey(childName);
            if (child.subordinates >= 0) {
                claims[childKey] = child.subordinates;
            }
            // The key is moved away here, so the claim above has to be stored first.
            containers.insert(std::move(childKey));
        } else if (!child.removed && EverContainer(childName)) {
            // An entry once seen holding others stays a container even if this listing no longer
            // says so, which keeps it open to being listed.
            child.container = true;
        }
    }
    NoteUnlisted(listing, key, claimed);
    return 0;
}

// Reads one entry by name and takes its name from the answer, so `resolved.name` has the server's
// spelling. What it learns of containers and child counts goes into the same sets that listings
// fill.
TNWCode TLdapStore::ReadEntry(const TDottedName& name, TResolved& resolved) {
    TNWCode code = 0;
    std::string reason;
    LDAP* ld = connection.Handle(code, reason);
    if (ld == nullptr) {
        return code;
    }
    char filter[] = "(objectClass=*)";
    timeval timeout = TLdapConnection::OperationTimeout();
    TMessage answer;
    std::array<LDAPControl*, 2> manage = Manage();
    int result = ldap_search_ext_s(ld, DottedNameToDn(name).c_str(), LDAP_SCOPE_BASE, filter,
                                   ListingAttributes(false), 0, manage.data(), nullptr, &timeout, 1,
                                   &answer.message);
    if (result != LDAP_SUCCESS) {
        return connection.Failed(result);
    }
    LDAPMessage* entry = ldap_first_entry(ld, answer.message);
    TLdapChild child;
    if (entry == nullptr || !ReadLdapEntry(connection, ld, entry, resolved.name, child)) {
        return kErrNoSuchEntry;
    }
    resolved.real = true;
    resolved.baseClass = child.baseClass;
    resolved.container = child.container || EverContainer(resolved.name);
    if (child.container) {
        containers.insert(DnKey(resolved.name));
        if (child.subordinates >= 0) {
            claims[DnKey(resolved.name)] = child.subordinates;
        }
    }
    return 0;
}

// Goes from the root end towards the leaf. An empty name resolves to the root, with `real` false
// and `container` true. A name that ends exactly at a suffix is `real` without a new read, and its
// baseClass stays empty.
TNWCode TLdapStore::Resolve(const TDottedName& name, TResolved& resolved) {
    resolved = TResolved{};
    connection.ClearDiagnostic();
    // After the server went away, no listing is trusted: a walk that goes on asks the server
    // for its next batch, and ends there while the server is still gone.
    KeepSession();
    size_t count = name.size();
    for (size_t known = 0; known < count; ++known) {
        if (resolved.real) {
            return ResolveBelow(name, known, resolved);
        }
        const TRdn& given = name[count - 1 - known];
        const TLdapChild* match = nullptr;
        std::vector<TLdapChild> children = VirtualChildren(resolved.name);
        for (const TLdapChild& child : children) {
            if (RdnFits(given, child.rdn)) {
                // Two children that fit the same given component make the name ambiguous, which is
                // answered like a missing one.
                if (match != nullptr) {
                    return kErrNoSuchEntry;
                }
                match = &child;
            }
        }
        if (match == nullptr) {
            return kErrNoSuchEntry;
        }
        // `match` points into `children`, which ends with this turn of the loop, so its component
        // is copied now.
        resolved.name.insert(resolved.name.begin(), match->rdn);
        for (const TSuffix& suffix : suffixes) {
            resolved.real = resolved.real || DnKey(suffix.name) == DnKey(resolved.name);
        }
    }
    return 0;
}

// Below a suffix: each component is looked up in its parent's listing, listed when a
// component without a type is not in it; a component with a type that no listing holds is
// read from the server with the rest at the end.
TNWCode TLdapStore::ResolveBelow(const TDottedName& name, size_t known, TResolved& resolved) {
    // `at` grows by one component per turn. While `unread` is true, its front component is as the
    // caller gave it, not yet confirmed by the server.
    TDottedName at = resolved.name;
    bool container = true;
    bool unread = false;
    for (size_t i = known; i < name.size(); ++i) {
        const TRdn& given = name[name.size() - 1 - i];
        std::string key = DnKey(at);
        TLdapListing* listing = session->Cached(key);
        bool several = false;
        TLdapChild* child = listing != nullptr ? listing->Match(given, several) : nullptr;
        // A component without a type can only be matched against a listing, so a kept listing that
        // lacks it is fetched again. One with a type is enough to build a DN: two such components
        // that no listing holds cost one ReadEntry at the end and no search of their parents.
        if (child == nullptr && !several && given.type.empty()) {
            if (unread) {
                // The parent's name as the server writes it, before its children are named.
                TResolved parent;
                if (TNWCode code = ReadEntry(at, parent)) {
                    return code;
                }
                at = std::move(parent.name);
                key = DnKey(at);
                unread = false;
            }
            if (listing == nullptr) {
                listing = &session->NewListing(key);
            }
            TNWCode limitCode = 0;
            if (TNWCode code = Fetch(*listing, at, limitCode)) {
                return code;
            }
            child = listing->Match(given, several);
            // A search stopped by a limit has not shown that the name is missing, so the limit's
            // code is returned instead of kErrNoSuchEntry.
            if (child == nullptr && !several && limitCode != 0) {
                return limitCode;
            }
        }
        if (several || (child == nullptr && given.type.empty())) {
            return kErrNoSuchEntry;
        }
        if (child != nullptr) {
            at.insert(at.begin(), child->rdn);
            container = child->container;
            unread = false;
        } else {
            at.insert(at.begin(), given);
            unread = true;
        }
    }
    if (unread) {
        return ReadEntry(at, resolved);
    }
    resolved.name = std::move(at);
    resolved.real = true;
    resolved.container = container || EverContainer(resolved.name);
    return 0;
}

TNWCode TLdapStore::Find(const TDottedName& name, TDottedName& canonical, bool& container) {
    TResolved resolved;
    if (TNWCode code = Resolve(name, resolved)) {
        return code;
    }
    canonical = std::move(resolved.name);
    container = resolved.container;
    return 0;
}

// `position` is an index into the children, and `next` is the index to come back with, or
// kNoIteration at the end. Asking for something that is no container gives no children and no
// error.
TNWCode TLdapStore::ListChildren(const TDottedName& container, TIterationHandle position,
                                 const TAcceptObject& accept, TIterationHandle& next) {
    next = kNoIteration;
    TResolved resolved;
    if (TNWCode code = Resolve(container, resolved)) {
        return code;
    }
    if (!resolved.container || position < 0) {
        return 0;
    }
    auto hand = [&](const TLdapChild& child, bool sharesValue) {
        return accept(TStoreObject{child.rdn.type, child.rdn.value, child.baseClass,
                                   child.container, sharesValue, child.rdn.more});
    };
    if (!resolved.real) {
        std::vector<TLdapChild> children = VirtualChildren(resolved.name);
        for (size_t i = static_cast<size_t>(position); i < children.size(); ++i) {
            // A refused child has not been taken, so its own index is returned and the next call
            // offers it again.
            if (!hand(children[i], false)) {
                next = static_cast<TIterationHandle>(i);
                return 0;
            }
        }
        return 0;
    }
    std::string key = DnKey(resolved.name);
    // Position 0 starts a new walk and reads the listing afresh; a later position continues in the
    // kept one, and reads it again only when it is no longer there.
    TLdapListing* listing = position == 0 ? nullptr : session->Cached(key);
    TNWCode limitCode = 0;
    if (listing == nullptr) {
        listing = &session->NewListing(key);
        bool walk = position == 0 && use.deletionWalk;
        if (TNWCode code = walk ? ListForWalk(*listing, resolved.name, limitCode)
                                : Fetch(*listing, resolved.name, limitCode)) {
            return code;
        }
    }
    cutShortSeen = cutShortSeen || listing->CutShort();
    size_t handed = 0;
    for (size_t i = static_cast<size_t>(position);; ++i) {
        if (i >= listing->Children().size()) {
            if (!listing->CutShort()) {
                return 0;
            }
            // The server stopped early: what follows is what a new search finds that this
            // listing has not seen (a deletion has removed what it saw).
            size_t before = listing->Children().size();
            TNWCode code = Fetch(*listing, resolved.name, limitCode);
            if (code == 0 && listing->Children().size() == before) {
                code = limitCode;
            }
            if (code != 0) {
                // An error is held back when this call has already handed out children. If three
                // were handed over before the search failed, the call returns 0 with `next` at i;
                // the next call starts there, has handed out none, and returns the code if the
                // search fails again.
                next = handed > 0 ? static_cast<TIterationHandle>(i) : kNoIteration;
                return handed > 0 ? 0 : code;
            }
        }
        const TLdapChild& child = listing->Children()[i];
        // Removed children keep their slots, so that positions already given out still point to
        // the same entries.
        if (child.removed) {
            continue;
        }
        if (!hand(child, listing->SharesValue(child))) {
            next = static_cast<TIterationHandle>(i);
            return 0;
        }
        ++handed;
    }
}

TNWCode TLdapStore::Removable(const TDottedName& name, TResolved& resolved, LDAP*& ld) {
    if (TNWCode code = Resolve(name, resolved)) {
        return code;
    }
    // Containers above the suffixes are implied by names and are not entries that can be deleted.
    if (!resolved.real) {
        return kErrNoAccess;
    }
    TNWCode code = 0;
    std::string reason;
    ld = connection.Handle(code, reason);
    // Finding it may have met a server gone, and the handle be that of a new connection.
    KeepSession();
    return code;
}

void TLdapStore::Forget(const TDottedName& removed) {
    TDottedName parent(removed.begin() + 1, removed.end());
    if (TLdapListing* listing = session->Cached(DnKey(parent))) {
        bool several = false;
        if (TLdapChild* child = listing->Match(removed.front(), several)) {
            // Flagged and not erased: erasing would shift the later children and make a walk's
            // position skip one.
            child->removed = true;
            // Swapping with an empty string gives the record's memory back, which clear() need not
            // do.
            std::string().swap(child->record);
        }
    }
    std::string key = DnKey(removed);
    session->listings.erase(key);
    // Without this, a later entry of the same name would inherit the container flag and child
    // count of the removed one.
    containers.erase(key);
    claims.erase(key);
    unlisted.erase(key);
    if (LDAP* ld = AheadHandle()) {
        // Listings asked ahead may have been read before the removal, so those of the parent and
        // of the entry itself are dropped too.
        session->ahead.Drop(ld, DnKey(parent));
        session->ahead.Drop(ld, key);
    }
}

// The parent's listing is dropped whole instead of being extended, so the next lookup reads the
// new entry as the server stored it.
void TLdapStore::Added(const TDottedName& added) {
    std::string parent = DnKey(TDottedName(added.begin() + 1, added.end()));
    session->listings.erase(parent);
    if (LDAP* ld = AheadHandle()) {
        session->ahead.Drop(ld, parent);
    }
}

// Compares from the root end. A name shorter than the suffix sets `below` to false at once, which
// also keeps `name.size() - i` from going below zero.
bool TLdapStore::InTree(const TDottedName& name) const {
    for (const TSuffix& suffix : suffixes) {
        bool below = suffix.name.size() <= name.size();
        for (size_t i = 1; i <= suffix.name.size() && below; ++i) {
            below = RdnKey(suffix.name[suffix.name.size() - i]) == RdnKey(name[name.size() - i]);
        }
        if (below) {
            return true;
        }
    }
    return false;
}

TNWCode TLdapStore::CurrentUser(TDottedName& name) {
    if (!hasUser) {
        return kErrNoSuchEntry;
    }
    name = user;
    return 0;
}

// Resolved at each call, so the context comes back in the server's spelling; on failure `context`
// is left unchanged.
TNWCode TLdapStore::DefaultNameContext(TDottedName& context) {
    bool container = false;
    return Find(defaultContext, context, container);
}
