#pragma once
// Text bound for a terminal: names come from outside and may hold control characters, which a
// terminal would obey (move the cursor, rewrite a line, ring) instead of showing them.

#include <string>

bool IsTerminal(int fd);

// Control characters and bytes that are no UTF-8 shown as escapes: "\r", "\t", "\a" and the
// like for the usual ones, "\x1b" for the others. Everything else is kept as it is.
std::string EscapedForTerminal(const std::string& text);

// `text` as it should reach descriptor `fd`: escaped at a terminal, else byte for byte.
std::string TextForOutput(int fd, const std::string& text);
