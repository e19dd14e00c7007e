#include "TMemoryArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;
// A small tree's names take a small block; a large one's grow to huge pages.
constexpr size_t kFirstTextBlock = 64 * 1024;

}  // namespace

void* NewArenaBlock(size_t bytes) {
    // A block of half a huge page or more is rounded up to whole ones.
    bool huge = bytes >= kHugePage / 2;
    size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = huge ? std::aligned_alloc(kHugePage, rounded) : std::malloc(bytes);
    if (block == nullptr) {
        throw std::bad_alloc();  // as operator new would
    }
    if (huge) {
        // Only a hint: without huge pages the block is the same memory in small ones.
        madvise(block, rounded, MADV_HUGEPAGE);
    }
    return block;
}

void DeleteArenaBlock(void* block) {
    std::free(block);
}

TTextStore::~TTextStore() {
    for (char* block : blocks) {
        DeleteArenaBlock(block);
    }
}

std::string_view TTextStore::Keep(std::string_view text) {
    if (text.empty()) {
        return std::string_view();
    }
    char* into = nullptr;
    blocks.reserve(blocks.size() + 1);
    if (text.size() > kFirstTextBlock / 4) {
        // A long text gets a block of its own; the one being filled stays the next.
        blocks.push_back(static_cast<char*>(NewArenaBlock(text.size())));
        into = blocks.back();
    } else {
        if (text.size() > free) {
            fillingSize = fillingSize == 0 ? kFirstTextBlock : std::min(2 * fillingSize, kHugePage);
            blocks.push_back(static_cast<char*>(NewArenaBlock(fillingSize)));
            next = blocks.back();
            free = fillingSize;
        }
        into = next;
        next += text.size();
        free -= text.size();
    }
    std::memcpy(into, text.data(), text.size());
    return std::string_view(into, text.size());
}
