#include "TListBoxText.h"

#include <algorithm>
#include <cstring>

namespace {

unsigned char FoldAscii(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

}  // namespace

int CompareTextAscii(const std::string& a, const std::string& b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            int difference = FoldAscii(a[i]) - FoldAscii(b[i]);
            if (difference != 0) {
                return difference;
            }
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

TLineKey::TLineKey(const std::string& text) : bytes{} {
    size_t length = std::min(text.size(), kSize);
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>(FoldAscii(text[i]));
    }
}

int CompareLines(const TLineKey& key, const std::string& text, const TLineKey& otherKey,
                 const std::string& other) {
    int difference = std::memcmp(key.bytes, otherKey.bytes, TLineKey::kSize);
    return difference != 0 ? difference : CompareTextAscii(text, other);
}
