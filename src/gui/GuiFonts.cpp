/*
 * Builds each font afresh with its size in pixels, not points, so the text height does not follow
 * the screen's DPI setting.
 */
#include "GuiFonts.h"

#include <QStringList>

QFont ArialFont(int pixels, bool bold) {
    QFont font;
    font.setFamilies(QStringList{"Arial", "Liberation Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont CourierNewFont(int pixels) {
    QFont font;
    font.setFamilies(QStringList{"Courier New", "Liberation Mono"});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixels);
    return font;
}
