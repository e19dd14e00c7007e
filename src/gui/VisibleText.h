#pragma once
// Names as the window shows them. Whatever would not show as itself is written as an escape:
// a control character (\t, \n, \r, or \xHH for the others), a byte that is not UTF-8, and a
// character that reorders, joins, hides or breaks text (each of its bytes as \xHH). What the
// window shows is then exactly what the name holds, and two names that differ look different.

#include <QString>
#include <string>

QString VisibleText(const std::string& text);

// Reads a shown or typed text back into the name: the escapes above become their bytes, and
// every other backslash pair stays as it is, as in dotted names (which never escape x, t, n
// or r), so VisibleText followed by TypedText gives back every name in dotted form.
std::string TypedText(const QString& shown);
