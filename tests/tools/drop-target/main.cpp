// lumaro-drop-target FOLDER X Y W H: a drop target window at (X, Y), W x H, above other
// windows, that copies the files dropped on it into FOLDER (see DropTarget.h). It prints
// "READY <pid>" once its window shows.
#include "DropTarget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: lumaro-drop-target FOLDER X Y W H\n");
        return 2;
    }
    DropTarget target(args[1]);
    target.setWindowFlag(Qt::WindowStaysOnTopHint);
    target.setGeometry(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
    target.show();
    QTimer::singleShot(0, &target, [] {
        std::printf("READY %lld\n", qint64(QCoreApplication::applicationPid()));
        std::fflush(stdout);
    });
    return app.exec();
}
