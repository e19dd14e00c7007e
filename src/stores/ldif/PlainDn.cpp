#include "PlainDn.h"

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Looked up rather than worked out: every byte of a million DNs goes through here.
constexpr std::array<bool, 256> kPlainValueChars = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        plain[c] = IsLetter(ch) || IsDigit(ch) || ch == '-' || ch == '_' || ch == '.' ||
                   ch == '@' || ch == ' ';
    }
    return plain;
}();

bool IsPlainValueChar(char c) {
    return kPlainValueChars[static_cast<unsigned char>(c)];
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` into `into`, copied straight over when the length is the same: a component the DN
// before had, mostly, whose string is reused.
void CopyInto(std::string& into, std::string_view text) {
    if (into.size() == text.size()) {
        std::memcpy(into.data(), text.data(), text.size());
    } else {
        into.assign(text);
    }
}

// One "type=value" up to the next comma or the end; `at` moves past it and its comma.
bool ParsePlainRdn(std::string_view dn, size_t& at, TRdn& rdn) {
    if (at >= dn.size() || !IsLetter(dn[at])) {
        return false;
    }
    size_t typeStart = at;
    while (at < dn.size() && (IsLetter(dn[at]) || IsDigit(dn[at]) || dn[at] == '-')) {
        ++at;
    }
    if (at >= dn.size() || dn[at] != '=') {
        return false;
    }
    // Copied in upper case a byte at a time: a DN of a million records is parsed here.
    rdn.type.resize(at - typeStart);
    for (size_t i = 0; i < rdn.type.size(); ++i) {
        rdn.type[i] = Upper(dn[typeStart + i]);
    }
    size_t valueStart = ++at;
    while (at < dn.size() && IsPlainValueChar(dn[at])) {
        ++at;
    }
    // Blanks at either end of a value are trimmed or escaped in a DN: libldap decides those.
    if (at == valueStart || dn[valueStart] == ' ' || dn[at - 1] == ' ' ||
        (at < dn.size() && dn[at] != ',')) {
        return false;
    }
    CopyInto(rdn.value, dn.substr(valueStart, at - valueStart));
    if (at < dn.size()) {
        ++at;  // the comma
        return at < dn.size();
    }
    return true;
}

}  // namespace

bool ParsePlainDn(std::string_view dn, TDottedName& name) {
    size_t count = 0;
    size_t at = 0;
    while (at < dn.size()) {
        if (count == name.size()) {
            name.emplace_back();
        }
        TRdn& rdn = name[count++];
        rdn.more.clear();
        if (!ParsePlainRdn(dn, at, rdn)) {
            name.clear();
            return false;
        }
    }
    name.resize(count);
    return count > 0;
}

bool ParsePlainDnAfter(std::string_view dn, std::string_view previous, TDottedName& name,
                       bool& restAsBefore) {
    // In a plain DN the first comma ends the first RDN. When the rest is the previous DN's
    // rest byte for byte, it reads as the components `name` holds from that one.
    size_t comma = dn.find(',');
    size_t previousComma = previous.find(',');
    if (name.size() >= 2 && comma != std::string_view::npos &&
        previousComma != std::string_view::npos &&
        dn.substr(comma) == previous.substr(previousComma)) {
        size_t at = 0;
        restAsBefore = ParsePlainRdn(dn.substr(0, comma), at, name[0]) && at == comma;
        if (restAsBefore) {
            return true;
        }
    }
    restAsBefore = false;
    return ParsePlainDn(dn, name);
}
