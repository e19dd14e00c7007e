/*
 * Turns names into text that can be shown and back again. EscapedText and IsUtf8 both walk the
 * text with DecodeUtf8, one sequence at a time, so they agree on what counts as UTF-8.
 * UnescapedText works on bytes alone and does not check that its result is UTF-8.
 */
#include "EscapedText.h"

#include <unicode/uchar.h>

namespace {

const char kHexDigits[] = "0123456789abcdef";

unsigned char Byte(const std::string& text, size_t at) {
    // A plain char may be signed; without the cast, bytes from 0x80 up would turn negative and
    // fail the range tests and shifts.
    return static_cast<unsigned char>(text[at]);
}

// The length of the UTF-8 sequence at `at` with its code point, or 0 when the bytes there
// are not UTF-8 (a stray or overlong sequence, a surrogate, a cut-off end).
size_t DecodeUtf8(const std::string& text, size_t at, char32_t& point) {
    unsigned char lead = Byte(text, at);
    size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong sequences, so they fall through to the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = Byte(text, at + i);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each further byte adds six bits: C3 A9 starts as 3, and 3 << 6 | 0x29 gives 0xE9.
        point = (point << 6) | (next & 0x3F);
    }
    // `least` refuses overlong forms the lead byte lets through: E0 80 80 decodes to 0, below
    // 0x800.
    bool valid = point >= least && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
    return valid ? length : 0;
}

// Whether a character looks like itself and like no other: controls (the C1 ones too, which
// some terminals obey), characters that steer or hide text, line breaks, unassigned ones and
// spaces other than the plain one do not.
bool ShowsAsItself(char32_t point) {
    // ASCII is settled here, which also keeps the plain space, a space separator to ICU, out of
    // the cases below.
    if (point < 0x80) {
        return point >= 0x20 && point != 0x7F;
    }
    switch (u_charType(static_cast<UChar32>(point))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR:
            return false;
        default:
            return true;
    }
}

void AppendEscaped(std::string& shown, unsigned char byte) {
    switch (byte) {
        case '\t':
            shown += "\\t";
            return;
        case '\n':
            shown += "\\n";
            return;
        case '\r':
            shown += "\\r";
            return;
        default:
            shown += "\\x";
            // Two digits even for small bytes, since UnescapedText reads exactly two.
            shown += kHexDigits[byte >> 4];
            shown += kHexDigits[byte & 0x0F];
    }
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string EscapedText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        size_t length = DecodeUtf8(text, at, point);
        if (length == 0) {
            // Only one byte is passed over, so a good character after a stray byte survives: C3 41
            // shows as \xc3 followed by A.
            AppendEscaped(shown, Byte(text, at++));
        } else if (ShowsAsItself(point)) {
            shown.append(text, at, length);
            at += length;
        } else {
            // A valid but misleading character is escaped whole: the no-break space, C2 A0,
            // becomes \xc2\xa0.
            for (size_t end = at + length; at < end; ++at) {
                AppendEscaped(shown, Byte(text, at));
            }
        }
    }
    return shown;
}

bool IsUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        size_t length = DecodeUtf8(text, at, point);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

std::string UnescapedText(const std::string& shown) {
    std::string name;
    name.reserve(shown.size());
    for (size_t at = 0; at < shown.size();) {
        // A backslash at the very end has no partner and is kept as it is.
        if (shown[at] != '\\' || at + 1 == shown.size()) {
            name += shown[at++];
            continue;
        }
        char escaped = shown[at + 1];
        // Both digits must be there: "\x4a" gives 4 * 16 + 10 = 74, the letter J, while "\x4" at
        // the end stays as typed.
        int high = at + 3 < shown.size() ? HexValue(shown[at + 2]) : -1;
        int low = at + 3 < shown.size() ? HexValue(shown[at + 3]) : -1;
        if (escaped == 'x' && high >= 0 && low >= 0) {
            name += static_cast<char>(high * 16 + low);
            at += 4;
        } else if (escaped == 't' || escaped == 'n' || escaped == 'r') {
            name += escaped == 't' ? '\t' : (escaped == 'n' ? '\n' : '\r');
            at += 2;
        } else {
            // Both characters are taken together, so in two backslashes followed by t the second
            // one does not start a tab escape.
            name.append(shown, at, 2);
            at += 2;
        }
    }
    return name;
}
