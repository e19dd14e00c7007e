#include "TMemoryArena.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kTextBlockSize = 256 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;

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

std::string_view TTextStore::Keep(std::string_view text) {
    if (text.empty()) {
        return std::string_view();
    }
    char* into = nullptr;
    if (text.size() > kTextBlockSize / 4) {
        // A long text gets a block of its own; the one being filled stays the next.
        blocks.push_back(std::unique_ptr<char[]>(new char[text.size()]));
        into = blocks.back().get();
    } else {
        if (text.size() > free) {
            blocks.push_back(std::unique_ptr<char[]>(new char[kTextBlockSize]));
            next = blocks.back().get();
            free = kTextBlockSize;
        }
        into = next;
        next += text.size();
        free -= text.size();
    }
    std::memcpy(into, text.data(), text.size());
    return std::string_view(into, text.size());
}
