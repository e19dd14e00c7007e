#include "WrappedText.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <vector>

namespace {

// Where a line may end, between two characters as the reader sees them (a letter and its
// accent stay together).
std::vector<int> CharacterBoundaries(const QString& paragraph) {
    std::vector<int> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, paragraph);
    for (int position = 0; position >= 0; position = finder.toNextBoundary()) {
        boundaries.push_back(position);
    }
    return boundaries;
}

// Where a line from `start` ends when everything up to `fits` is all it has room for: after
// its last blank, hyphen or dot, or else at `fits`.
size_t LineEnd(const QString& paragraph, const std::vector<int>& boundaries, size_t start,
               size_t fits) {
    for (size_t at = fits; at > start; --at) {
        QChar last = paragraph.at(boundaries[at] - 1);
        if (last == ' ' || last == '-' || last == '.') {
            return at;
        }
    }
    return fits;
}

void WrapParagraph(const QString& paragraph, const QFontMetrics& metrics, int width,
                   QStringList& lines) {
    std::vector<int> boundaries = CharacterBoundaries(paragraph);
    size_t end = boundaries.size() - 1;
    size_t start = 0;
    while (start < end) {
        auto widthTo = [&](size_t at) {
            return metrics.horizontalAdvance(
                paragraph.mid(boundaries[start], boundaries[at] - boundaries[start]));
        };
        size_t fits = start + 1;
        while (fits < end && widthTo(fits + 1) <= width) {
            ++fits;
        }
        size_t cut = fits < end ? LineEnd(paragraph, boundaries, start, fits) : end;
        lines.append(paragraph.mid(boundaries[start], boundaries[cut] - boundaries[start]));
        start = cut;
    }
    if (paragraph.isEmpty()) {
        lines.append(QString());
    }
}

}  // namespace

QString WrappedText(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    for (const QString& paragraph : text.split('\n')) {
        WrapParagraph(paragraph, metrics, width, lines);
    }
    return lines.join('\n');
}
