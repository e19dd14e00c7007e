#pragma once
// A list box's line and the order of lines: byte by byte with the ASCII letters folded to
// upper case.

#include <cstddef>
#include <cstdint>
#include <string>

int CompareTextAscii(const std::string& a, const std::string& b);

struct TListBoxLine {
    std::string text;
    intptr_t object = 0;
    // For a line waiting to be shown in a sorted list: how many shown lines precede it.
    int shownBefore = 0;
};

// The first bytes of a text folded to upper case and padded with zero bytes: keys order as
// their texts do wherever they differ, so most comparisons are settled without the texts.
struct TLineKey {
    static constexpr size_t kSize = 48;
    explicit TLineKey(const std::string& text);
    char bytes[kSize];
};

// Orders text (with its key) against other (with its key).
int CompareLines(const TLineKey& key, const std::string& text, const TLineKey& otherKey,
                 const std::string& other);
