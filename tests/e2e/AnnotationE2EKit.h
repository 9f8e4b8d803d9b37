// What the annotation walks on a real X server share: a private Xvfb with a compositing
// manager, xdotool driving the pointer and keyboard, a window under the screen marks that
// counts its clicks, every mark type as the toolbar chooses it, and the main window as the
// fixture.
#pragma once

#include "CommandIds.h"
#include "Compositor.h"
#include "DoubleClick.h"
#include "PrivateDisplay.h"
#include "SelectedTests.h"
#include "TestTime.h"
#include "FakeUiServices.h"
#include "QFullSrnPanel.h"
#include "QFullSrcnImageView.h"
#include "QDirectoryWidget.h"
#include "QSplitPicWidget.h"
#include "QThumbItemWidget.h"
#include "QVirBtton.h"
#include "QVirEdit.h"
#include "QSnapTipWidget.h"
#include "LangPackage.h"
#include "LiveMarkLayers.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QFullSrnMark.h"
#include "QMsgWnd.h"
#include "QNavigationWidget.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QGeometryWidget.h"
#include "QWinMarkToolBar.h"
#include "Quorvel.h"
#include "QvideoMarkWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWindow>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace annotation_e2e {

inline bool WaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ScaledMs(ms))
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Counts the releases of buttons and keys this application has dispatched, each once (at its
// window): what xdotool sent has arrived once its releases have.
class Releases : public QObject
{
public:
    int buttons = 0;
    int keys = 0;

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (target->isWindowType()) {
            if (event->type() == QEvent::MouseButtonRelease)
                ++buttons;
            else if (event->type() == QEvent::KeyRelease)
                ++keys;
        }
        return false;
    }
};

// Installed on the application for the whole run.
inline Releases *g_releases = nullptr;

// Runs xdotool while this process keeps serving its own windows, and waits until the clicks and
// keys it sent have been dispatched here.
inline bool Xdotool(const QStringList &args)
{
    const int buttons = int(args.count(QStringLiteral("click")) + args.count(QStringLiteral("mouseup")));
    int keys = 0;
    if (args.contains(QStringLiteral("type")))
        keys = int(args.last().size());
    else if (args.contains(QStringLiteral("key")))
        keys = 1;
    const int buttonsBefore = g_releases->buttons;
    const int keysBefore = g_releases->keys;
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    const bool done = WaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    if (!done) {
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(2000);
        return false;
    }
    return p.exitCode() == 0 && WaitFor([&] {
               return g_releases->buttons >= buttonsBefore + buttons && g_releases->keys >= keysBefore + keys;
           }, 5000);
}

// A double click at `at` timed by the X server (DoubleClick.h), once both its releases have been
// dispatched here.
inline bool DoubleClickHere(QPoint at)
{
    const int before = g_releases->buttons;
    return e2e::DoubleClick(at, QProcessEnvironment::systemEnvironment())
           && WaitFor([&] { return g_releases->buttons >= before + 2; }, 5000);
}

// Whether a widget's window is on the screen (mapped and exposed).
inline bool Exposed(const QWidget &w)
{
    const QWindow *handle = w.window()->windowHandle();
    return handle && handle->isExposed();
}

// A press at from, moves along the way in steps slow enough for the stroke filter, a release.
inline bool Drag(QPoint from, QPoint to)
{
    QStringList args{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                     QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= 6; ++i) {
        const QPoint p = from + (to - from) * i / 6 + QPoint(0, (i % 2) * 12);
        args << QStringLiteral("sleep") << QStringLiteral("0.04") << QStringLiteral("mousemove")
             << QString::number(p.x()) << QString::number(p.y());
    }
    args << QStringLiteral("mousemove") << QString::number(to.x()) << QString::number(to.y())
         << QStringLiteral("mouseup") << QStringLiteral("1");
    return Xdotool(args);
}

// Where a top-level window lies in the screen's stacking order (higher is nearer the top).
inline int StackIndex(const QWidget &w)
{
    // The X window on the screen now: when the compositor goes, Qt gives translucent windows a new
    // one, and the widget's own id stays the old.
    const WId id = w.windowHandle() ? w.windowHandle()->winId() : 0;
    QProcess p;
    p.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")});
    if (!p.waitForFinished(5000))
        return -1;
    // The children are listed from the top of the stack down.
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    QStringList ids;
    for (const QString &line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("0x")))
            ids << t.section(QLatin1Char(' '), 0, 0);
    }
    const int fromTop = int(ids.indexOf(QStringLiteral("0x%1").arg(quint64(id), 0, 16)));
    return fromTop < 0 ? -1 : int(ids.size()) - fromTop;
}

inline void Shot(const QString &name)
{
    const QString dir = qEnvironmentVariable("LUMARO_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name), "PNG");
}

// The little program under the screen marks: it counts the clicks it gets.
class ClickTarget : public QWidget
{
public:
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++clicks; }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(250, 240, 200));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("clicks: %1").arg(clicks));
    }
};

struct Tool
{
    const char *name;
    int button;   // the toolbar button (or the shape's id after 127)
    int toolType; // what the toolbar sets before it sends the button
    int lineStyle; // pen tools: the palette's line style, 0 to leave it
    int markType; // what the drag leaves, 0 for nothing (the laser line)
};

// Every mark type, as the toolbar and its pop-ups choose them.
inline const Tool kTools[] = {
    {"free stroke", 122, 1, 1, 8}, {"line", 122, 1, 2, 5},       {"wave line", 122, 1, 5, 6},
    {"arrow", 122, 1, 4, 7},       {"rectangle", 202, 5, 0, 2},   {"ellipse", 201, 5, 0, 3},
    {"triangle", 203, 5, 0, 4},    {"star", 204, 5, 0, 11},       {"highlight", 205, 5, 0, 9},
    {"eraser", 126, 6, 0, 1},      {"laser line", 125, 4, 0, 0},
};

class AnnotationE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ProgramPaths::SetProgramFolderOverride(program.path());
        ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
        // The language package next to the program, as installed.
        QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lang.xml")),
                    program.filePath(QStringLiteral("lang.xml")));
        LoadLanguage(QStringLiteral("1"));
        ov = std::make_unique<OvInterface>();
        ASSERT_NE(ov, nullptr);
        window = std::make_unique<Quorvel>(*ov, &slot);
        window->picturePath = program.filePath(QStringLiteral("pictures"));
        window->showMaximized();
        // Without a window manager nothing maximizes: the window is given the screen.
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        ASSERT_TRUE(WaitFor([&] { return live()->FrameCount() > 3 && live()->IsLaidOut(); }, 20000))
            << "no camera frames";
        ASSERT_TRUE(WaitFor([&] { return Exposed(*window); }, 5000)) << "the main window is not shown";
    }
    void TearDown() override
    {
        window.reset();
        ov.reset();
        ProgramPaths::SetProgramFolderOverride(QString());
        ProgramPaths::SetConfigFolderOverride(QString());
    }
    QVideoShowWidget *live() { return window->Pages()->videoPage->GetView(); }
    MarkLayerCore &liveCore() { return live()->GetLiveMarkLayers()->DrawLayer()->Core(); }
    MarkLayerCore &screenCore() { return window->ScreenMark()->DrawLayer().Core(); }

    // What a click on the annotation toolbar does: its state, then its command, then the
    // main window's screen layers.
    void Choose(const Tool &t)
    {
        QWinMarkToolBar *bar = window->MarkToolBar();
        if (t.lineStyle)
            window->Pens().SetToolLineStyle(t.toolType, t.lineStyle);
        window->Pens().SetCurToolType(t.toolType);
        if (t.toolType == 5) {
            bar->GetGeometry()->OnBtClick(t.button);  // as a press on the shape pop-up
        }
        Send(t.button);
    }
    void Send(int id)
    {
        QWinMarkToolBar *bar = window->MarkToolBar();
        bar->SetCurBtnID(id);
        if (id < 200)
            bar->SetCurToolID(id);
        emit bar->PostMarkVBtCmd(id);
        window->UpdateScreenMarkLayers();
        // The screen layers the command shows are on the screen before the next press.
        QFullSrnMark *screen = window->ScreenMark();
        const auto shown = [](const QWidget &layer) { return layer.isHidden() || Exposed(layer); };
        EXPECT_TRUE(WaitFor([&] { return shown(screen->InputLayer()) && shown(screen->DrawLayer()); }, 5000))
            << "command " << id << ": a screen layer is not shown";
    }
    void DrawEveryType(MarkLayerCore &core, QRect area, const char *surface)
    {
        const int columns = 4;
        int i = 0;
        for (const Tool &t : kTools) {
            Choose(t);
            const QPoint cell(area.x() + (i % columns) * area.width() / columns + 20,
                              area.y() + (i / columns) * area.height() / 3 + 20);
            const QPoint to = cell + QPoint(area.width() / columns - 50, area.height() / 3 - 50);
            const size_t before = core.Marks().size();
            ASSERT_TRUE(Drag(cell, to)) << surface << " " << t.name;
            if (t.markType == 0) {
                EXPECT_EQ(core.Marks().size(), before) << surface << " " << t.name << " stays only while drawn";
            } else {
                ASSERT_EQ(core.Marks().size(), before + 1) << surface << " " << t.name;
                EXPECT_EQ(core.Marks().back()->m_type, t.markType) << surface << " " << t.name;
                EXPECT_TRUE(core.Marks().back()->m_finished) << surface << " " << t.name;
            }
            ++i;
        }
        // Text: a click opens the box, the keyboard fills it, the next tool commits it.
        Send(CommandIds::MarkText);
        const QPoint at(area.x() + 3 * area.width() / 4 + 20, area.y() + 2 * area.height() / 3 + 20);
        ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_NE(core.TextBox(), nullptr) << surface;
        // A box that opens without the keyboard is clicked into, as a user would.
        for (int click = 0; click < 3 && !WaitFor([&] { return core.TextBox()->hasFocus(); }, 1500); ++click) {
            const QPoint inBox = core.TextBox()->geometry().center();
            ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(inBox.x()), QString::number(inBox.y()),
                                 QStringLiteral("click"), QStringLiteral("1")}));
            ASSERT_NE(core.TextBox(), nullptr) << surface;
        }
        ASSERT_TRUE(WaitFor([&] { return core.TextBox()->hasFocus(); }, 3000)) << surface << " text box focus";
        ASSERT_TRUE(Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                             QStringLiteral("Hi")}));
        Shot(QStringLiteral("annotation-%1-typing.png").arg(QLatin1String(surface)));
        Choose(kTools[0]);
        ASSERT_FALSE(core.Marks().empty());
        EXPECT_EQ(core.Marks().back()->m_type, 10) << surface;
        EXPECT_EQ(core.Marks().back()->m_text, QStringLiteral("Hi")) << surface;
    }

    // On the desktop page: every mark over a small window, which takes no click while a
    // tool draws and the select tool's click once the marks stay. surface names the shots.
    void ScreenMarksOverAWindow(const QString &surface)
    {
        ClickTarget target;
        target.setWindowTitle(QStringLiteral("click target"));
        target.setGeometry(560, 420, 260, 160);
        target.show();
        target.raise();
        ASSERT_TRUE(WaitFor([&] { return Exposed(target); }, 5000));
        window->switchToDesktop();
        // The main window has left the screen before the first stroke.
        ASSERT_TRUE(WaitFor([&] {
            return !window->Pages()->videoPage->isVisible() && !Exposed(*window) && Exposed(*window->Wheel());
        }, 5000));
        DrawEveryType(screenCore(), QRect(40, 60, 900, 560), qPrintable(surface));
        EXPECT_EQ(target.clicks, 0) << "the input layer takes the pointer while a tool draws";
        Shot(QStringLiteral("annotation-%1.png").arg(surface));

        // The select tool: the marks stay, the clicks reach the window below.
        Send(CommandIds::MarkSelect);
        EXPECT_TRUE(window->ScreenMark()->InputLayer().isHidden());
        EXPECT_TRUE(window->ScreenMark()->DrawLayer().isVisible());
        const QPoint c = target.geometry().center();
        ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y()),
                             QStringLiteral("click"), QStringLiteral("1")}));
        EXPECT_TRUE(WaitFor([&] { return target.clicks == 1; }, 3000)) << "clicks " << target.clicks;
        Shot(QStringLiteral("annotation-%1-select.png").arg(surface));
    }

    QTemporaryDir program;
    std::atomic<Quorvel *> slot{nullptr};
    std::unique_ptr<OvInterface> ov;
    std::unique_ptr<Quorvel> window;
};

// The private desktop of the run, with a compositing manager (a test may stop it).
inline std::unique_ptr<PrivateDisplay> g_display;

// Starts a private X server and a compositing manager, runs the tests, stops both.
inline int RunOnPrivateDisplay(int argc, char **argv)
{
    g_display = std::make_unique<PrivateDisplay>("1024x768", true);
    if (!g_display->Ready()) {
        std::fprintf(stderr, "no private X display with a compositor\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result;
    {
        QApplication app(argc, argv);
        Releases releases;
        app.installEventFilter(&releases);
        g_releases = &releases;
        ::testing::InitGoogleTest(&argc, argv);
        result = RunSelectedTests();
        g_releases = nullptr;
    }
    g_display.reset();
    return result;
}

} // namespace annotation_e2e
