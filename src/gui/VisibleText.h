#pragma once
// Names as the window shows them: escaped as everywhere names are shown (EscapedText), so
// that the window shows exactly what a name holds, and read back from what the window shows.

#include <QString>
#include <string>

QString VisibleText(const std::string& text);

// Reads a shown or typed text back into the name (UnescapedText), so VisibleText followed by
// TypedText gives back every name in dotted form.
std::string TypedText(const QString& shown);
