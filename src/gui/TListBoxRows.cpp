#include "TListBoxRows.h"

#include <algorithm>
#include <numeric>
#include <ranges>
#include <utility>

void TListBoxRows::Append(std::vector<std::string_view>& more) {
    for (std::string_view text : more) {
        rows.push_back({text, {}});
    }
    more.clear();
}

void TListBoxRows::Prepend(std::string_view text) {
    rows.push_front({text, {}});
}

void TListBoxRows::Clear() {
    rows.clear();
    store.Clear();
}

void TListBoxRows::FileInOrder(const std::vector<std::string_view>& more) {
    keys.clear();
    keys.resize(more.size());
    // Positions are sorted, not the lines, so that each line moves once.
    order.resize(more.size());
    std::iota(order.begin(), order.end(), 0);
    SortOrder(more);
    shownBefore.clear();
    int shown = 0;
    for (int index : order) {
        shown = UpperBoundFrom(shown, keys[index], more[index]);
        shownBefore.push_back(shown);
    }
}

// The runs already in order are found first and merged in pairs, each merge taking equal
// lines from the earlier run first: lines that arrive in long runs in order (the objects of
// one container, one after the other) cost few comparisons, and lines in any order about as
// many as a merge sort.
void TListBoxRows::SortOrder(const std::vector<std::string_view>& more) {
    auto before = [&](int a, int b) {
        return CompareLines(keys[a], more[a], keys[b], more[b]) < 0;
    };
    runEnds.clear();
    for (size_t i = 1; i <= order.size(); ++i) {
        if (i == order.size() || before(order[i], order[i - 1])) {
            runEnds.push_back(i);
        }
    }
    merged.resize(order.size());
    while (runEnds.size() > 1) {
        size_t start = 0;
        size_t kept = 0;
        for (size_t run = 0; run < runEnds.size(); run += 2) {
            size_t middle = runEnds[run];
            size_t end = run + 1 < runEnds.size() ? runEnds[run + 1] : middle;
            std::merge(order.begin() + start, order.begin() + middle, order.begin() + middle,
                       order.begin() + end, merged.begin() + start, before);
            runEnds[kept++] = end;
            start = end;
        }
        runEnds.resize(kept);
        std::swap(order, merged);
    }
}

// From the back, so that every shown line moves once and nothing else is allocated.
void TListBoxRows::MergeInOrder(std::vector<std::string_view>& more) {
    FileInOrder(more);
    size_t shown = rows.size();
    rows.resize(shown + more.size());
    size_t write = rows.size();
    for (size_t i = order.size(); i-- > 0;) {
        auto before = static_cast<size_t>(shownBefore[i]);
        while (shown > before) {
            rows[--write] = std::move(rows[--shown]);
        }
        auto index = static_cast<size_t>(order[i]);
        rows[--write] = {more[index], std::move(keys[index])};
    }
    more.clear();
}

int TListBoxRows::MergedBefore(int row) const {
    return static_cast<int>(std::upper_bound(shownBefore.begin(), shownBefore.end(), row) -
                            shownBefore.begin());
}

void TListBoxRows::SortAll() {
    std::vector<std::string_view> texts;
    texts.reserve(rows.size());
    for (const TRow& row : rows) {
        texts.push_back(row.text);
    }
    rows.clear();
    MergeInOrder(texts);
}

// The first line from start on ordered after text, found by steps that double and then a
// binary search: a batch in order costs a walk over the lines it passes, at most.
int TListBoxRows::UpperBoundFrom(int start, const TLineKey& key, std::string_view text) const {
    auto before = [&](int i) { return CompareLines(rows[i].key, rows[i].text, key, text) <= 0; };
    int low = start;
    int high = start;
    for (int step = 1; high < Count() && before(high); step *= 2) {
        low = high + 1;
        high = std::min(Count(), high + step);
    }
    auto range = std::views::iota(low, high);
    return low + static_cast<int>(std::ranges::partition_point(range, before) - range.begin());
}
