#pragma once
// Lines kept in order: they stay where they arrived and their order is held in short sorted
// blocks of positions. A line's place is found by binary searches, and adding it moves only
// the positions after it in its block, so adding costs a walk over the block sizes and a
// move of at most one block: linear in the number of lines, with a small share of it,
// however the lines arrive.

#include <string>
#include <vector>

#include "TListBoxText.h"

class TSortedLines {
public:
    int Count() const { return static_cast<int>(entries.size()); }
    // Puts the line after the lines ordered before or equal to it and returns how many those
    // are.
    int Insert(TLineKey key, TListBoxLine line);
    // Hands over every line in order and leaves none.
    std::vector<TListBoxLine> TakeAll();
    void Clear();

private:
    struct TEntry {
        TLineKey key;
        TListBoxLine line;
    };
    std::vector<TEntry> entries;           // in arrival order
    std::vector<std::vector<int>> blocks;  // positions in entries, in order
};
