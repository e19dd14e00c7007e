#pragma once
// What holds for one connection to the server, and only while it lasts: what the server was
// found to honour on it, the removals sent on it and not yet answered, the listings asked
// ahead on it, and the listings read. When the server goes away the store makes a new one
// for the connection that follows, so that nothing known of the old one is trusted.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "TDottedName.h"
#include "TLdapListing.h"
#include "TLdapListingsAhead.h"

struct TLdapSession {
    // What the server was found to honour.
    struct TControlSupport {
        bool controlsKnown = false;  // the root DSE's supportedControl read
        bool preRead = false;
        bool manageDsaIT = false;
        bool subentries = false;
        bool noOpKnown = false;
        const char* noOp = nullptr;  // the OID of the No-Op control it honours
    };
    // A removal sent and not yet answered.
    struct TInFlight {
        uint64_t ticket = 0;
        TDottedName name;
        std::string dn;  // as sent
        bool keepEntry = false;
        bool preRead = false;  // sent with the pre-read control
    };

    // The listing kept as `key`, the DN in lower case; nullptr when none is.
    TLdapListing* Cached(const std::string& key);
    // A new empty listing as `key`, in place of the one least used when too many are kept.
    TLdapListing& NewListing(const std::string& key);

    TControlSupport support;
    std::unordered_map<int, TInFlight> inFlight;       // by message id
    std::chrono::steady_clock::time_point lastAnswer;  // to one of those in flight
    TLdapListingsAhead ahead;
    std::unordered_map<std::string, std::unique_ptr<TLdapListing>> listings;  // by lower DN
    uint64_t uses = 0;
};
