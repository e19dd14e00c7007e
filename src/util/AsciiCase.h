#pragma once
// ASCII letter case, the only case the program folds: a-z and A-Z change, every other byte
// (UTF-8 included) stays. Inline, since names are matched this way once per object listed or
// removed.

#include <algorithm>
#include <string>
#include <string_view>

constexpr char UpperAsciiChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char LowerAsciiChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string UpperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), UpperAsciiChar);
    return text;
}

inline std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerAsciiChar);
    return text;
}

inline bool SameTextAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperAsciiChar(x) == UpperAsciiChar(y);
           });
}
