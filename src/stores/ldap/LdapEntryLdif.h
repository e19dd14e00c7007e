#pragma once
// An entry a server handed back, written as the LDIF record an undo file keeps: "dn: " and
// one line per value, base64 and folded as libldap writes LDIF. The server's reply is not
// trusted: an attribute description that is not one (a line break, a colon) refuses it, so
// that no reply can add lines of its own to the record.

#include <ldap.h>

#include <string>

// The value of a pre-read response control (a SearchResultEntry). False when it cannot be
// read; `ldif` is then empty.
bool PreReadEntryLdif(const berval& value, const std::string& dn, std::string& ldif);

// One entry of a search answer, without the attributes `leftOut` names (a null-ended list).
bool SearchEntryLdif(LDAP* ld, LDAPMessage* entry, const std::string& dn, std::string& ldif,
                     char** leftOut = nullptr);
