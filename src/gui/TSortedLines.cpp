/*
 * Keeps lines sorted by ordering position numbers instead of moving the lines themselves. Insert
 * finds the block and then the place within it, both by binary search with the same comparison,
 * and counts the earlier lines from the block sizes. TakeAll walks the blocks in order and moves
 * the lines out. No block may stay empty between calls, because the search reads the last position
 * of the blocks it probes.
 */
#include "TSortedLines.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// A block that grows past this is split in two halves.
constexpr size_t kLongestBlock = 1024;

}  // namespace

int TSortedLines::Insert(TLineKey key, TListBoxLine line) {
    auto after = [&](int position) {
        const TEntry& entry = entries[position];
        return CompareLines(key, line.text, entry.key, entry.line.text) < 0;
    };
    // The first block whose last line is ordered after the new one, or else the last block.
    auto block = std::partition_point(blocks.begin(), blocks.end(),
                                      [&](const std::vector<int>& b) { return !after(b.back()); });
    if (block == blocks.end()) {
        if (blocks.empty()) {
            blocks.emplace_back();
        }
        block = std::prev(blocks.end());
    }
    auto place = std::partition_point(block->begin(), block->end(),
                                      [&](int position) { return !after(position); });
    int before = static_cast<int>(place - block->begin());
    for (auto earlier = blocks.begin(); earlier != block; ++earlier) {
        before += static_cast<int>(earlier->size());
    }
    // Count() is read before the push below, so it is the index the new entry is about to get.
    block->insert(place, Count());
    entries.push_back({std::move(key), std::move(line)});
    if (block->size() > kLongestBlock) {
        // With 1025 positions, 512 stay here and 513 go to a new block right after.
        auto half = block->begin() + static_cast<std::ptrdiff_t>(block->size() / 2);
        std::vector<int> second(half, block->end());
        block->erase(half, block->end());
        blocks.insert(std::next(block), std::move(second));
    }
    return before;
}

std::vector<TListBoxLine> TSortedLines::TakeAll() {
    std::vector<TListBoxLine> taken;
    taken.reserve(entries.size());
    for (const std::vector<int>& block : blocks) {
        for (int position : block) {
            taken.push_back(std::move(entries[position].line));
        }
    }
    Clear();
    return taken;
}

void TSortedLines::Clear() {
    entries.clear();
    blocks.clear();
}
