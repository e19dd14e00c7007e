#pragma once
// How wide a list box line is drawn in a font, as it is shown (VisibleText). A line of
// ASCII bytes is measured by adding up the widths of its characters, kept in a table, so
// measuring costs a lookup per byte; any other line is measured by the font as a whole.

#include <QFont>
#include <QFontMetricsF>
#include <array>
#include <string>

class TLineWidths {
public:
    explicit TLineWidths(const QFont& font);
    // In whole pixels, rounded up.
    int Width(const std::string& text) const;

private:
    QFontMetricsF metrics;
    std::array<qreal, 128> asciiWidths;  // each byte as shown: itself, or its escape
};
