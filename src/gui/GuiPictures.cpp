/*
 * Loads pictures from the Qt resources and makes icons of them; a picture that cannot be loaded
 * gives an empty icon, not an error.
 */
#include "GuiPictures.h"

#include <QImage>
#include <QPixmap>

namespace {

QImage WithTransparent(const QImage& image, QRgb clear) {
    // ARGB32 gives each pixel its own alpha; in an indexed image setPixel would take a palette
    // index instead of a colour.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            if ((result.pixel(x, y) & RGB_MASK) == (clear & RGB_MASK)) {
                result.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    return result;
}

}  // namespace

QIcon ProgramIcon() {
    QImage image(":/treefell.xpm");
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QIcon DeleteButtonIcon() {
    QImage picture(":/delete.xpm");
    if (picture.isNull() || picture.width() < 2) {
        return {};
    }
    QImage clear = WithTransparent(picture, picture.pixel(0, picture.height() - 1));
    // A picture 32 wide is cut at x = 16; an odd width loses its last column.
    int glyphWidth = clear.width() / 2;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(clear.copy(0, 0, glyphWidth, clear.height())), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(clear.copy(glyphWidth, 0, glyphWidth, clear.height())),
                   QIcon::Disabled);
    return icon;
}
