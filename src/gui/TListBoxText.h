#pragma once
// The order of a list box's lines: as a reader expects an alphabetical list, letter case
// ignored, punctuation before digits and letters, an accented letter beside its base letter
// (one collation for every list, whatever the desktop's language). Lines the collation holds
// equal are ordered byte by byte with the ASCII letters folded to upper case.

#include <QCollatorSortKey>
#include <cstddef>
#include <optional>
#include <string>

// A line's key, made once per line. Its first part costs a table lookup per character: the
// collation rank of each leading printable ASCII character, which settles the order of most
// pairs of lines where they first differ. Only where that cannot (a character beyond those,
// or the same first characters throughout) is the collation's own sort key made, once, and
// kept.
struct TLineKey {
    static constexpr size_t kSize = 64;
    TLineKey() = default;  // the empty text's
    explicit TLineKey(const std::string& text);

    unsigned char ranks[kSize] = {};
    mutable std::optional<QCollatorSortKey> full;
};

// Orders text (with its key) against other (with its key).
int CompareLines(const TLineKey& key, const std::string& text, const TLineKey& otherKey,
                 const std::string& other);
