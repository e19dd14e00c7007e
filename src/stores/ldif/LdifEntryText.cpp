#include "LdifEntryText.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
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

// Bit n is set when a name of kOperational has n letters: most types are told apart by their
// length alone.
constexpr uint32_t kOperationalLengths = [] {
    uint32_t lengths = 0;
    for (std::string_view name : kOperational) {
        lengths |= 1U << name.size();
    }
    return lengths;
}();

}  // namespace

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
bool IsOperationalAttribute(std::string_view type) {
    std::string_view base = type.substr(0, type.find(';'));
    if (base.size() >= 32 || (kOperationalLengths & (1U << base.size())) == 0) {
        return false;
    }
    for (std::string_view name : kOperational) {
        if (SameTextAscii(base, name)) {
            return true;
        }
    }
    return false;
}

namespace {

// The bytes of an attribute type that the reader's plain parser takes as one.
bool IsPlainTypeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ';' ||
           c == '.' || c == '-';
}

}  // namespace

// One pass over the bytes: a deletion asks this of every record it keeps.
bool IsOwnEntryText(std::string_view record) {
    if (!record.starts_with("dn: ")) {
        return false;
    }
    const char* at = record.data();
    const char* end = at + record.size();
    while (at < end) {
        const char* typeStart = at;
        while (at < end && IsPlainTypeChar(*at)) {
            ++at;
        }
        if (at == typeStart || end - at < 2 || at[0] != ':' || at[1] != ' ') {
            return false;
        }
        std::string_view type(typeStart, static_cast<size_t>(at - typeStart));
        at += 2;
        const char* valueStart = at;
        while (at < end && IsPlainLdifByte(*at)) {
            ++at;
        }
        if (at < end && *at != '\n') {
            return false;
        }
        std::string_view value(valueStart, static_cast<size_t>(at - valueStart));
        if (!LdifValueEdgesArePlain(value) || !LdifTypeIsPlain(type) ||
            SameTextAscii(type, "changetype") || IsOperationalAttribute(type)) {
            return false;
        }
        ++at;
    }
    return true;
}

std::string LdifEntryText(const std::vector<TLdifLine>& lines) {
    std::string text;
    LdifEntryTextInto(lines, text);
    return text;
}

void LdifEntryTextInto(const std::vector<TLdifLine>& lines, std::string& text) {
    text.clear();
    size_t first = !lines.empty() && SameTextAscii(lines[0].type, "version") ? 1 : 0;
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
