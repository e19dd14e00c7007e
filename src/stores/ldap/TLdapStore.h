#pragma once
// A tree on a directory server. The part of the server the tree shows is its base, or every
// naming context of the server; entries above them are shown as containers that can be
// browsed through, not removed. Listings are kept per container (TLdapListing), so names the
// walk hands back are found without asking the server again; a deletion's walk has the
// listings of the containers it goes to next asked for ahead (TLdapListingsAhead).

#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "LdapFree.h"
#include "TDirectoryStore.h"
#include "TLdapConfig.h"
#include "TLdapConnection.h"
#include "TLdapDnKeys.h"
#include "TLdapListing.h"
#include "TLdapListingsAhead.h"
#include "TLdapSession.h"

class TLdapStore : public TDirectoryStore {
public:
    TLdapStore(TLdapConfig config, TDottedName defaultContext);

    // Connects, binds, asks who the user is and what the tree shows; a failure's reason goes
    // to ClientReport, one line.
    TNWCode Open();

    TNWCode Find(const TDottedName& name, TDottedName& canonical, bool& container) override;
    TNWCode ListChildren(const TDottedName& container, TIterationHandle position,
                         const TAcceptObject& accept, TIterationHandle& next) override;
    // Each finds the object as it reads or removes it, whatever name it is given: a name is
    // resolved once. No object is marked: a removal goes by its name.
    TNWCode ReadEntryRecord(const TDottedName& name, std::string& entry, uint64_t* mark) override;
    TNWCode AddEntry(const std::string& entry) override;
    TNWCode CheckRemove(const TDottedName& name) override;
    void UseListingsFor(const TListingUse& use) override;
    TNWCode SendRemoval(const TRemovalRequest& request) override;
    int TakeAnswer(TRemovalAnswer& answer, int waitMilliseconds) override;
    uint32_t RemovalWindow() const override;
    bool ListingWaits() const override { return true; }
    uint32_t KeptAhead() const override;
    TNWCode CurrentUser(TDottedName& name) override;
    TNWCode DefaultNameContext(TDottedName& context) override;

    std::string ServerMessage() const override { return connection.Diagnostic(); }

private:
    struct TSuffix {
        TDottedName name;
        std::string baseClass;
    };
    // Where a name leads: above the suffixes (`real` false) or to an entry of the server.
    struct TResolved {
        TDottedName name;
        bool real = false;
        bool container = true;
        std::string baseClass;
    };
    // How listings and containers are looked up: the DN in lower case.
    std::string DnKey(const TDottedName& name) const { return dnKeys.Key(name); }
    // DottedNameToDn, for names the walk goes through.
    std::string Dn(const TDottedName& name) const { return dnKeys.Dn(name); }
    TNWCode Resolve(const TDottedName& name, TResolved& resolved);
    TNWCode ResolveBelow(const TDottedName& name, size_t known, TResolved& resolved);
    TNWCode ReadEntry(const TDottedName& name, TResolved& resolved);
    TNWCode ReadSuffixes(LDAP* ld, std::string& reason);
    // The values of one attribute of the root DSE: the server's result code.
    static int ReadRootDse(LDAP* ld, char* attribute, std::vector<std::string>& values);
    TNWCode ReadUser(LDAP* ld, std::string& reason);
    std::vector<TLdapChild> VirtualChildren(const TDottedName& node) const;
    // The child of its parent's listing `name` stands for; nullptr when none is kept.
    TLdapChild* Listed(const TDottedName& name);
    // Whether the listing's record of `name` is the only whole one (TLdapChild::ownRecord).
    bool OwnRecord(const TDottedName& name);
    bool EverContainer(const TDottedName& name) const;
    // Lists `name` into `listing`, keeping each container flag once it was set.
    TNWCode Fetch(TLdapListing& listing, const TDottedName& name, TNWCode& limitCode);
    // What every listing takes once its children are in: the subentries a plain search leaves
    // out, each container flag kept once set, and a count of children the server gives that
    // the listing falls short of.
    TNWCode CompleteListing(TLdapListing& listing, const TDottedName& name, TNWCode& limitCode);
    // Whether `name` may hold subentries: for a deletion's walk, asked of the server once for
    // the whole subtree it walks.
    bool MayHoldSubentries(const TDottedName& name);
    // Whether listings carry each entry's record: for an undo file, with a server that hands
    // back what it removed.
    bool ListingEntries();

    // A deletion's walk lists `name` afresh into `listing`, from what was asked ahead when it
    // came whole, and asks ahead for what the walk lists next.
    TNWCode ListForWalk(TLdapListing& listing, const TDottedName& name, TNWCode& limitCode);
    // Asks for the listings of the containers the walk goes to after `name`: those of its
    // listing, then those after it in its parent's listing, and so up while the walk listed
    // the parent; as many as removals may be in flight, at most kMostAhead, none for a
    // window of 1.
    void ListAhead(const TDottedName& name, TLdapListing& listing);
    // The handle the listings asked ahead were sent on; nullptr when none is asked.
    LDAP* AheadHandle();

    // An entry of the server that `name` leads to, and the handle to remove it with.
    TNWCode Removable(const TDottedName& name, TResolved& resolved, LDAP*& ld);
    // Listings forget an entry the server removed, and the parent's listing of one it added.
    void Forget(const TDottedName& removed);
    void Added(const TDottedName& added);
    // Whether `name` is a suffix or lies below one.
    bool InTree(const TDottedName& name) const;

    // Called first by each operation: after the server went away, a new session for the
    // connection that follows.
    void KeepSession();
    TNWCode SendDelete(LDAP* ld, TLdapSession::TInFlight removal);
    // Waits up to `waitMilliseconds` for one answer of the server, and puts what it brought
    // among the answered.
    void AwaitAnswer(int waitMilliseconds);
    void AnswerAllInFlight(TNWCode code);

    // What the server was found to honour on this connection.
    TLdapSession::TControlSupport& Support() { return session->support; }
    // Reads which of the controls the store uses the server offers, unless the connection
    // knows.
    TNWCode KnowControls(LDAP* ld);
    // ManageDsaIT, null-ended, where the connection is known to offer it; none otherwise.
    std::array<LDAPControl*, 2> Manage();
    // A removal's controls, null-ended: ManageDsaIT where offered, and `extra` (may be null).
    std::array<LDAPControl*, 3> RemovalControls(LDAPControl* extra);
    // Deletes with RemovalControls(extra).
    int DeleteEntryWith(LDAP* ld, const TDottedName& name, LDAPControl* extra, TControls& returned,
                        std::string& referral);

    // The code of a removal the server refused. A referral says that the server takes no
    // changes: the diagnostic then names it and where changes go. A container refused as not
    // empty once every child its whole listing showed is gone holds what the user cannot see.
    TNWCode RemovalFailed(const TDottedName& name, int result, const std::string& referral);
    bool ListedWhole(const TDottedName& name);
    // Whether the server counts more children below `key` than its listing holds.
    void NoteUnlisted(TLdapListing& listing, const std::string& key, int64_t claimed);
    TNWCode ProbeNoOp(LDAP* ld, const TDottedName& name);
    // A removal of `name` with the No-Op control `oid`: the server's result code.
    int NoOpDelete(LDAP* ld, const TDottedName& name, const char* oid, std::string& referral);

    TLdapConnection connection;
    mutable TLdapDnKeys dnKeys;
    TDottedName defaultContext;
    std::vector<TSuffix> suffixes;
    TDottedName user;
    bool hasUser = false;
    std::unordered_set<std::string> containers;  // lower DNs of entries seen holding others
    // Of containers: the fewest children the server says each has, and those whose whole
    // listing showed fewer.
    std::unordered_map<std::string, int64_t> claims;
    std::unordered_set<std::string> unlisted;
    std::unique_ptr<TLdapSession> session;  // of the connection as it is now
    std::deque<TRemovalAnswer> answered;    // not yet taken
    TListingUse use;
    // A subtree that a deletion's walk found holding no subentry, in one search, so that its
    // containers need no search of their own for them; forgotten when the walk ends.
    std::optional<TDottedName> noSubentriesBelow;
    // A listing the server cut short at its size limit: its next search finds only what the
    // removals made since let through, so none are kept waiting from then on.
    bool cutShortSeen = false;
};
