#pragma once
// The lines a list box shows, each with its key: a line is found by position at once, and
// lines that arrive in any order are filed among them and merged in, in one pass. The queue
// grows at either end without moving what is there. The lines' characters are kept here too,
// for the lines shown and those on their way in alike.

#include <deque>
#include <string_view>
#include <vector>

#include "TLineStore.h"
#include "TListBoxText.h"

class TListBoxRows {
public:
    int Count() const { return static_cast<int>(rows.size()); }
    // index must lie in 0..Count()-1.
    std::string_view At(int index) const { return rows[index].text; }
    // A copy of text to hand to Append, MergeInOrder or Prepend, valid until Clear.
    std::string_view Keep(std::string_view text) { return store.Keep(text); }
    // Both take the lines out of `more`, which keeps its memory for the next batch.
    void Append(std::vector<std::string_view>& more);
    // Puts lines that arrived in any order in order, equal ones keeping theirs, each after
    // the shown lines ordered before or equal to it; the shown lines must be in order.
    void MergeInOrder(std::vector<std::string_view>& more);
    // How many lines the last merge put before the line that was shown at `row` ahead of it.
    int MergedBefore(int row) const;
    void Prepend(std::string_view text);
    // Puts every line in order; lines that compare equal keep their order.
    void SortAll();
    // Every line goes, those kept and not yet handed in too.
    void Clear();

private:
    struct TRow {
        std::string_view text;
        TLineKey key;
    };
    void FileInOrder(const std::vector<std::string_view>& more);
    void SortOrder(const std::vector<std::string_view>& more);
    int UpperBoundFrom(int start, const TLineKey& key, std::string_view text) const;

    TLineStore store;
    std::deque<TRow> rows;
    // A merge's filing: the keys of the lines (empty until a comparison needs one), the lines'
    // positions in order, and for each of those how many shown lines precede it. Kept from batch to
    // batch, so that a batch writes into memory the last one touched rather than into fresh pages.
    std::vector<TLineKey> keys;
    std::vector<int> order;
    std::vector<int> shownBefore;
    // The sort's: where each run in order ends, and the runs merged.
    std::vector<size_t> runEnds;
    std::vector<int> merged;
};
