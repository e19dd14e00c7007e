#pragma once
// Text laid out in lines no wider than a given width, for a control that must show it whole
// (a name it cuts could be another container's). A line breaks after its last blank, hyphen
// or dot (between a name's parts), and only where it has none between any two characters.

#include <QFontMetrics>
#include <QString>

// `text` with a line break put in wherever a line would grow wider than `width` in `metrics`;
// every line holds at least one character, and nothing but line breaks is added.
QString WrappedText(const QString& text, const QFontMetrics& metrics, int width);
