// viewer-demo [picture] [--lang id] [--split]: the main window with the full-screen viewer
// showing the picture (or a drawn sample page saved into the work folder). --split
// enters split mode with 2 rows and 3 columns typed into its panel.

#include "LangPackage.h"
#include "LumaroMain.h"
#include "OvInterface.h"
#include "QDirectoryWidget.h"
#include "QFullSrcnImageView.h"
#include "QMainWidget.h"
#include "QSplitPicWidget.h"
#include "QVirEdit.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

// A photographed page, narrower than the screen so the viewer's grey shows: a tilted sheet with a heading, lines of text and a chart on a desk.
QImage SamplePage()
{
    QImage img(1500, 1200, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient desk(0, 0, 1500, 1200);
    desk.setColorAt(0, QColor(120, 86, 60));
    desk.setColorAt(1, QColor(82, 58, 40));
    p.fillRect(img.rect(), desk);
    p.translate(750, 600);
    p.rotate(-4);
    p.fillRect(-480, -540, 960, 1080, QColor(248, 246, 240));
    QFont heading(QStringLiteral("Liberation Serif"), 44, QFont::Bold);
    p.setFont(heading);
    p.setPen(QColor(30, 30, 40));
    p.drawText(QRect(-460, -480, 920, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("The water cycle"));
    QFont body(QStringLiteral("Liberation Sans"), 18);
    p.setFont(body);
    const char *lines[] = {"Water evaporates from seas and lakes,", "rises as vapour and cools into clouds.",
                           "Rain and snow bring it back to the ground,", "where rivers carry it to the sea again."};
    for (int i = 0; i < 4; ++i)
        p.drawText(-460, -340 + 52 * i, QString::fromLatin1(lines[i]));
    p.setPen(QPen(QColor(40, 90, 170), 6));
    p.drawEllipse(QPoint(-200, 220), 140, 140);
    p.setBrush(QColor(230, 120, 60));
    p.setPen(Qt::NoPen);
    const int bars[] = {120, 220, 170, 260};
    for (int i = 0; i < 4; ++i)
        p.drawRect(80 + 90 * i, 380 - bars[i], 60, bars[i]);
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitImageAllocationLimit();
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption lang(QStringLiteral("lang"), QStringLiteral("Language id."), QStringLiteral("id"),
                                  QStringLiteral("1"));
    const QCommandLineOption split(QStringLiteral("split"), QStringLiteral("Show split mode."));
    parser.addOption(lang);
    parser.addOption(split);
    parser.addPositionalArgument(QStringLiteral("picture"), QStringLiteral("Picture to show."));
    parser.process(app);
    LoadLanguage(parser.value(lang));

    OvInterface ov;
    Quorvel window(ov, MainWndSlot());
    QString picture = parser.positionalArguments().value(0);
    if (picture.isEmpty()) {
        QDir().mkpath(window.WorkFolder());
        picture = window.NewSaveFileName();
        SamplePage().save(picture);
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.show();

    QFullSrcnImageView *viewer = window.Pages()->directoryPage->viewer();
    viewer->setViewRect(QRect(QPoint(0, 0), window.size()));
    viewer->setImage(picture);
    viewer->update();
    viewer->show();
    if (parser.isSet(split)) {
        // Split mode as the teacher finds it: the counts panel with 2 rows and 3 columns typed.
        viewer->doSplit();
        QSplitPicWidget *panel = viewer->splitPanel();
        panel->move((window.width() - panel->width()) / 2, (window.height() - panel->height()) / 2);
        const char *counts[] = {"2", "3"};
        for (int id = 0; id < 2; ++id) {
            const QPoint at = panel->Edit(id)->GetRect().center();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), panel->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &press);
            panel->LineEdit()->setText(QString::fromLatin1(counts[id]));
        }
    }
    return app.exec();
}
