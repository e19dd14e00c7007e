/*
 * Finds and makes the listings kept by key, stamping each use from one growing counter, so that
 * the smallest stamp marks the listing to drop once 64 are held.
 */
#include "TLdapSession.h"

namespace {

constexpr size_t kMostListings = 64;

}  // namespace

TLdapListing* TLdapSession::Cached(const std::string& key) {
    auto found = listings.find(key);
    if (found == listings.end()) {
        return nullptr;
    }
    found->second->lastUse = ++uses;
    return found->second.get();
}

// Pointers to the listing dropped, or to one replaced under `key`, dangle afterwards.
TLdapListing& TLdapSession::NewListing(const std::string& key) {
    if (listings.size() >= kMostListings && listings.count(key) == 0) {
        auto oldest = listings.begin();
        for (auto it = listings.begin(); it != listings.end(); ++it) {
            oldest = it->second->lastUse < oldest->second->lastUse ? it : oldest;
        }
        listings.erase(oldest);
    }
    auto& listing = listings[key];
    listing = std::make_unique<TLdapListing>();
    listing->lastUse = ++uses;
    return *listing;
}
