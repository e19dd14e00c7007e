#pragma once
// LDAP distinguished names and the dotted names of the same objects:
// cn=jsmith,ou=Sales,o=Acme is CN=jsmith.OU=Sales.O=Acme.

#include <string>
#include <string_view>

#include "TDottedName.h"

// An empty `problem` means success.
TDottedName DnToDottedName(const std::string& dn, std::string& problem);
// The same into `name`, reusing what it holds (see ParsePlainDn).
void DnToDottedName(const std::string& dn, TDottedName& name, std::string& problem);
// What a reader of many DNs in a row keeps from one to the next: the last DN, when `name`
// holds its plain reading. Siblings follow each other, and share all but their first RDN.
struct TDnReading {
    std::string previous;
    bool plain = false;
    // The last DN's RDNs after the first were the ones before it: the same parent's.
    bool restAsBefore = false;
};
// The same for the next DN of such a row; `name` is left as the last call gave it.
void DnToDottedName(const std::string& dn, TDottedName& name, std::string& problem,
                    TDnReading& reading);
// The same through libldap alone, which DnToDottedName leaves the DNs to that ParsePlainDn
// does not read.
TDottedName DnToDottedNameByLibldap(const std::string& dn, std::string& problem);

// The DN in quotes for a reported reason, shortened when it is long.
std::string QuotedDn(const std::string& dn);
// The DN of `name`, every type filled in, written by libldap (RFC 4514).
std::string DottedNameToDn(const TDottedName& name);

// An LDIF line "type: value", base64 ("type:: ") where libldap finds the value unsafe in
// LDIF. One line, ending with a line break.
std::string LdifLine(const std::string& type, const std::string& value);
// Whether that line is "type: value" as it stands: a plain type, a value with plain edges
// and every byte of it plain.
bool LdifLineIsPlain(std::string_view type, std::string_view value);
bool LdifTypeIsPlain(std::string_view type);
bool LdifValueEdgesArePlain(std::string_view value);
constexpr bool IsPlainLdifByte(char c) {
    return c >= ' ' && c <= '~';
}
// The same line added to `text`.
void AppendLdifLine(std::string_view type, std::string_view value, std::string& text);

// The "dn:" line of an LDIF record for `name`, base64 ("dn::") where libldap finds the text
// unsafe in LDIF. One line, ending with a line break.
std::string DnLine(const TDottedName& name);
void AppendDnLine(const TDottedName& name, std::string& text);
// The parts of that line, for a caller that writes the DN of many siblings: the DN of `name`
// or of one component's part (RFC 4514, as libldap reads it), appended; and the line made of
// "dn: " and a DN appended to `text` from `start` on.
void AppendDn(const TDottedName& name, std::string& dn);
void AppendDnPart(std::string_view type, std::string_view value, std::string& dn);
void FinishDnLine(size_t start, std::string& text);
