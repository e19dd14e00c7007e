// Writes the program's icon at the sizes a desktop's icon theme looks for:
// MakeIcons <icon.xpm> <output folder> <size>... writes <folder>/<size>x<size>/apps/treefell.png.

#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: MakeIcons ICON.xpm FOLDER SIZE...\n");
        return 2;
    }
    QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "MakeIcons: %s cannot be read as a picture\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "MakeIcons: \"%s\" is no size\n", argv[i]);
            return 2;
        }
        const QString folder = QString::fromLocal8Bit(argv[2]) + QString("/%1x%1/apps").arg(size);
        // The icon is drawn on a pixel grid: scaling without smoothing keeps its edges sharp.
        QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (!QDir().mkpath(folder) || !scaled.save(folder + "/treefell.png", "PNG")) {
            std::fprintf(stderr, "MakeIcons: cannot write %s/treefell.png\n",
                         folder.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
