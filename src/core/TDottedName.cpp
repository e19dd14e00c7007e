#include "TDottedName.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

bool IsTypeName(std::string_view text) {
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

// One part of a component, `text` as unescaped: `typeEnd` is where its first unescaped '='
// stood, or npos. The first part goes into the component itself, the others after it.
TNWCode FinishPart(std::string& text, size_t& typeEnd, bool first, TRdn& rdn) {
    std::string_view whole = text;
    bool typed = typeEnd != std::string::npos && IsTypeName(whole.substr(0, typeEnd));
    std::string_view value = typed ? whole.substr(typeEnd + 1) : whole;
    if (value.empty() || (!first && rdn.type.empty() == typed)) {
        return kErrBadName;
    }
    TAva* part = first ? nullptr : &rdn.more.emplace_back();
    std::string& type = first ? rdn.type : part->type;
    type.clear();
    if (typed) {
        for (char c : whole.substr(0, typeEnd)) {
            type += UpperAsciiChar(c);
        }
    }
    (first ? rdn.value : part->value).assign(value);
    text.clear();
    typeEnd = std::string::npos;
    return 0;
}

// The unescaped text of the part being parsed, reused from one name to the next.
std::string& ParsedPart() {
    thread_local std::string part;
    return part;
}

// A byte of a dotted name that is not simply part of a value.
bool IsMeaningful(char c) {
    return c == '\\' || c == '.' || c == '+' || c == '=';
}

// The components of `text`: one more than its unescaped dots.
size_t CountComponents(std::string_view text) {
    size_t count = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '.') {
            ++count;
        }
    }
    return count;
}

size_t EscapedSize(const std::string& value) {
    size_t size = value.size();
    for (char c : value) {
        size += c == '.' || c == '\\' || c == '+' || c == '=' ? 1 : 0;
    }
    return size;
}

size_t PartSize(const std::string& type, const std::string& value, bool typeless) {
    return (!typeless && !type.empty() ? type.size() + 1 : 0) + EscapedSize(value);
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

// The components already in `name` are filled again in place, so that a name parsed over
// the last one costs no allocation.
TNWCode ParseDottedName(std::string_view text, TDottedName& name) {
    if (name.empty()) {
        name.reserve(CountComponents(text));
    }
    size_t used = 0;
    auto nextComponent = [&]() -> TRdn& {
        if (used == name.size()) {
            name.emplace_back();
        } else {
            name[used].more.clear();
        }
        return name[used++];
    };
    std::string& part = ParsedPart();
    part.clear();
    TRdn* component = nullptr;
    bool first = true;
    size_t typeEnd = std::string::npos;
    TNWCode code = 0;
    for (size_t i = 0; i < text.size() && code == 0; ++i) {
        // What lies before the next byte that means something is taken in one piece.
        size_t next = i;
        while (next < text.size() && !IsMeaningful(text[next])) {
            ++next;
        }
        part.append(text.substr(i, next - i));
        if ((i = next) == text.size()) {
            break;
        }
        char c = text[i];
        if (c == '\\') {
            if (++i == text.size()) {
                code = kErrBadName;
                break;
            }
            part += text[i];
        } else if (c == '.' || c == '+') {
            if (first) {
                component = &nextComponent();
            }
            code = FinishPart(part, typeEnd, first, *component);
            first = c == '.';
        } else {
            if (c == '=' && typeEnd == std::string::npos) {
                typeEnd = part.size();
            }
            part += c;
        }
    }
    if (code == 0) {
        if (first) {
            component = &nextComponent();
        }
        code = FinishPart(part, typeEnd, first, *component);
    }
    name.resize(code == 0 ? used : 0);
    return code;
}

size_t FormattedSize(const TDottedName& name, bool typeless) {
    if (name.empty()) {
        return std::char_traits<char>::length(kRootName);
    }
    size_t size = name.size() - 1;  // the dots between components
    for (const TRdn& rdn : name) {
        size += PartSize(rdn.type, rdn.value, typeless);
        for (const TAva& part : rdn.more) {
            size += 1 + PartSize(part.type, part.value, typeless);
        }
    }
    return size;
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
    if (given.more.size() != actual.more.size() || RdnValueKey(given) != RdnValueKey(actual)) {
        return false;
    }
    return given.type.empty() || RdnTypedKey(given) == RdnTypedKey(actual);
}
