#include "TLineWidths.h"

#include <QStyle>
#include <cmath>
#include <string>

#include "VisibleText.h"

TLineWidths::TLineWidths(const QWidget& view)
    : metrics(view.font()),
      margin(view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) {
    for (size_t byte = 0; byte < asciiWidths.size(); ++byte) {
        asciiWidths[byte] =
            metrics.horizontalAdvance(VisibleText(std::string(1, static_cast<char>(byte))));
    }
}

int TLineWidths::Width(std::string_view text) const {
    qreal width = 0;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= asciiWidths.size()) {
            width = metrics.horizontalAdvance(VisibleText(std::string(text)));
            break;
        }
        width += asciiWidths[byte];
    }
    // Pairs of letters drawn closer together than their widths add up to make the sum a
    // little wide; a pixel more covers rounding.
    return static_cast<int>(std::ceil(width)) + 1 + 2 * margin;
}
