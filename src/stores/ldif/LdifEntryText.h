#pragma once
// An entry's LDIF record as the stores hand it out and take it: "dn:" first, then every
// user attribute, each line ended by a line break. What the directory manages itself (the
// operational attributes) is left out, so that an entry put back gets its own.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "TLdifReader.h"

// createTimestamp, entryUUID, structuralObjectClass and the like; the type's letter case and
// any options (";binary") are ignored.
bool IsOperationalAttribute(std::string_view type);

// The `length` bytes at `offset` of the open `file` into `bytes`; false with the reason.
bool ReadBytesAt(int file, off_t offset, size_t length, std::string& bytes, std::string& problem);

// The record of `lines` (a version line, "dn:", a "changetype: add" and attributes): its
// "dn:" line and the user attributes in their order. Empty when no "dn:" line comes first.
std::string LdifEntryText(const std::vector<TLdifLine>& lines);
// Whether the bytes of a record, its last line break left out or not, are already its
// LdifEntryText: "dn: " first, and every line "type: value" as AppendLdifLine writes it, none
// of them one that LdifEntryText leaves out. Most records of an export are.
bool IsOwnEntryText(std::string_view record);
// The same record in place of what `text` held; `text` is left empty in the same case.
void LdifEntryTextInto(const std::vector<TLdifLine>& lines, std::string& text);
