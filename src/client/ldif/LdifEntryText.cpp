/*
 * Writes a record's parsed lines back as LDIF fit for an add, and reads raw bytes of a file at a
 * given offset. LdifEntryTextInto does the writing, leaving out changetype and whatever
 * IsOperationalAttribute recognises; LdifEntryText wraps it for callers that want a new string. No
 * state is kept between calls, so a caller with many entries can pass the same string again and
 * reuse its memory.
 */
#include "LdifEntryText.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "AsciiCase.h"
#include "LdapDn.h"
#include "TDottedName.h"

namespace {

// What a server keeps for itself and refuses in an add; in lower case.
constexpr std::array<std::string_view, 16> kOperational = {
    "createtimestamp",   "modifytimestamp", "creatorsname",    "modifiersname",
    "entryuuid",         "entrycsn",        "entrydn",         "structuralobjectclass",
    "subschemasubentry", "hassubordinates", "numsubordinates", "contextcsn",
    "memberof",          "pwdchangedtime",  "pwdfailuretime",  "pwdhistory"};

}  // namespace

// All or nothing: fewer than `length` bytes is a failure, whatever `bytes` then holds. pread
// leaves the descriptor's own position alone.
bool ReadBytesAt(int file, off_t offset, size_t length, std::string& bytes, std::string& problem) {
    bytes.resize(length);
    ssize_t got = -1;
    do {
        got = pread(file, bytes.data(), bytes.size(), offset);
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(length)) {
        problem = got < 0 ? std::strerror(errno) : "the file is shorter than it was";
        return false;
    }
    return true;
}

// Compared without lower-case copies: a deletion reads an entry per removal.
bool IsOperationalAttribute(const std::string& type) {
    // Options are cut off before comparing, so "memberOf;x-a" is tested as "memberOf"; without a
    // ';' the whole type is kept.
    std::string_view base = std::string_view(type).substr(0, type.find(';'));
    for (std::string_view name : kOperational) {
        if (SameTextAscii(base, name)) {
            return true;
        }
    }
    return false;
}

std::string LdifEntryText(const std::vector<TLdifLine>& lines) {
    std::string text;
    LdifEntryTextInto(lines, text);
    return text;
}

void LdifEntryTextInto(const std::vector<TLdifLine>& lines, std::string& text) {
    text.clear();
    size_t first = !lines.empty() && SameTextAscii(lines[0].type, "version") ? 1 : 0;
    // Lines that do not begin with a dn give an empty text, the only sign of it a caller gets.
    if (first >= lines.size() || !SameTextAscii(lines[first].type, "dn")) {
        return;
    }
    AppendLdifLine("dn", lines[first].value, text);
    for (size_t i = first + 1; i < lines.size(); ++i) {
        const TLdifLine& line = lines[i];
        if (!SameTextAscii(line.type, "changetype") && !IsOperationalAttribute(line.type)) {
            AppendLdifLine(line.type, line.value, text);
        }
    }
}
