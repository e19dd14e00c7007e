/*
 * Fills the newest block from front to back; adding a block moves no earlier one, so views already
 * handed out stay valid.
 */
#include "TLineStore.h"

#include <algorithm>
#include <cstring>

std::string_view TLineStore::Keep(std::string_view text) {
    // With 100 bytes left, a text of 101 starts a new block and those 100 stay unused.
    if (text.size() > room) {
        size_t size = std::max(kBlockSize, text.size());
        blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        next = blocks.back().get();
        room = size;
    }
    char* copy = next;
    std::memcpy(copy, text.data(), text.size());
    next += text.size();
    room -= text.size();
    return {copy, text.size()};
}

void TLineStore::Clear() {
    blocks.clear();
    room = 0;
    next = nullptr;
}
