#pragma once
// How wide a line is drawn in a list view, as it is shown (VisibleText), in the view's font
// and inside the margin the view's style keeps on either side. A line of ASCII bytes is measured by
// adding up the widths of its characters, kept in a table, so measuring costs a lookup per byte;
// any other line is measured by the font as a whole.

#include <QFontMetricsF>
#include <QWidget>
#include <array>
#include <string_view>

class TLineWidths {
public:
    explicit TLineWidths(const QWidget& view);
    // In whole pixels, rounded up.
    int Width(std::string_view text) const;

private:
    QFontMetricsF metrics;
    int margin;
    std::array<qreal, 128> asciiWidths;  // each byte as shown: itself, or its escape
};
