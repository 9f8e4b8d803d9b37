// lumaro-xgrab <file.png>: saves the primary screen of $DISPLAY as a PNG.
// lumaro-xgrab --spread X,Y,W,H: prints how far the grey levels of that part of the screen
// spread (0 for one plain colour, e.g. a page before its first picture).

#include "Spread.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const bool spreadAsked = argc == 3 && std::strcmp(argv[1], "--spread") == 0;
    if (argc != 2 && !spreadAsked) {
        std::fprintf(stderr, "usage: lumaro-xgrab <file.png> | lumaro-xgrab --spread X,Y,W,H\n");
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "lumaro-xgrab: no screen\n");
        return 1;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (spreadAsked) {
        const QStringList n = QString::fromLocal8Bit(argv[2]).split(QLatin1Char(','));
        if (n.size() != 4 || shot.isNull()) {
            std::fprintf(stderr, "lumaro-xgrab: --spread X,Y,W,H on a readable screen\n");
            return 2;
        }
        const QRect r(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        std::printf("%d\n", xgrab::Spread(shot.toImage(), r));
        return 0;
    }
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "lumaro-xgrab: cannot save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
