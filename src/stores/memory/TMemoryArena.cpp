#include "TMemoryArena.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;
// A small tree's names take a small block; a large one's grow to huge pages.
constexpr size_t kFirstTextBlock = 64 * 1024;

// The size of the next block of a store that fills one block after another: a small
// store's first block is small, and each one after doubles, up to a huge page.
size_t NextFillingSize(size_t filling) {
    return filling == 0 ? kFirstTextBlock : std::min(2 * filling, kHugePage);
}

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

namespace {

void TouchPages(void* block, size_t bytes) {
    // Older kernels lack the advice: each page is written then.
    if (madvise(block, bytes, MADV_POPULATE_WRITE) != 0) {
        for (size_t at = 0; at < bytes; at += 4096) {
            static_cast<volatile char*>(block)[at] = 0;
        }
    }
}

}  // namespace

TBlocksAhead::~TBlocksAhead() {
    if (touching.joinable()) {
        touching.join();
    }
    if (next != nullptr) {
        DeleteArenaBlock(next);
    }
}

void* TBlocksAhead::Take() {
    void* block = next;
    if (touching.joinable()) {
        touching.join();
    }
    if (block == nullptr) {
        block = NewArenaBlock(bytes);
    }
    next = nullptr;
    if (++taken >= 2) {
        next = NewArenaBlock(bytes);
        // The thread takes no signal: the program's handlers expect the thread that started
        // it. Without a thread the block's pages are cleared as they are first used.
        sigset_t every;
        sigset_t saved;
        sigfillset(&every);
        pthread_sigmask(SIG_BLOCK, &every, &saved);
        try {
            touching = std::thread(TouchPages, next, bytes);
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }
    return block;
}

namespace {

// Tables this large take blocks of their own, handed back when they are.
constexpr size_t kLargestPooledTable = 256 * 1024;
constexpr size_t kSmallestTable = sizeof(void*);

size_t SizeClass(size_t bytes) {
    size_t size = kSmallestTable;
    size_t index = 0;
    while (size < bytes) {
        size *= 2;
        ++index;
    }
    return index;
}

}  // namespace

TTablePool::TTablePool() : ahead(kHugePage) {}

TTablePool::~TTablePool() {
    for (void* block : blocks) {
        DeleteArenaBlock(block);
    }
}

void* TTablePool::Take(size_t bytes) {
    if (bytes > kLargestPooledTable) {
        return NewArenaBlock(bytes);
    }
    size_t index = SizeClass(bytes);
    if (void* table = given[index]) {
        std::memcpy(&given[index], table, sizeof(void*));
        return table;
    }
    size_t size = kSmallestTable << index;
    if (size > free) {
        // The rest of the block is left: tables round to powers of two, so little is. A small
        // tree's tables take a small block, as its names do; a large one's grow to huge pages.
        fillingSize = NextFillingSize(fillingSize);
        while (fillingSize < size) {
            fillingSize *= 2;
        }
        blocks.reserve(blocks.size() + 1);
        blocks.push_back(fillingSize == kHugePage ? ahead.Take() : NewArenaBlock(fillingSize));
        next = static_cast<char*>(blocks.back());
        free = fillingSize;
    }
    void* table = next;
    next += size;
    free -= size;
    return table;
}

void TTablePool::Give(void* table, size_t bytes) {
    if (bytes > kLargestPooledTable) {
        DeleteArenaBlock(table);
        return;
    }
    size_t index = SizeClass(bytes);
    std::memcpy(table, &given[index], sizeof(void*));
    given[index] = table;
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
            fillingSize = NextFillingSize(fillingSize);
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
