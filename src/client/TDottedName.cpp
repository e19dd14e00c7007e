/*
 * Turns dotted names into lists of components and back, and builds the keys by which components
 * are compared. ParseDottedName walks the text once: FinishPart closes a part at each unescaped
 * '+' or '.', and FinishComponent gathers the parts of one component. Formatting goes the other
 * way through AppendRdn, which puts the escapes back. RdnFits compares a given component with an
 * actual one by keys that ignore letter case and the order of parts.
 */
#include "TDottedName.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

bool IsTypeName(const std::string& text) {
    if (text.empty() || std::isalpha(static_cast<unsigned char>(text[0])) == 0) {
        return false;
    }
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') {
            return false;
        }
    }
    return true;
}

// One part of a component: `typeEnd` is where its first unescaped '=' stood, or npos.
TNWCode FinishPart(std::string& text, size_t& typeEnd, std::vector<TAva>& parts) {
    TAva part;
    // "ou=Sales" gives type "OU" and value "Sales"; "1st=x" opens with a digit, so the whole text
    // stays the value.
    if (typeEnd != std::string::npos && IsTypeName(text.substr(0, typeEnd))) {
        part.type = UpperAscii(text.substr(0, typeEnd));
        part.value = text.substr(typeEnd + 1);
    } else {
        part.value = text;
    }
    // A component is typed or typeless throughout: "CN=a+b" is refused, and so are "CN=" and two
    // dots in a row.
    if (part.value.empty() || (!parts.empty() && parts[0].type.empty() != part.type.empty())) {
        return kErrBadName;
    }
    parts.push_back(std::move(part));
    text.clear();
    typeEnd = std::string::npos;
    return 0;
}

// Needs at least one part, which the FinishPart call before it has added; parts[0] becomes the
// component's own type and value.
void FinishComponent(std::vector<TAva>& parts, TDottedName& name) {
    TRdn rdn{std::move(parts[0].type), std::move(parts[0].value)};
    rdn.more.assign(std::make_move_iterator(parts.begin() + 1),
                    std::make_move_iterator(parts.end()));
    name.push_back(std::move(rdn));
    parts.clear();
}

void AppendValue(const std::string& value, std::string& text) {
    for (char c : value) {
        if (c == '.' || c == '\\' || c == '+' || c == '=') {
            text += '\\';
        }
        text += c;
    }
}

}  // namespace

TNWCode ParseDottedName(const std::string& text, TDottedName& name) {
    name.clear();
    std::string part;
    std::vector<TAva> parts;
    size_t typeEnd = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The escaped character skips the tests below, so "a\.b" stays one component and "a\=b"
        // gets no type.
        if (c == '\\') {
            if (++i == text.size()) {
                return kErrBadName;
            }
            part += text[i];
        } else if (c == '.' || c == '+') {
            if (TNWCode code = FinishPart(part, typeEnd, parts)) {
                return code;
            }
            if (c == '.') {
                FinishComponent(parts, name);
            }
        } else {
            if (c == '=' && typeEnd == std::string::npos) {
                typeEnd = part.size();
            }
            part += c;
        }
    }
    // The last component has no dot after it. Empty text and a trailing dot both arrive here with
    // an empty part and are refused.
    if (TNWCode code = FinishPart(part, typeEnd, parts)) {
        return code;
    }
    FinishComponent(parts, name);
    return 0;
}

namespace {

// Appended in place: a name is formatted for every removal's line and length check.
void AppendRdn(const TRdn& rdn, bool typeless, std::string& text) {
    if (!typeless && !rdn.type.empty()) {
        text += rdn.type;
        text += '=';
    }
    AppendValue(rdn.value, text);
    for (const TAva& part : rdn.more) {
        text += '+';
        if (!typeless && !part.type.empty()) {
            text += part.type;
            text += '=';
        }
        AppendValue(part.value, text);
    }
}

}  // namespace

std::string FormatRdn(const TRdn& rdn, bool typeless) {
    std::string text;
    AppendRdn(rdn, typeless, text);
    return text;
}

std::string FormatDottedName(const TDottedName& name, bool typeless) {
    if (name.empty()) {
        return kRootName;
    }
    std::string text;
    for (const TRdn& rdn : name) {
        if (!text.empty()) {
            text += '.';
        }
        AppendRdn(rdn, typeless, text);
    }
    return text;
}

namespace {

// The parts of a multi-valued component in a fixed order, since a server keeps them in an
// order of its own.
std::string SortedParts(const TRdn& rdn, bool typeless) {
    // "CN=a+OU=b" and "OU=B+CN=A" both give "cn=a+ou=b"; FormatRdn escapes a plus inside a value,
    // so it cannot pass for the joint.
    std::vector<std::string> parts{LowerAscii(FormatRdn(TRdn{rdn.type, rdn.value}, typeless))};
    for (const TAva& part : rdn.more) {
        parts.push_back(LowerAscii(FormatRdn(TRdn{part.type, part.value}, typeless)));
    }
    std::sort(parts.begin(), parts.end());
    std::string key;
    for (const std::string& part : parts) {
        key += (key.empty() ? "" : "+") + part;
    }
    return key;
}

}  // namespace

std::string RdnValueKey(const TRdn& rdn) {
    return rdn.more.empty() ? LowerAscii(rdn.value) : SortedParts(rdn, true);
}

std::string RdnTypedKey(const TRdn& rdn) {
    return SortedParts(rdn, false);
}

bool RdnFits(const TRdn& given, const TRdn& actual) {
    // The part counts must agree first: a single value "a+b" and the two parts "a" and "b" share
    // the key "a+b".
    if (given.more.size() != actual.more.size() || RdnValueKey(given) != RdnValueKey(actual)) {
        return false;
    }
    return given.type.empty() || RdnTypedKey(given) == RdnTypedKey(actual);
}
