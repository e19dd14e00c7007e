/*
 * Keeps searches under way for containers the walk will reach later, and hands over their
 * listings. Ask files each search by key and by message id; its answer comes in through Arrived,
 * or through Take, which waits for it, and both pass it to Read. Read marks an answer that the
 * first bound cut short, and AskAgain sends that search anew. Ask does not check the limits, so
 * calling Room and Count beforehand is up to the caller.
 */
#include "TLdapListingsAhead.h"

#include <chrono>

#include "LdapControlDelete.h"
#include "LdapFree.h"
#include "LdapResults.h"

namespace {

// How long one wait for a listing lasts before signals are let through.
constexpr int kSliceMilliseconds = 50;

}  // namespace

// A search under way counts at its full bound, an answered one at the children it brought, and one
// without a listing at nothing. With 3000 children held and one search of 64 open, 1024 more make
// 4088, which fits in 4096.
bool TLdapListingsAhead::Room(int bound) const {
    size_t reserved = 0;
    for (const auto& [key, one] : asked) {
        if (!one.answered) {
            reserved += static_cast<size_t>(one.bound);
        } else if (one.listing != nullptr) {
            reserved += one.listing->Children().size();
        }
    }
    return reserved + static_cast<size_t>(bound) <= kMostEntriesInAll;
}

bool TLdapListingsAhead::Send(LDAP* ld, const std::string& key, TAsked& one) {
    LDAPControl* controls[] = {one.manageDsaIT ? ManageDsaItControl() : nullptr, nullptr};
    char filter[] = "(objectClass=*)";
    timeval timeout = TLdapConnection::OperationTimeout();
    // One entry past the bound is no answer: the server stops at the bound and says so.
    if (ldap_search_ext(ld, one.dn.c_str(), LDAP_SCOPE_ONELEVEL, filter,
                        ListingAttributes(one.entries), 0, controls, nullptr, &timeout, one.bound,
                        &one.id) != LDAP_SUCCESS) {
        return false;
    }
    keys.emplace(one.id, key);
    one.listing = std::make_unique<TLdapListing>();
    return true;
}

bool TLdapListingsAhead::Ask(TLdapConnection& connection, LDAP* ld, const std::string& key,
                             const std::string& dn, bool entries, bool manageDsaIT) {
    if (asked.count(key) != 0) {
        return true;
    }
    // Read uses this connection when an answer comes, so it must outlive the searches.
    on = &connection;
    TAsked one;
    one.dn = dn;
    one.entries = entries;
    one.manageDsaIT = manageDsaIT;
    if (!Send(ld, key, one)) {
        return false;
    }
    asked.emplace(key, std::move(one));
    order.push_back(key);
    return true;
}

void TLdapListingsAhead::AskAgain(LDAP* ld) {
    // Take and Drop leave their keys in `order`; clearing them out here makes sure that at() below
    // finds each one.
    std::erase_if(order, [&](const std::string& key) { return asked.count(key) == 0; });
    for (const std::string& key : order) {
        TAsked& one = asked.at(key);
        // One sooner in the walk whose first answer has not come may need the room.
        if (!one.answered && one.bound == kMostEntries) {
            return;
        }
        if (!one.again) {
            continue;
        }
        if (!Room(kMostEntriesAgain)) {
            return;
        }
        // Set before Send, which passes the bound to the server. With `answered` false again, Room
        // reserves the larger bound and Take waits for the new answer.
        one.again = false;
        one.answered = false;
        one.bound = kMostEntriesAgain;
        if (!Send(ld, key, one)) {
            // Not asked: the walk lists it when it gets there.
            one.answered = true;
            one.listing.reset();
            return;
        }
    }
}

void TLdapListingsAhead::Read(LDAP* ld, LDAPMessage* answer, TAsked& one) {
    one.answered = true;
    keys.erase(one.id);
    int error = LDAP_OTHER;
    int parsed = ldap_parse_result(ld, answer, &error, nullptr, nullptr, nullptr, nullptr, 0);
    int count = ldap_count_entries(ld, answer);
    // A server that hands out more than it was asked for is not kept waiting in memory.
    one.whole = parsed == LDAP_SUCCESS && error == LDAP_SUCCESS && count <= one.bound;
    if (one.whole) {
        one.listing->AddEntries(*on, ld, answer, one.dn, one.entries);
    } else {
        one.listing.reset();
        // Asking again helps only when the bound sent was what stopped the search. 64 entries with
        // the size limit exceeded qualify; 50 mean that the server's own limit is lower, and a
        // larger bound would be cut at the same place.
        one.again = parsed == LDAP_SUCCESS && error == LDAP_SIZELIMIT_EXCEEDED &&
                    count >= one.bound && one.bound < kMostEntriesAgain;
    }
}

TNWCode TLdapListingsAhead::Take(TLdapConnection& connection, LDAP* ld, const std::string& key,
                                 bool entries, TLdapListing& listing, bool& whole) {
    whole = false;
    auto found = asked.find(key);
    if (found == asked.end()) {
        return 0;
    }
    if (found->second.entries != entries) {
        Drop(ld, key);
        return 0;
    }
    // Moved out and forgotten before the wait, so that each return below, failures included,
    // leaves nothing of it in either map.
    TAsked one = std::move(found->second);
    asked.erase(found);
    keys.erase(one.id);
    // Removals held since it was asked for are sent while it is waited for.
    if (!connection.ReleaseRequests()) {
        return connection.Failed(LDAP_SERVER_DOWN);
    }
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::seconds(TLdapConnection::OperationTimeout().tv_sec);
    // An answer that Arrived has read already skips the loop. Otherwise the deadline is looked at
    // after each slice that brought nothing, so the wait may overrun it by about one slice.
    while (!one.answered) {
        TMessage answer;
        int kind = LdapResultWhole(ld, one.id, kSliceMilliseconds, &answer.message);
        if (kind > 0) {
            Read(ld, answer.message, one);
        } else if (kind < 0) {
            int result = LDAP_SERVER_DOWN;
            ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &result);
            return connection.Failed(LdapConnectionLost(result) ? result : LDAP_SERVER_DOWN);
        } else if (std::chrono::steady_clock::now() > until) {
            // Given up, so that libldap discards an answer that still comes.
            ldap_abandon_ext(ld, one.id, nullptr, nullptr);
            return connection.Failed(LDAP_TIMEOUT);
        }
    }
    whole = one.whole;
    if (whole) {
        listing = std::move(*one.listing);
    }
    return 0;
}

void TLdapListingsAhead::Arrived(LDAP* ld, LDAPMessage* answer) {
    auto key = keys.find(ldap_msgid(answer));
    if (key == keys.end()) {
        return;
    }
    auto found = asked.find(key->second);
    if (found == asked.end() || found->second.answered) {
        return;
    }
    Read(ld, answer, found->second);
    // Asked again at once, the larger listing is there by the time the walk gets to it.
    if (found->second.again) {
        AskAgain(ld);
    }
}

void TLdapListingsAhead::Drop(LDAP* ld, const std::string& key) {
    auto found = asked.find(key);
    if (found == asked.end()) {
        return;
    }
    if (!found->second.answered && ld != nullptr) {
        ldap_abandon_ext(ld, found->second.id, nullptr, nullptr);
    }
    // The id is read from the entry, so `keys` is cleared before the entry goes.
    keys.erase(found->second.id);
    asked.erase(found);
}

void TLdapListingsAhead::DropAll(LDAP* ld) {
    for (auto& [key, one] : asked) {
        if (!one.answered && ld != nullptr) {
            ldap_abandon_ext(ld, one.id, nullptr, nullptr);
        }
    }
    asked.clear();
    keys.clear();
    order.clear();
}
