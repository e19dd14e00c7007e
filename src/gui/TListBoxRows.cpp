#include "TListBoxRows.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// The first index in low..high-1 for which `before` fails, or high; it holds for a prefix.
template <typename TBefore>
int FirstFailing(int low, int high, TBefore before) {
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (before(middle)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

}  // namespace

void TListBoxRows::InsertAt(int index, TListBoxLine line) {
    keys.insert(keys.begin() + index, TLineKey(line.text));
    lines.insert(lines.begin() + index, std::move(line));
    IndexKeys();
}

void TListBoxRows::Append(std::vector<TListBoxLine>&& more) {
    for (TListBoxLine& line : more) {
        keys.emplace_back(line.text);
        lines.push_back(std::move(line));
    }
    IndexKeys();
}

// From the back, so that every shown line moves once and nothing else is allocated.
void TListBoxRows::MergeInOrder(std::vector<TListBoxLine>&& more) {
    size_t shown = lines.size();
    lines.resize(shown + more.size());
    keys.resize(shown + more.size(), TLineKey(std::string()));
    size_t write = lines.size();
    for (size_t i = more.size(); i-- > 0;) {
        auto before = static_cast<size_t>(more[i].shownBefore);
        while (shown > before) {
            --shown;
            --write;
            lines[write] = std::move(lines[shown]);
            keys[write] = keys[shown];
        }
        --write;
        keys[write] = TLineKey(more[i].text);
        lines[write] = std::move(more[i]);
    }
    IndexKeys();
}

void TListBoxRows::FileInOrder(std::vector<TListBoxLine>& more) const {
    std::vector<TLineKey> moreKeys;
    moreKeys.reserve(more.size());
    for (const TListBoxLine& line : more) {
        moreKeys.emplace_back(line.text);
    }
    std::vector<int> order(more.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return CompareLines(moreKeys[a], more[a].text, moreKeys[b], more[b].text) < 0;
    });
    std::vector<TListBoxLine> inOrder;
    inOrder.reserve(more.size());
    int shown = 0;
    for (int index : order) {
        shown = UpperBoundFrom(shown, moreKeys[index], more[index].text);
        inOrder.push_back(std::move(more[index]));
        inOrder.back().shownBefore = shown;
    }
    more = std::move(inOrder);
}

// The first line from start on ordered after text, found by steps that double and then a
// binary search: a batch in order costs a walk over the lines it passes, at most.
int TListBoxRows::UpperBoundFrom(int start, const TLineKey& key, const std::string& text) const {
    auto before = [&](int i) { return CompareLines(keys[i], lines[i].text, key, text) <= 0; };
    int low = start;
    int high = start;
    for (int step = 1; high < Count() && before(high); step *= 2) {
        low = high + 1;
        high = std::min(Count(), high + step);
    }
    return FirstFailing(low, high, before);
}

void TListBoxRows::IndexKeys() {
    samples.clear();
    for (size_t i = 0; i < keys.size(); i += kStride) {
        samples.push_back(keys[i]);
    }
}

// The first index whose line is not before the text, for a test that holds for a prefix of
// the lines. A line whose key is below the text's is before it, and one whose key is above
// is not, so the samples narrow the range to the stride or strides where the keys meet.
template <typename TBefore>
int TListBoxRows::FirstNotBefore(const TLineKey& key, TBefore before) const {
    auto compare = [&](const TLineKey& sample) {
        return std::memcmp(sample.bytes, key.bytes, TLineKey::kSize);
    };
    auto below = std::partition_point(samples.begin(), samples.end(),
                                      [&](const TLineKey& sample) { return compare(sample) < 0; });
    auto notAbove = std::partition_point(
        below, samples.end(), [&](const TLineKey& sample) { return compare(sample) <= 0; });
    int low = std::max(0, static_cast<int>(below - samples.begin()) - 1) * kStride;
    int high = std::min(Count(), static_cast<int>(notAbove - samples.begin()) * kStride);
    return FirstFailing(low, high, before);
}

int TListBoxRows::LowerBound(const std::string& text) const {
    TLineKey key(text);
    return FirstNotBefore(
        key, [&](int i) { return CompareLines(keys[i], lines[i].text, key, text) < 0; });
}

int TListBoxRows::UpperBound(const TLineKey& key, const std::string& text) const {
    return FirstNotBefore(
        key, [&](int i) { return CompareLines(key, text, keys[i], lines[i].text) >= 0; });
}

int TListBoxRows::Find(const std::string& text) const {
    for (int i = 0; i < Count(); ++i) {
        if (CompareTextAscii(lines[i].text, text) == 0) {
            return i;
        }
    }
    return -1;
}

void TListBoxRows::SortAll() {
    std::vector<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return CompareLines(keys[a], lines[a].text, keys[b], lines[b].text) < 0;
    });
    std::deque<TListBoxLine> sortedLines;
    std::deque<TLineKey> sortedKeys;
    for (int index : order) {
        sortedLines.push_back(std::move(lines[index]));
        sortedKeys.push_back(keys[index]);
    }
    lines = std::move(sortedLines);
    keys = std::move(sortedKeys);
    IndexKeys();
}

void TListBoxRows::Clear() {
    lines.clear();
    keys.clear();
    samples.clear();
}
