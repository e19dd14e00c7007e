#pragma once
// Names as people are shown them, in the window and at a terminal alike. Whatever would not
// show as itself is written as an escape: a control character (\t, \n, \r, or \xHH for the
// others), a byte that is not UTF-8, and a character that reorders, joins, hides or breaks
// text (each of its bytes as \xHH). What is shown is then exactly what the name holds, two
// names that differ look different, and no control character reaches a terminal raw.

#include <string>

std::string EscapedText(const std::string& text);

// Whether every byte of `text` belongs to a UTF-8 sequence (no stray, overlong or cut-off
// sequence, no surrogate).
bool IsUtf8(const std::string& text);

// Reads a shown or typed text back into the name: the escapes above become their bytes, and
// every other backslash pair stays as it is, as in dotted names (which never escape x, t, n
// or r), so EscapedText followed by UnescapedText gives back every name in dotted form.
std::string UnescapedText(const std::string& shown);
