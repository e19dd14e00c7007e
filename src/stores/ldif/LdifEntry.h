#pragma once
// The entry an LDIF record describes, read as both the built-in store's loader and the
// reader of undo files read it: its DN, its class and the dotted name a client hands out.

#include <string>
#include <string_view>
#include <vector>

#include "LdapDn.h"
#include "TDottedName.h"
#include "TLdifReader.h"

// The entry one record describes, or the reason it is none.
struct TLdifEntry {
    std::string dn;
    std::string baseClass;
    std::string problem;
};

// An attribute type by name or OID, with options after semicolons ("userCertificate;binary").
bool IsAttributeDescription(std::string_view text);

// `firstRecord`: the record may begin with a version line, which must be "version: 1". A record of
// that line alone is no entry and no problem: its DN is empty.
TLdifEntry ReadLdifEntry(const std::vector<TLdifLine>& lines, bool firstRecord);
// The same into `entry`, whose strings are reused: a loader reads a million of them.
void ReadLdifEntry(const std::vector<TLdifLine>& lines, bool firstRecord, TLdifEntry& entry);
// The entry's name, or the reason it has none a client can hand out. What `name` holds is
// reused (see ParsePlainDn).
std::string LdifEntryName(const TLdifEntry& entry, TDottedName& name,
                          TLdifParsers parsers = TLdifParsers::kPlainFirst);
// The same for the next record of a file read in order: see TDnReading.
std::string LdifEntryName(const TLdifEntry& entry, TDottedName& name, TLdifParsers parsers,
                          TDnReading& reading);
