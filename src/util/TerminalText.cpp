/*
 * Escapes text only when the descriptor it goes to is a terminal.
 */
#include "TerminalText.h"

#include <unistd.h>

#include "EscapedText.h"

bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

std::string TextForOutput(int fd, const std::string& text) {
    return IsTerminal(fd) ? EscapedText(text) : text;
}
