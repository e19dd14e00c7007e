#pragma once
// The lines a list box shows, with their keys beside them in a second queue: a line is
// found by position at once and a text's place in order by a binary search over the keys.
// Lines that arrive are merged in together, in one pass; the queues grow at the end without
// moving what is there.

#include <deque>
#include <string>
#include <vector>

#include "TListBoxText.h"

class TListBoxRows {
public:
    int Count() const { return static_cast<int>(lines.size()); }
    // index must lie in 0..Count()-1.
    const TListBoxLine& At(int index) const { return lines[index]; }
    // index must lie in 0..Count(); moves the lines after it.
    void InsertAt(int index, TListBoxLine line);
    void Append(std::vector<TListBoxLine>&& more);
    // Merges lines that are in order, each knowing how many of these lines precede it; each
    // goes after the lines ordered before or equal to it.
    void MergeInOrder(std::vector<TListBoxLine>&& more);
    // Puts lines that arrived in any order in order, equal ones keeping theirs, and tells each
    // how many of these lines precede it, ready for MergeInOrder.
    void FileInOrder(std::vector<TListBoxLine>& more) const;
    // Index of the first line not ordered before text, or after it (Count() when none).
    int LowerBound(const std::string& text) const;
    int UpperBound(const TLineKey& key, const std::string& text) const;
    // Index of the first line equal to text ignoring ASCII case, or -1; a linear search.
    int Find(const std::string& text) const;
    // Puts every line in order; lines that compare equal keep their order.
    void SortAll();
    void Clear();

private:
    int UpperBoundFrom(int start, const TLineKey& key, const std::string& text) const;

    std::deque<TListBoxLine> lines;
    std::deque<TLineKey> keys;  // keys[i] is the key of lines[i]
};
