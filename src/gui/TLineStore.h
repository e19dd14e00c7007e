#pragma once
// The characters of a list's lines, copied one after the other into large blocks: keeping a
// line costs no allocation of its own, and a line stays where it was put until Clear.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class TLineStore {
public:
    // A view of the copy, valid until Clear.
    std::string_view Keep(std::string_view text);
    void Clear();

private:
    static constexpr size_t kBlockSize = 256 * 1024;

    std::vector<std::unique_ptr<char[]>> blocks;
    size_t room = 0;  // left in the last block
    char* next = nullptr;
};
