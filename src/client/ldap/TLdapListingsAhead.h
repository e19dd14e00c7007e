#pragma once
// Listings asked for ahead of a deletion's walk: one-level searches sent without waiting, on
// the connection that carries the removals, each under its own message id, so that the walk
// finds the next containers listed rather than waiting a round trip for each. Only a listing
// that came whole is handed out; one that the server or the bound on entries cut short, or
// refused, is listed again when the walk gets there, as without asking ahead. The searches
// carry no paging control: a server keeps one paged search per connection, which they would
// end. Memory: at most kMostAhead listings of at most kMostEntries entries each.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "TLdapConnection.h"
#include "TLdapListing.h"

class TLdapListingsAhead {
public:
    static constexpr size_t kMostAhead = 64;
    static constexpr int kMostEntries = 64;

    size_t Count() const { return asked.size(); }

    // Sends the search for the listing of `dn`, known as `key`, on `connection`, unless it was
    // sent already; with ManageDsaIT where the server offers it, as every listing. False when
    // it could not be sent.
    bool Ask(TLdapConnection& connection, LDAP* ld, const std::string& key, const std::string& dn,
             bool entries, bool manageDsaIT);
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
    // Forgets them all without a word to the server: the connection they were sent on is gone.
    void Clear();

private:
    struct TAsked {
        int id = 0;
        std::string dn;
        bool entries = false;
        bool answered = false;
        bool whole = false;
        std::unique_ptr<TLdapListing> listing;
    };
    void Read(LDAP* ld, LDAPMessage* answer, TAsked& one);

    std::unordered_map<std::string, TAsked> asked;  // by key
    std::unordered_map<int, std::string> keys;      // by message id
    TLdapConnection* on = nullptr;                  // the connection they were asked on
};
