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
    // A line on its way into the list in order, and how many shown lines precede it there.
    struct TFiledLine {
        std::string text;
        TLineKey key;
        int shownBefore = 0;
    };

    int Count() const { return static_cast<int>(rows.size()); }
    // index must lie in 0..Count()-1.
    const std::string& At(int index) const { return rows[index].text; }
    void Append(std::vector<std::string>&& more);
    void Prepend(const std::string& text);
    // Puts lines that arrived in any order in order, equal ones keeping theirs, each after
    // the shown lines ordered before or equal to it; the shown lines must be in order.
    std::vector<TFiledLine> FileInOrder(std::vector<std::string>&& more) const;
    void MergeInOrder(std::vector<TFiledLine>&& filed);
    // Puts every line in order; lines that compare equal keep their order.
    void SortAll();
    void Clear() { rows.clear(); }

private:
    struct TRow {
        std::string text;
        TLineKey key;
    };
    int UpperBoundFrom(int start, const TLineKey& key, const std::string& text) const;

    std::deque<TRow> rows;
};
