#pragma once
// Listings asked for ahead of a deletion's walk: one-level searches sent without waiting, on
// the connection that carries the removals, each under its own message id, so that the walk
// finds the next containers listed rather than waiting a round trip for each. Only a listing
// that came whole is handed out; one that the server or the bound on entries cut short, or
// refused, is listed again when the walk gets there, as without asking ahead. The searches
// carry no paging control: a server keeps one paged search per connection, which they would
// end. A listing that the first bound on entries cut short is asked for again with a larger
// one, so that containers of up to kMostEntriesAgain entries are listed ahead too. Memory: at
// most kMostAhead listings, and at most kMostEntriesInAll entries in all, counting each
// search not yet answered at its bound.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "TLdapConnection.h"
#include "TLdapListing.h"

class TLdapListingsAhead {
public:
    static constexpr size_t kMostAhead = 64;
    static constexpr int kMostEntries = 64;
    static constexpr int kMostEntriesAgain = 1024;
    static constexpr size_t kMostEntriesInAll = 4096;

    size_t Count() const { return asked.size(); }
    // Whether a search of `bound` entries fits the bound on entries in all.
    bool Room(int bound) const;

    // Sends the search for the listing of `dn`, known as `key`, on `connection`, unless it was
    // sent already; with ManageDsaIT where the server offers it, as every listing. False when
    // it could not be sent.
    bool Ask(TLdapConnection& connection, LDAP* ld, const std::string& key, const std::string& dn,
             bool entries, bool manageDsaIT);
    // Asks again, with the larger bound, for those the first bound cut short, in the order
    // they were first asked, as far as the bound in all allows and up to the first whose
    // first answer has not come.
    void AskAgain(LDAP* ld);
    // The listing asked as `key`, waited for: `whole` when it came whole, with `entries` as
    // asked, and then it is in `listing`. Forgotten either way. Nonzero when the wait met a
    // lost connection or the operation bound.
    TNWCode Take(TLdapConnection& connection, LDAP* ld, const std::string& key, bool entries,
                 TLdapListing& listing, bool& whole);
    // Keeps an answer that ldap_result handed out when it is one of these.
    void Arrived(LDAP* ld, LDAPMessage* answer);
    // Forgets one, abandoning its search when its answer has not come.
    void Drop(LDAP* ld, const std::string& key);
    void DropAll(LDAP* ld);

private:
    struct TAsked {
        int id = 0;
        std::string dn;
        bool entries = false;
        bool manageDsaIT = false;
        int bound = kMostEntries;
        bool answered = false;
        bool whole = false;
        bool again = false;  // cut short by the first bound: to be asked for again
        std::unique_ptr<TLdapListing> listing;
    };
    bool Send(LDAP* ld, const std::string& key, TAsked& one);
    void Read(LDAP* ld, LDAPMessage* answer, TAsked& one);

    std::unordered_map<std::string, TAsked> asked;  // by key
    std::unordered_map<int, std::string> keys;      // by message id
    std::deque<std::string> order;                  // keys in the order first asked
    TLdapConnection* on = nullptr;                  // the connection they were asked on
};
