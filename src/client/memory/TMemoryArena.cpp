#include "TMemoryArena.h"

#include <cstring>

namespace {

constexpr size_t kTextBlockSize = 256 * 1024;

}  // namespace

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
