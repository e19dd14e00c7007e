#include "TerminalText.h"

#include <unistd.h>

#include <cstdio>

namespace {

bool IsContinuation(const std::string& text, size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence of a printable character starting at `at`, or 0 for a
// byte that starts none (a stray byte, an overlong form, a surrogate) and for the C1
// controls U+0080 to U+009F, which some terminals obey as well.
size_t PrintableSequenceLength(const std::string& text, size_t at) {
    auto byte = [&](size_t offset) { return static_cast<unsigned char>(text[at + offset]); };
    unsigned char lead = byte(0);
    size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    for (size_t offset = 1; offset < length; ++offset) {
        if (!IsContinuation(text, at + offset)) {
            return 0;
        }
    }
    bool refused = (lead == 0xC2 && byte(1) < 0xA0) || (lead == 0xE0 && byte(1) < 0xA0) ||
                   (lead == 0xED && byte(1) > 0x9F) || (lead == 0xF0 && byte(1) < 0x90) ||
                   (lead == 0xF4 && byte(1) > 0x8F);
    return length > 0 && !refused ? length : 0;
}

std::string EscapeOf(unsigned char byte) {
    switch (byte) {
        case '\a':
            return "\\a";
        case '\b':
            return "\\b";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\v':
            return "\\v";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        default:
            break;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    return escape;
}

}  // namespace

bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

std::string EscapedForTerminal(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += text[at++];
        } else if (size_t length = byte >= 0x80 ? PrintableSequenceLength(text, at) : 0) {
            shown.append(text, at, length);
            at += length;
        } else {
            shown += EscapeOf(byte);
            ++at;
        }
    }
    return shown;
}

std::string TextForOutput(int fd, const std::string& text) {
    return IsTerminal(fd) ? EscapedForTerminal(text) : text;
}
