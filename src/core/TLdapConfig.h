#pragma once
// How a tree on a directory server is reached: the "ldap" entry of a tree in the workstation
// file, and nothing else.

#include <cstdint>
#include <string>

// A SASL bind takes the identity the workstation already has: the link's (EXTERNAL) or the
// user's Kerberos credentials (GSSAPI).
enum class TLdapSasl { None, External, Gssapi };

struct TLdapConfig {
    std::string uri;           // ldap://, ldaps:// or ldapi://
    std::string bindDN;        // empty: anonymous, unless a SASL bind
    std::string passwordFile;  // absolute; its first line is the password of bindDN
    TLdapSasl sasl = TLdapSasl::None;
    bool startTLS = false;
    std::string caFile;  // absolute; empty: the system's certificate authorities
    std::string base;    // empty: every naming context of the server
    uint32_t pageSize = 500;
    uint32_t window = 256;  // removals outstanding on the connection at most; 1: one at a time
};
