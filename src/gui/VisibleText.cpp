/*
 * Converts between stored UTF-8 names and the escaped text on screen, in both directions.
 */
#include "VisibleText.h"

#include "EscapedText.h"

QString VisibleText(const std::string& text) {
    return QString::fromStdString(EscapedText(text));
}

std::string TypedText(const QString& shown) {
    return UnescapedText(shown.toStdString());
}
