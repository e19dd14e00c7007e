#include "TDottedName.h"

#include <cctype>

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

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// One component: `typeEnd` is where its first unescaped '=' stood, or npos.
TNWCode FinishComponent(std::string& text, size_t typeEnd, TDottedName& name) {
    TRdn rdn;
    if (typeEnd != std::string::npos && IsTypeName(text.substr(0, typeEnd))) {
        rdn.type = UpperAscii(text.substr(0, typeEnd));
        rdn.value = text.substr(typeEnd + 1);
    } else {
        rdn.value = text;
    }
    if (rdn.value.empty()) {
        return kErrBadName;
    }
    name.push_back(std::move(rdn));
    text.clear();
    return 0;
}

}  // namespace

TNWCode ParseDottedName(const std::string& text, TDottedName& name) {
    name.clear();
    std::string component;
    size_t typeEnd = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            if (++i == text.size()) {
                return kErrBadName;
            }
            component += text[i];
        } else if (c == '.') {
            if (TNWCode code = FinishComponent(component, typeEnd, name)) {
                return code;
            }
            typeEnd = std::string::npos;
        } else {
            if (c == '=' && typeEnd == std::string::npos) {
                typeEnd = component.size();
            }
            component += c;
        }
    }
    return FinishComponent(component, typeEnd, name);
}

std::string FormatRdn(const TRdn& rdn, bool typeless) {
    std::string text;
    if (!typeless && !rdn.type.empty()) {
        text = rdn.type + "=";
    }
    for (char c : rdn.value) {
        if (c == '.' || c == '\\' || c == '+' || c == '=') {
            text += '\\';
        }
        text += c;
    }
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
        text += FormatRdn(rdn, typeless);
    }
    return text;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}
