#pragma once
// The order of a list box's lines: as a reader expects an alphabetical list, letter case
// ignored, punctuation before digits and letters, an accented letter beside its base letter
// (one collation for every list, whatever the desktop's language). Lines the collation holds
// equal are ordered byte by byte with the ASCII letters folded to upper case.

#include <QCollatorSortKey>
#include <memory>
#include <string_view>

// What a line keeps to be ordered. Most pairs of lines are ordered by the collation rank of
// each leading printable ASCII character, read from a table as they are compared, up to where
// they first differ. Only where that cannot settle it (a character beyond those, or the same
// first kRanked characters throughout) is the collation's own sort key made, once, and kept
// here. Nothing else is kept, so a line's key costs nothing until then.
struct TLineKey {
    static constexpr size_t kRanked = 64;
    mutable std::unique_ptr<QCollatorSortKey> full;
};

// Orders text (with its key) against other (with its key).
int CompareLines(const TLineKey& key, std::string_view text, const TLineKey& otherKey,
                 std::string_view other);
