// Shows the demo strip: controls-demo [--hover <uID>] [--scale WxH] [--lang id] [--about]
// With --hover the pointer is put on that button so its balloon tip shows;
// --about shows the painted about box instead.

#include "DemoStrip.h"
#include "LangPackage.h"
#include "QAboutDialog.h"
#include "QVirBtton.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCursor>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption hover(QStringLiteral("hover"), QStringLiteral("Button to hover."), QStringLiteral("uID"));
    const QCommandLineOption scale(QStringLiteral("scale"), QStringLiteral("Screen size to lay out for."),
                                   QStringLiteral("WxH"), QStringLiteral("1024x768"));
    const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("Language id."), QStringLiteral("id"),
                                  QStringLiteral("1"));
    const QCommandLineOption about(QStringLiteral("about"), QStringLiteral("Show the about box."));
    parser.addOption(hover);
    parser.addOption(scale);
    parser.addOption(lang);
    parser.addOption(about);
    // Exits the program itself on --help or an unknown option, so the code below sees only known
    // ones.
    parser.process(app);

    // A missing or non-numeric part reads as 0, so "1920" alone or "axb" ends in the warning and
    // exit code 2.
    const QStringList wh = parser.value(scale).split(QLatin1Char('x'));
    const QRect screen(0, 0, wh.value(0).toInt(), wh.value(1).toInt());
    if (screen.width() <= 0 || screen.height() <= 0) {
        qWarning("controls-demo: --scale takes WxH, for example 1920x1080");
        return 2;
    }
    // Comes before any widget is built, because the strip takes its sizes from GetScaleFactor
    // once, in its constructor.
    InitScreenMetrics(screen, screen);
    // A language that fails to load only warns; the program still runs.
    if (!LoadLanguage(parser.value(lang)))
        qWarning("controls-demo: no language %s in %s", qPrintable(parser.value(lang)), qPrintable(LangPackagePath()));

    if (parser.isSet(about)) {
        // Lives on the stack until exec() returns, and the strip is never built on this path.
        QAboutDialog box(nullptr, QString());
        box.setWindowTitle(QStringLiteral("About"));
        box.move(300, 300);
        box.show();
        return app.exec();
    }

    DemoStrip strip(3, true);
    strip.setAttribute(Qt::WA_TranslucentBackground); // the room for tips stays see-through
    strip.move(0, 200);
    strip.show();
    if (parser.isSet(hover)) {
        const int uID = parser.value(hover).toInt();
        // The timer fires only once exec() runs, after this block has ended, so uID is captured by
        // value. The strip outlives exec(), which makes its reference valid, and as context object
        // it cancels the call if destroyed first.
        QTimer::singleShot(300, &strip, [&strip, uID] {
            if (QVirBtton *b = strip.FindBtton(uID)) {
                // Moves the real pointer too; the direct HoverButton call means the hover does not
                // depend on a move event arriving.
                QCursor::setPos(strip.mapToGlobal(b->GetRect().center()));
                strip.HoverButton(uID);
            } else {
                qWarning("controls-demo: no button %d", uID);
            }
        });
    }
    return app.exec();
}
