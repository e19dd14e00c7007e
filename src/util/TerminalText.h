#pragma once
// Text bound for a terminal: names come from outside and may hold control characters, which a
// terminal would obey (move the cursor, rewrite a line, ring) instead of showing them.

#include <string>

bool IsTerminal(int fd);

// `text` as it should reach descriptor `fd`: escaped at a terminal as names are everywhere
// they are shown (EscapedText), else byte for byte, so that what is piped or redirected holds
// the names as they are.
std::string TextForOutput(int fd, const std::string& text);
