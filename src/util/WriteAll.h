#pragma once
// Writing a whole text to a file descriptor, the one loop every layer uses.

#include <cstddef>
#include <string_view>

// Writes all of `text` to `fd`, going on after a signal or a short write. False when the
// descriptor refused it, with errno set (ENOSPC for a write that took nothing); `written`,
// when given, gets how many bytes went before that.
bool WriteAll(int fd, std::string_view text, size_t* written = nullptr);
