#include "TListBoxText.h"

#include <QCollator>
#include <algorithm>
#include <array>
#include <compare>
#include <cstring>
#include <vector>

#include "AsciiCase.h"

namespace {

// Ranks of a key: 0 after the text's end, 1 and up for printable ASCII characters in
// collation order (equal for characters the collation holds equal, as a letter's two
// cases), kUnknown from the first other character on.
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

const QCollatorSortKey& FullKey(const TLineKey& key, const std::string& text) {
    if (!key.full) {
        key.full = LineCollator().sortKey(QString::fromStdString(text));
    }
    return *key.full;
}

// Byte by byte, the ASCII letters folded to upper case.
int CompareTextAscii(const std::string& a, const std::string& b) {
    auto folded = [](char c) { return static_cast<unsigned char>(UpperAsciiChar(c)); };
    auto order = std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(),
        [&](char x, char y) { return folded(x) <=> folded(y); });
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

TLineKey::TLineKey(const std::string& text) {
    const std::array<unsigned char, 256>& rankOf = Ranks();
    size_t length = std::min(text.size(), kSize);
    for (size_t i = 0; i < length; ++i) {
        unsigned char rank = rankOf[static_cast<unsigned char>(text[i])];
        if (rank == kUnknown) {
            std::memset(ranks + i, kUnknown, kSize - i);
            return;
        }
        ranks[i] = rank;
    }
}

// The ranks decide at their first difference unless one side is unknown there; the same
// ranks up to both texts' end mean the collation holds them equal. Otherwise the
// collation's sort keys decide.
int CompareLines(const TLineKey& key, const std::string& text, const TLineKey& otherKey,
                 const std::string& other) {
    auto [mine, theirs] = std::mismatch(key.ranks, key.ranks + TLineKey::kSize, otherKey.ranks);
    bool differ = mine != key.ranks + TLineKey::kSize;
    if (differ && *mine != kUnknown && *theirs != kUnknown) {
        return *mine - *theirs;
    }
    int difference = differ || key.ranks[TLineKey::kSize - 1] != kEnd
                         ? FullKey(key, text).compare(FullKey(otherKey, other))
                         : 0;
    return difference != 0 ? difference : CompareTextAscii(text, other);
}
