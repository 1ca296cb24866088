// Writes the program's icon (drawn in code) as the PNG files of the hicolor
// icon theme: <folder>/<n>x<n>/apps/kalvet.png for each size the icon has.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "ui/common/pictures.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kalvet-render-icon FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QIcon icon = ui::AppIcon();
    for (const QSize& size : icon.availableSizes()) {
        const QString dir =
            QString("%1/%2x%3/apps").arg(folder).arg(size.width()).arg(size.height());
        if (!QDir().mkpath(dir) || !icon.pixmap(size).save(dir + "/kalvet.png", "PNG")) {
            std::fprintf(stderr, "kalvet-render-icon: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
