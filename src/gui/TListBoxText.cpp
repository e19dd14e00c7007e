#include "TListBoxText.h"

#include <QCollator>
#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "AsciiCase.h"

namespace {

// Ranks: 0 after the text's end, 1 and up for printable ASCII characters in collation order
// (equal for characters the collation holds equal, as a letter's two cases), kUnknown for
// every other byte.
constexpr unsigned char kEnd = 0;
constexpr unsigned char kUnknown = 0xFF;

// Pinned to one language, so that lists sort alike on every desktop and in the tests.
const QCollator& LineCollator() {
    static const QCollator collator = [] {
        QCollator made(QLocale(QLocale::English, QLocale::UnitedStates));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setIgnorePunctuation(false);
        made.setNumericMode(false);
        return made;
    }();
    return collator;
}

// The rank of every byte, found by sorting the printable ASCII characters with the
// collation itself; each of them has one weight of its own at the first level, so ranks
// that differ order two texts as the collation does.
const std::array<unsigned char, 256>& Ranks() {
    static const std::array<unsigned char, 256> ranks = [] {
        std::array<unsigned char, 256> made;
        made.fill(kUnknown);
        std::vector<QChar> printable;
        for (char c = ' '; c <= '~'; ++c) {
            printable.push_back(QLatin1Char(c));
        }
        const QCollator& collator = LineCollator();
        auto compare = [&](QChar a, QChar b) { return collator.compare(&a, 1, &b, 1); };
        std::stable_sort(printable.begin(), printable.end(),
                         [&](QChar a, QChar b) { return compare(a, b) < 0; });
        unsigned char rank = 0;
        for (size_t i = 0; i < printable.size(); ++i) {
            if (i == 0 || compare(printable[i - 1], printable[i]) != 0) {
                ++rank;
            }
            made[printable[i].unicode()] = rank;
        }
        return made;
    }();
    return ranks;
}

const QCollatorSortKey& FullKey(const TLineKey& key, std::string_view text) {
    if (!key.full) {
        key.full = std::make_unique<QCollatorSortKey>(LineCollator().sortKey(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
    }
    return *key.full;
}

// Whether each byte of a word is printable ASCII (0x20 to 0x7E), so that each has a rank.
bool AllRanked(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHigh = 0x8080808080808080;
    uint64_t below = (word - 0x20 * kOnes) & ~word & kHigh;
    uint64_t above = ((word + kOnes) | word) & kHigh;
    return (below | above) == 0;
}

// How many leading bytes two texts share, eight at a time, as long as each has a rank and
// within the ranked characters: lines of a log share long beginnings.
size_t SharedRankedWords(std::string_view text, std::string_view other) {
    size_t length = std::min({text.size(), other.size(), TLineKey::kRanked});
    size_t shared = 0;
    for (; shared + sizeof(uint64_t) <= length; shared += sizeof(uint64_t)) {
        uint64_t mine = 0;
        uint64_t theirs = 0;
        std::memcpy(&mine, text.data() + shared, sizeof mine);
        std::memcpy(&theirs, other.data() + shared, sizeof theirs);
        if (mine != theirs || !AllRanked(mine)) {
            break;
        }
    }
    return shared;
}

// Byte by byte, the ASCII letters folded to upper case.
int CompareTextAscii(std::string_view a, std::string_view b) {
    auto folded = [](char c) { return static_cast<unsigned char>(UpperAsciiChar(c)); };
    auto order = std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(),
        [&](char x, char y) { return folded(x) <=> folded(y); });
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

// The ranks decide at the first position where they differ, the end of a text ranking below
// every character. A character without a rank there or before, or the same ranks over the
// first kRanked characters of two texts longer than that, leave it to the collation's sort
// keys; the same ranks up to both texts' end mean the collation holds them equal.
int CompareLines(const TLineKey& key, std::string_view text, const TLineKey& otherKey,
                 std::string_view other) {
    const std::array<unsigned char, 256>& rankOf = Ranks();
    for (size_t i = SharedRankedWords(text, other); i < TLineKey::kRanked; ++i) {
        bool mineEnds = i >= text.size();
        bool theirsEnd = i >= other.size();
        if (mineEnds && theirsEnd) {
            return CompareTextAscii(text, other);
        }
        unsigned char mine = mineEnds ? kEnd : rankOf[static_cast<unsigned char>(text[i])];
        unsigned char theirs = theirsEnd ? kEnd : rankOf[static_cast<unsigned char>(other[i])];
        if (mine == kUnknown || theirs == kUnknown) {
            break;
        }
        if (mine != theirs) {
            return mine - theirs;
        }
    }
    int difference = FullKey(key, text).compare(FullKey(otherKey, other));
    return difference != 0 ? difference : CompareTextAscii(text, other);
}
