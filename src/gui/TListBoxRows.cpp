#include "TListBoxRows.h"

#include <algorithm>
#include <numeric>
#include <utility>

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
}

int TListBoxRows::LowerBound(const std::string& text) const {
    TLineKey key(text);
    int low = 0;
    int high = Count();
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (CompareLines(keys[middle], lines[middle].text, key, text) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

int TListBoxRows::UpperBound(const std::string& text) const {
    TLineKey key(text);
    int low = 0;
    int high = Count();
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (CompareLines(key, text, keys[middle], lines[middle].text) < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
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
    std::vector<TListBoxLine> sortedLines;
    std::vector<TLineKey> sortedKeys;
    sortedLines.reserve(lines.size());
    sortedKeys.reserve(keys.size());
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
