#include "LdapDn.h"

#include <ldap.h>
#include <ldif.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <vector>

#include "PlainDn.h"

namespace {

// A value in a DN string: the characters that separate or quote are escaped, and so are a
// leading blank or '#' and a trailing blank.
bool IsDnSpecial(char c) {
    return c == ',' || c == '+' || c == '"' || c == '\\' || c == '<' || c == '>' || c == ';' ||
           c == '=' || c == '\0';
}

void AppendDnValue(std::string_view value, std::string& text) {
    // Most values need no escape: appended whole.
    if (std::none_of(value.begin(), value.end(), IsDnSpecial) &&
        (value.empty() || (value.front() != ' ' && value.front() != '#' && value.back() != ' '))) {
        text.append(value);
        return;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        bool special = IsDnSpecial(c);
        bool edge = (i == 0 && (c == ' ' || c == '#')) || (i + 1 == value.size() && c == ' ');
        if (c == '\0') {
            text += "\\00";
            continue;
        }
        if (special || edge) {
            text += '\\';
        }
        text += c;
    }
}

}  // namespace

void AppendDnPart(std::string_view type, std::string_view value, std::string& dn) {
    size_t start = dn.size();
    dn.append(type);
    std::transform(dn.begin() + static_cast<ptrdiff_t>(start), dn.end(),
                   dn.begin() + static_cast<ptrdiff_t>(start), LowerAsciiChar);
    dn += '=';
    AppendDnValue(value, dn);
}

void AppendDn(const TDottedName& name, std::string& dn) {
    for (size_t at = 0; at < name.size(); ++at) {
        if (at > 0) {
            dn += ',';
        }
        AppendDnPart(name[at].type, name[at].value, dn);
        for (const TAva& part : name[at].more) {
            dn += '+';
            AppendDnPart(part.type, part.value, dn);
        }
    }
}

// libldap writes the line so for a value of printable ASCII that does not begin with a blank,
// ':' or '<' nor end with a blank. It encodes passwords and ";binary" values whatever they
// hold, so a type with an option or a password's is left to it. The tests hold this to what
// libldap writes, byte by byte.
bool LdifLineIsPlain(std::string_view type, std::string_view value) {
    return LdifTypeIsPlain(type) && LdifValueEdgesArePlain(value) &&
           std::all_of(value.begin(), value.end(), IsPlainLdifByte);
}

bool LdifTypeIsPlain(std::string_view type) {
    return type.find(';') == std::string_view::npos && !SameTextAscii(type, "userPassword") &&
           type != "2.5.4.35";
}

bool LdifValueEdgesArePlain(std::string_view value) {
    return !value.empty() && value.front() != ' ' && value.front() != ':' && value.front() != '<' &&
           value.back() != ' ';
}

TDottedName DnToDottedName(const std::string& dn, std::string& problem) {
    TDottedName name;
    DnToDottedName(dn, name, problem);
    return name;
}

void DnToDottedName(const std::string& dn, TDottedName& name, std::string& problem) {
    problem.clear();
    if (!ParsePlainDn(dn, name)) {
        name = DnToDottedNameByLibldap(dn, problem);
    }
}

void DnToDottedName(const std::string& dn, TDottedName& name, std::string& problem,
                    TDnReading& reading) {
    problem.clear();
    bool plainBefore = reading.plain;
    reading.restAsBefore = false;
    reading.plain = plainBefore
                        ? ParsePlainDnAfter(dn, reading.previous, name, reading.restAsBefore)
                        : ParsePlainDn(dn, name);
    if (reading.plain) {
        reading.previous = dn;
    } else {
        name = DnToDottedNameByLibldap(dn, problem);
    }
}

TDottedName DnToDottedNameByLibldap(const std::string& dn, std::string& problem) {
    TDottedName name;
    problem.clear();
    berval text{dn.size(), const_cast<char*>(dn.data())};
    LDAPDN parsed = nullptr;
    if (ldap_bv2dn(&text, &parsed, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS) {
        problem = "the DN " + QuotedDn(dn) + " cannot be parsed";
        return name;
    }
    if (parsed == nullptr) {
        problem = "the DN is empty";
        return name;
    }
    size_t count = 0;
    while (parsed[count] != nullptr) {
        ++count;
    }
    name.reserve(count);
    for (size_t i = 0; i < count && problem.empty(); ++i) {
        std::vector<TAva> parts;
        if (parsed[i][0] == nullptr) {
            problem = "an RDN is empty: " + QuotedDn(dn);
        }
        for (LDAPAVA** ava = parsed[i]; *ava != nullptr && problem.empty(); ++ava) {
            const berval& type = (*ava)->la_attr;
            const berval& value = (*ava)->la_value;
            if (((*ava)->la_flags & LDAP_AVA_BINARY) != 0) {
                problem = "hex-encoded RDN values are not supported: " + QuotedDn(dn);
            } else if (value.bv_len == 0) {
                problem = "an RDN value is empty: " + QuotedDn(dn);
            } else {
                parts.push_back(TAva{UpperAscii(std::string(type.bv_val, type.bv_len)),
                                     std::string(value.bv_val, value.bv_len)});
            }
        }
        if (!problem.empty()) {
            break;
        }
        // A server keeps the parts in an order of its own: both stores show them by type.
        std::stable_sort(parts.begin(), parts.end(),
                         [](const TAva& a, const TAva& b) { return a.type < b.type; });
        TRdn rdn{std::move(parts[0].type), std::move(parts[0].value)};
        rdn.more.assign(std::make_move_iterator(parts.begin() + 1),
                        std::make_move_iterator(parts.end()));
        name.push_back(std::move(rdn));
    }
    ldap_dnfree(parsed);
    if (!problem.empty()) {
        name.clear();
    }
    return name;
}

// Control characters are shown as \xNN, so the reason stays one line.
std::string QuotedDn(const std::string& dn) {
    constexpr size_t kShown = 60;
    std::string text = "\"";
    for (unsigned char c : dn.substr(0, kShown)) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text + (dn.size() > kShown ? "...\"" : "\"");
}

std::string DottedNameToDn(const TDottedName& name) {
    if (name.empty()) {
        return std::string();
    }
    size_t parts = 0;
    for (const TRdn& rdn : name) {
        parts += 1 + rdn.more.size();
    }
    // Every part's AVA, each RDN's list of them ending in a null, and the DN's list of RDNs.
    std::vector<std::string> types;
    types.reserve(parts);
    std::vector<LDAPAVA> avas(parts);
    std::vector<LDAPAVA*> rdns(parts + name.size(), nullptr);
    std::vector<LDAPRDN> dn(name.size() + 1, nullptr);
    size_t ava = 0;
    size_t slot = 0;
    auto add = [&](const std::string& type, const std::string& value) {
        types.push_back(LowerAscii(type));
        avas[ava].la_attr = berval{types.back().size(), types.back().data()};
        avas[ava].la_value = berval{value.size(), const_cast<char*>(value.data())};
        avas[ava].la_flags = LDAP_AVA_STRING;
        avas[ava].la_private = nullptr;
        rdns[slot++] = &avas[ava++];
    };
    for (size_t i = 0; i < name.size(); ++i) {
        dn[i] = &rdns[slot];
        add(name[i].type, name[i].value);
        for (const TAva& part : name[i].more) {
            add(part.type, part.value);
        }
        ++slot;
    }
    berval text{0, nullptr};
    if (ldap_dn2bv(dn.data(), &text, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS) {
        return std::string();
    }
    std::string result(text.bv_val, text.bv_len);
    ldap_memfree(text.bv_val);
    return result;
}

std::string DnLine(const TDottedName& name) {
    std::string line;
    AppendDnLine(name, line);
    return line;
}

void AppendDnLine(const TDottedName& name, std::string& text) {
    // Written where it goes, and taken back out for libldap in the rare case that it is not
    // plain.
    size_t start = text.size();
    text += "dn: ";
    AppendDn(name, text);
    FinishDnLine(start, text);
}

void FinishDnLine(size_t start, std::string& text) {
    size_t dnStart = start + 4;
    if (LdifLineIsPlain("dn", std::string_view(text).substr(dnStart))) {
        text += '\n';
        return;
    }
    std::string dn = text.substr(dnStart);
    text.resize(start);
    AppendLdifLine("dn", dn, text);
}

std::string LdifLine(const std::string& type, const std::string& value) {
    std::string line;
    AppendLdifLine(type, value, line);
    return line;
}

void AppendLdifLine(std::string_view type, std::string_view value, std::string& text) {
    // Most lines need no encoding, and libldap's answer for them is known: no call, no copy.
    if (LdifLineIsPlain(type, value)) {
        text.append(type).append(": ").append(value).push_back('\n');
        return;
    }
    // libldap decides whether the text must be base64, and writes the line unwrapped.
    char* line = ldif_put_wrap(LDIF_PUT_VALUE, std::string(type).c_str(), value.data(),
                               value.size(), LDIF_LINE_WIDTH_MAX);
    if (line == nullptr) {
        throw std::bad_alloc();  // its only failure, as for the strings around it
    }
    text.append(line);
    ber_memfree(line);
}
