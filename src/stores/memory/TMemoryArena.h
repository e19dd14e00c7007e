#pragma once
// Where a memory tree keeps its entries and their names: in blocks of many each, so that a
// tree of a million objects costs a few hundred allocations rather than millions. Nothing is
// handed back before the arena goes: a removed entry keeps its place, as a listing's
// position would.

#include <array>
#include <cstddef>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

// Raw memory for the blocks, in huge pages where the system gives them on request: a tree of
// a million entries otherwise spends much of its loading in page faults.
void* NewArenaBlock(size_t bytes);
void DeleteArenaBlock(void* block);

// Blocks of one size for an arena that keeps taking them: from the second on, the one after
// is made while the last is filled, its pages touched on a thread of its own. Fresh memory
// costs most of a large tree's loading in the kernel's clearing of pages, which that thread
// then does beside the loader. A small tree takes one block and no thread.
class TBlocksAhead {
public:
    explicit TBlocksAhead(size_t bytes) : bytes(bytes) {}
    ~TBlocksAhead();
    TBlocksAhead(const TBlocksAhead&) = delete;
    TBlocksAhead& operator=(const TBlocksAhead&) = delete;

    // A block of `bytes` from NewArenaBlock, the caller's to delete.
    void* Take();

private:
    size_t bytes;
    size_t taken = 0;
    void* next = nullptr;  // made ahead, not taken
    std::thread touching;  // of `next`'s pages
};

template <typename TItem>
class TBlockArena {
public:
    explicit TBlockArena(size_t blockSize)
        : blockSize(blockSize), ahead(blockSize * sizeof(TItem)) {}
    ~TBlockArena() {
        for (size_t i = 0; i < blocks.size(); ++i) {
            size_t made = i + 1 == blocks.size() ? used : blockSize;
            for (size_t j = 0; j < made; ++j) {
                blocks[i][j].~TItem();
            }
            DeleteArenaBlock(blocks[i]);
        }
    }
    TBlockArena(const TBlockArena&) = delete;
    TBlockArena& operator=(const TBlockArena&) = delete;

    // A default-made item that lives as long as the arena. Each is made when it is asked
    // for, not a block at a time, so that its memory is written once, while it is at hand.
    TItem* New() {
        if (blocks.empty() || used == blockSize) {
            blocks.reserve(blocks.size() + 1);
            blocks.push_back(static_cast<TItem*>(ahead.Take()));
            used = 0;
        }
        TItem* item = new (blocks.back() + used) TItem();
        ++used;
        return item;
    }

private:
    size_t blockSize;
    size_t used = 0;  // the items made in the last block
    std::vector<TItem*> blocks;
    TBlocksAhead ahead;
};

// Memory for tables that grow by doubling, as a container's children do: each size is
// rounded up to a power of two, and a table given back waits on its size's list for the next
// one of that size. Taken from huge-page blocks, since a million children otherwise cost
// thousands of page faults of small pages, each on fresh memory.
class TTablePool {
public:
    TTablePool();
    ~TTablePool();
    TTablePool(const TTablePool&) = delete;
    TTablePool& operator=(const TTablePool&) = delete;

    void* Take(size_t bytes);
    void Give(void* table, size_t bytes);

private:
    static constexpr size_t kSizes = 64;
    std::array<void*, kSizes> given{};  // each a list linked through its tables' first word
    std::vector<void*> blocks;          // from NewArenaBlock, or `ahead` once they are huge pages
    TBlocksAhead ahead;
    size_t fillingSize = 0;  // of the block being filled
    char* next = nullptr;
    size_t free = 0;  // bytes left at `next`
};

// A std::vector's allocator of a TTablePool.
template <typename TItem>
struct TTableAllocator {
    using value_type = TItem;
    explicit TTableAllocator(TTablePool& pool) : pool(&pool) {}
    template <typename TOther>
    TTableAllocator(const TTableAllocator<TOther>& other) : pool(other.pool) {}
    TItem* allocate(size_t count) { return static_cast<TItem*>(pool->Take(count * sizeof(TItem))); }
    void deallocate(TItem* table, size_t count) { pool->Give(table, count * sizeof(TItem)); }
    bool operator==(const TTableAllocator& other) const { return pool == other.pool; }

    TTablePool* pool;
};

// Text copied into blocks; each view handed out lives as long as the store.
class TTextStore {
public:
    TTextStore() = default;
    ~TTextStore();
    TTextStore(const TTextStore&) = delete;
    TTextStore& operator=(const TTextStore&) = delete;

    std::string_view Keep(std::string_view text);

private:
    std::vector<char*> blocks;  // from NewArenaBlock
    size_t fillingSize = 0;     // of the block being filled
    size_t free = 0;            // bytes left at the end of the block being filled
    char* next = nullptr;
};
