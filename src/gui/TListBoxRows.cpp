#include "TListBoxRows.h"

#include <algorithm>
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
}

void TListBoxRows::Append(std::vector<TListBoxLine>&& more) {
    for (TListBoxLine& line : more) {
        keys.emplace_back(line.text);
        lines.push_back(std::move(line));
    }
}

// From the back, so that every shown line moves once and nothing else is allocated.
void TListBoxRows::MergeInOrder(std::vector<TListBoxLine>&& more) {
    size_t shown = lines.size();
    lines.resize(shown + more.size());
    keys.resize(shown + more.size());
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

int TListBoxRows::LowerBound(const std::string& text) const {
    TLineKey key(text);
    return FirstFailing(0, Count(),
                        [&](int i) { return CompareLines(keys[i], lines[i].text, key, text) < 0; });
}

int TListBoxRows::UpperBound(const TLineKey& key, const std::string& text) const {
    return FirstFailing(
        0, Count(), [&](int i) { return CompareLines(key, text, keys[i], lines[i].text) >= 0; });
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
}

void TListBoxRows::Clear() {
    lines.clear();
    keys.clear();
}
