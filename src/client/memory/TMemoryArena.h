#pragma once
// Where a memory tree keeps its entries and their names: in blocks of many each, so that a
// tree of a million objects costs a few hundred allocations rather than millions. Nothing is
// handed back before the arena goes: a removed entry keeps its place, as a listing's
// position would.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

template <typename TItem>
class TBlockArena {
public:
    explicit TBlockArena(size_t blockSize) : blockSize(blockSize) {}

    // A default-made item that lives as long as the arena.
    TItem* New() {
        if (blocks.empty() || used == blockSize) {
            // Each item made by its own constructor, not zeroed first as make_unique would.
            blocks.push_back(std::unique_ptr<TItem[]>(new TItem[blockSize]));
            used = 0;
        }
        return &blocks.back()[used++];
    }

private:
    size_t blockSize;
    size_t used = 0;
    std::vector<std::unique_ptr<TItem[]>> blocks;
};

// Text copied into blocks; each view handed out lives as long as the store.
class TTextStore {
public:
    std::string_view Keep(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> blocks;
    size_t free = 0;  // bytes left at the end of the last block
    char* next = nullptr;
};
