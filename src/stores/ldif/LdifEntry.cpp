#include "LdifEntry.h"

#include <algorithm>
#include <array>

#include "EscapedText.h"
#include "LdapDn.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Most DNs: then the UTF-8 decoder need not look at them.
bool IsAscii(std::string_view text) {
    unsigned char high = 0;
    for (char c : text) {
        high |= static_cast<unsigned char>(c);
    }
    return high < 0x80;
}

// Looked up rather than worked out: every type of a million records goes through here.
constexpr std::array<bool, 256> kKeyChars = [] {
    std::array<bool, 256> key{};
    for (int c = 0; c < 256; ++c) {
        key[c] =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    }
    return key;
}();

bool IsKeyChar(char c) {
    return kKeyChars[static_cast<unsigned char>(c)];
}

// Letters, digits and hyphens: an option, or a type's name after its first letter.
bool IsKeyChars(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsKeyChar);
}

// Digits with single dots between.
bool IsOid(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : text) {
        if (!IsDigit(c) && c != '.') {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsAttributeDescription(std::string_view text) {
    // Most types are a name without options: told in one pass.
    if (!text.empty() && IsLetter(text.front()) &&
        std::all_of(text.begin() + 1, text.end(), IsKeyChar)) {
        return true;
    }
    size_t end = text.find(';');
    std::string_view type = text.substr(0, end);
    bool named =
        !type.empty() && IsLetter(type.front()) && (type.size() == 1 || IsKeyChars(type.substr(1)));
    if (!named && !IsOid(type)) {
        return false;
    }
    while (end != std::string_view::npos) {
        size_t next = text.find(';', end + 1);
        if (!IsKeyChars(
                text.substr(end + 1, next == std::string_view::npos ? next : next - end - 1))) {
            return false;
        }
        end = next;
    }
    return true;
}

TLdifEntry ReadLdifEntry(const std::vector<TLdifLine>& lines, bool firstRecord) {
    TLdifEntry entry;
    ReadLdifEntry(lines, firstRecord, entry);
    return entry;
}

// Types are matched without a lower-case copy of each: this runs for every line of a file.
void ReadLdifEntry(const std::vector<TLdifLine>& lines, bool firstRecord, TLdifEntry& entry) {
    entry.dn.clear();
    entry.baseClass.clear();
    entry.problem.clear();
    const std::string* lastObjectClass = nullptr;
    const std::string* structuralClass = nullptr;
    size_t first = 0;
    if (firstRecord && !lines.empty() && SameTextAscii(lines[0].type, "version")) {
        if (lines[0].value != "1") {
            entry.problem =
                "LDIF version \"" + lines[0].value + "\" is not read; only version 1 is";
            return;
        }
        first = 1;
    }
    if (first == lines.size()) {
        return;  // a version line alone
    }
    if (!SameTextAscii(lines[first].type, "dn")) {
        entry.problem = "the record does not begin with \"dn:\"";
        return;
    }
    entry.dn = lines[first].value;
    if (entry.dn.empty()) {
        entry.problem = "the DN is empty";
        return;
    }
    if (entry.dn.find('\0') != std::string::npos) {
        entry.problem = "the DN holds a NUL byte";
        return;
    }
    if (!IsAscii(entry.dn) && !IsUtf8(entry.dn)) {
        entry.problem = "the DN " + QuotedDn(entry.dn) + " is not UTF-8";
        return;
    }
    for (size_t i = first + 1; i < lines.size(); ++i) {
        const std::string& type = lines[i].type;
        if (SameTextAscii(type, "dn")) {
            entry.problem = "a second \"dn:\" line in the record of " + QuotedDn(entry.dn);
            return;
        }
        if (!IsAttributeDescription(lines[i].type)) {
            entry.problem = "\"" + lines[i].type + "\" is not an attribute description";
            return;
        }
        // Each type is matched once: those of a class are the values handed out as text.
        bool objectClass = SameTextAscii(type, "objectclass");
        bool structural = !objectClass && SameTextAscii(type, "structuralobjectclass");
        if ((objectClass || structural) && lines[i].value.find('\0') != std::string::npos) {
            entry.problem = "the value of \"" + lines[i].type + "\" holds a NUL byte";
            return;
        }
        if (objectClass) {
            lastObjectClass = &lines[i].value;
        } else if (structural) {
            structuralClass = &lines[i].value;
        } else if (SameTextAscii(type, "changetype") && !SameTextAscii(lines[i].value, "add")) {
            entry.problem = "a change record (changetype: " + lines[i].value + ") is no entry";
            return;
        }
    }
    if (structuralClass != nullptr && !structuralClass->empty()) {
        entry.baseClass = *structuralClass;
    } else if (lastObjectClass != nullptr) {
        entry.baseClass = *lastObjectClass;
    }
    if (entry.baseClass.empty()) {
        entry.problem = "the entry " + QuotedDn(entry.dn) + " has no objectClass";
    }
}

namespace {

// A DN this long cannot give a full name the client hands out, whatever its escapes; it is
// refused before it is parsed into as many components as it holds.
constexpr size_t kLongestDn = 16 * kLongestFullName;

std::string TooLong(const std::string& what, size_t length) {
    return what + " is " + std::to_string(length) + " bytes long; full names are at most " +
           std::to_string(kLongestFullName) + " bytes";
}

// At least FormatDottedName(name, false).size(): an escape doubles a byte of a value at most.
size_t LongestFormOf(const TDottedName& name) {
    size_t length = name.size() - 1;  // the dots; `name` is not empty
    auto part = [&](const std::string& type, const std::string& value) {
        length += (type.empty() ? 0 : type.size() + 1) + 2 * value.size();
    };
    for (const TRdn& rdn : name) {
        part(rdn.type, rdn.value);
        for (const TAva& more : rdn.more) {
            part(more.type, more.value);
            ++length;  // the plus
        }
    }
    return length;
}

}  // namespace

std::string LdifEntryName(const TLdifEntry& entry, TDottedName& name, TLdifParsers parsers) {
    TDnReading alone;
    return LdifEntryName(entry, name, parsers, alone);
}

std::string LdifEntryName(const TLdifEntry& entry, TDottedName& name, TLdifParsers parsers,
                          TDnReading& reading) {
    if (entry.dn.size() > kLongestDn) {
        return TooLong("the DN " + QuotedDn(entry.dn), entry.dn.size());
    }
    std::string problem;
    if (parsers == TLdifParsers::kPlainFirst) {
        DnToDottedName(entry.dn, name, problem, reading);
    } else {
        name = DnToDottedNameByLibldap(entry.dn, problem);
    }
    if (!problem.empty()) {
        return problem;
    }
    // Most names are far shorter than the longest: they need not be written out to tell.
    if (!name.empty() && LongestFormOf(name) <= kLongestFullName) {
        return problem;
    }
    if (size_t length = FormatDottedName(name, false).size(); length > kLongestFullName) {
        return TooLong("the full name of " + QuotedDn(entry.dn), length);
    }
    return problem;
}
