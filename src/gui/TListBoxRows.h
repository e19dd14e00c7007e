#pragma once
// The lines a list box shows, each with its key: a line is found by position at once, and
// lines that arrive in any order are filed among them and merged in, in one pass. The queue
// grows at either end without moving what is there.

#include <deque>
#include <string>
#include <vector>

#include "TListBoxText.h"

class TListBoxRows {
public:
    int Count() const { return static_cast<int>(rows.size()); }
    // index must lie in 0..Count()-1.
    const std::string& At(int index) const { return rows[index].text; }
    // Both take the lines out of `more`, which keeps its memory for the next batch.
    void Append(std::vector<std::string>& more);
    // Puts lines that arrived in any order in order, equal ones keeping theirs, each after
    // the shown lines ordered before or equal to it; the shown lines must be in order.
    void MergeInOrder(std::vector<std::string>& more);
    // How many lines the last merge put before the line that was shown at `row` ahead of it.
    int MergedBefore(int row) const;
    void Prepend(const std::string& text);
    // Puts every line in order; lines that compare equal keep their order.
    void SortAll();
    void Clear() { rows.clear(); }

private:
    struct TRow {
        std::string text;
        TLineKey key;
    };
    void FileInOrder(const std::vector<std::string>& more);
    void SortOrder(const std::vector<std::string>& more);
    int UpperBoundFrom(int start, const TLineKey& key, const std::string& text) const;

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
