// Annotation on a real X server (Xvfb with xcompmgr): the main window with the demo camera,
// xdotool drawing every mark type over the live picture and, on the desktop page, over a
// small test window; with the select tool a click reaches that window; Ctrl+F leaves the
// screen annotation. The toolbar's clicks are sent as the annotation toolbar sends them.
// Screenshots go to LUMARO_SHOT_DIR when set. Every process started here is stopped by pid.

#include "Compositor.h"
#include "FakeUiServices.h"
#include "QFullSrnPanel.h"
#include "QFullSrcnImageView.h"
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
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

extern char **environ;

namespace {

// A helper process started by pid and stopped by pid.
class Child
{
public:
    explicit Child(std::vector<std::string> argv)
    {
        std::vector<char *> args;
        for (std::string &a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawnp(&m_pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
            m_pid = 0;
    }
    ~Child()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    bool started() const { return m_pid > 0; }

private:
    pid_t m_pid = 0;
};

bool WaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Settle(int ms)
{
    WaitFor([] { return false; }, ms);
}

// Runs xdotool while this process keeps serving its own windows.
bool Xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000))
        return false;
    const bool done = WaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
    if (!done) {
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(2000);
    }
    Settle(150);
    return done && p.exitCode() == 0;
}

// A press at from, moves along the way in steps slow enough for the stroke filter, a release.
bool Drag(QPoint from, QPoint to)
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
int StackIndex(WId id)
{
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

void Shot(const QString &name)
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
const Tool kTools[] = {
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
        window = std::make_unique<Quorvel>(&slot);
        window->picturePath = program.filePath(QStringLiteral("pictures"));
        window->showMaximized();
        // Without a window manager nothing maximizes: the window is given the screen.
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        ASSERT_TRUE(WaitFor([&] { return live()->FrameCount() > 3 && live()->IsLaidOut(); }, 20000))
            << "no camera frames";
        Settle(500);
    }
    void TearDown() override
    {
        window.reset();
        ov.reset();
        ProgramPaths::SetProgramFolderOverride(QString());
        ProgramPaths::SetConfigFolderOverride(QString());
    }
    QVideoShowWidget *live() { return window->mainWidget->videoPage->GetView(); }
    MarkLayerCore &liveCore() { return live()->GetLiveMarkLayers()->DrawLayer()->Core(); }
    MarkLayerCore &screenCore() { return window->screenMark->DrawLayer().Core(); }

    // What a click on the annotation toolbar does: its state, then its command, then the
    // main window's screen layers.
    void Choose(const Tool &t)
    {
        QWinMarkToolBar *bar = window->markToolBar;
        if (t.lineStyle)
            window->SetToolLineStyle(t.toolType, t.lineStyle);
        window->SetCurToolType(t.toolType);
        if (t.toolType == 5) {
            bar->GetGeometry()->OnBtClick(t.button);  // as a press on the shape pop-up
        }
        Send(t.button);
    }
    void Send(int id)
    {
        QWinMarkToolBar *bar = window->markToolBar;
        bar->SetCurBtnID(id);
        if (id < 200)
            bar->SetCurToolID(id);
        emit bar->PostMarkVBtCmd(id);
        window->UpdateScreenMarkLayers();
        Settle(100);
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
        Send(128);
        const QPoint at(area.x() + 3 * area.width() / 4 + 20, area.y() + 2 * area.height() / 3 + 20);
        ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_NE(core.TextBox(), nullptr) << surface;
        ASSERT_TRUE(WaitFor([&] { return core.TextBox()->hasFocus(); }, 3000)) << surface << " text box focus";
        ASSERT_TRUE(Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                             QStringLiteral("Hi")}));
        Shot(QStringLiteral("annotation-%1-typing.png").arg(QLatin1String(surface)));
        Choose(kTools[0]);
        ASSERT_FALSE(core.Marks().empty());
        EXPECT_EQ(core.Marks().back()->m_type, 10) << surface;
        EXPECT_EQ(core.Marks().back()->m_text, QStringLiteral("Hi")) << surface;
    }

    QTemporaryDir program;
    std::atomic<Quorvel *> slot{nullptr};
    std::unique_ptr<OvInterface> ov;
    std::unique_ptr<Quorvel> window;
};

TEST_F(AnnotationE2E, EveryMarkOverTheLivePictureFollowsTheView)
{
    ASSERT_NE(live()->GetLiveMarkLayers(), nullptr);
    const QRect image = live()->ViewMatrix().mapRect(live()->ImageRect());
    const QRect area = image.intersected(live()->rect()).adjusted(20, 20, -20, -80);
    const QPoint origin = live()->mapToGlobal(QPoint(0, 0));
    DrawEveryType(liveCore(), area.translated(origin), "live");
    Shot(QStringLiteral("annotation-live.png"));
    // Undo, redo, zoom: the marks stay with the picture.
    const size_t n = liveCore().Marks().size();
    Send(135);
    EXPECT_TRUE(liveCore().Marks().back()->m_hidden);
    Send(136);
    EXPECT_FALSE(liveCore().Marks().back()->m_hidden);
    EXPECT_EQ(liveCore().Marks().size(), n);
    live()->ZoomOut();
    Settle(300);
    Shot(QStringLiteral("annotation-live-zoomed-out.png"));
    Send(134);
    EXPECT_TRUE(liveCore().Marks().empty());
}

TEST_F(AnnotationE2E, ScreenMarksOverAnotherWindowClickThroughAndCtrlF)
{
    ClickTarget target;
    target.setWindowTitle(QStringLiteral("click target"));
    target.setGeometry(560, 420, 260, 160);
    target.show();
    ASSERT_TRUE(WaitFor([&] { return target.isVisible(); }, 5000));
    target.raise();
    Settle(200);
    window->switchToDesktop();
    ASSERT_TRUE(WaitFor([&] { return !window->mainWidget->videoPage->isVisible(); }, 5000));
    Settle(300);
    const QRect area(40, 60, 900, 560);
    DrawEveryType(screenCore(), area, "screen");
    EXPECT_EQ(target.clicks, 0) << "the input layer takes the pointer while a tool draws";
    Shot(QStringLiteral("annotation-screen.png"));

    // The select tool: the marks stay, the clicks reach the window below.
    Send(121);
    EXPECT_TRUE(window->screenMark->InputLayer().isHidden());
    EXPECT_TRUE(window->screenMark->DrawLayer().isVisible());
    const QPoint c = target.geometry().center();
    ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(WaitFor([&] { return target.clicks == 1; }, 3000)) << "clicks " << target.clicks;
    Shot(QStringLiteral("annotation-screen-select.png"));

    // Back to a pen, then Ctrl+F: the layers go and the main window comes back.
    Choose(kTools[0]);
    ASSERT_TRUE(WaitFor([&] { return window->screenMark->InputLayer().isActiveWindow(); }, 3000));
    ASSERT_TRUE(Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")}));
    EXPECT_TRUE(WaitFor([&] { return window->screenMark->InputLayer().isHidden(); }, 3000));
    EXPECT_TRUE(window->screenMark->DrawLayer().isHidden());
    EXPECT_TRUE(WaitFor([&] { return window->isVisible() && window->isMaximized(); }, 3000));
}

// A new user's walk: a snapshot (the bottom bar's snapshot command), the tip's link to the
// picture, the viewer showing it over the directory page, edits, undo and save as.
TEST_F(AnnotationE2E, NewUserWalkSnapshotTipViewerEditsUndoSaveAs)
{
    QVideoWidget *page = window->mainWidget->videoPage;
    page->HandleBtnInd(60);
    ASSERT_TRUE(WaitFor([&] { return page->GetSnapTip() && page->GetSnapTip()->isVisible(); }, 20000))
        << "no snapshot tip";
    const QString saved = window->LastSavedFileName();
    ASSERT_TRUE(QImageReader(saved).canRead()) << saved.toStdString();
    Settle(300); // the tip lays its links out as it paints
    QSnapTipWidget *tip = page->GetSnapTip();
    // A re-fit of the view may bring its zoom tip up over the middle for 2 s, while the
    // snapshot tip hides itself 5 s after it came: the zoom tip is put away at once.
    page->GetView()->GetZoomTip()->hide();
    Settle(100);
    ASSERT_TRUE(tip->isVisible());
    ASSERT_FALSE(tip->GetOpenFileRect().isEmpty());
    Shot(QStringLiteral("new-user-snapshot-tip.png"));
    const QPoint link = tip->mapToGlobal(tip->GetOpenFileRect().center());
    ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QString::number(link.x()), QString::number(link.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitFor([] { return QFullSrcnImageView::exists() && QFullSrcnImageView::instance()->isVisible(); },
                        5000))
        << "the viewer did not open; tip shown " << tip->isVisible() << " view type "
        << window->m_CurViewType.load() << " link " << link.x() << "," << link.y() << " viewer made "
        << QFullSrcnImageView::exists();
    QFullSrcnImageView *viewer = QFullSrcnImageView::instance();
    EXPECT_TRUE(viewer->isLoaded());
    EXPECT_EQ(QDir::cleanPath(viewer->path()), QDir::cleanPath(saved));
    EXPECT_EQ(window->m_CurViewType.load(), 2);
    EXPECT_FALSE(tip->isVisible());
    Settle(500);
    Shot(QStringLiteral("new-user-viewer.png"));

    // Edits from the panel: turn right, threshold, undo the threshold, save as.
    FakeUiServices ui;
    const QString saveAs = program.filePath(QStringLiteral("walk"));
    ui.pathAnswers.push_back(saveAs);
    const QSize shot = QImageReader(saved).size();
    auto press = [&](int row, int column) {
        const QPoint p = viewer->panel()->mapToGlobal(QFullSrnPanel::IconRect(row, column).center());
        return Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    };
    const int start = viewer->historyCursor();
    ASSERT_TRUE(press(1, 1)); // turn right
    ASSERT_TRUE(WaitFor([&] { return viewer->historyCursor() == start + 1; }, 20000)) << "the turn did not land";
    ASSERT_TRUE(press(0, 2)); // threshold
    ASSERT_TRUE(WaitFor([&] { return viewer->historyCursor() == start + 2; }, 20000)) << "the threshold did not land";
    ASSERT_TRUE(press(1, 4)); // undo
    ASSERT_TRUE(WaitFor([&] { return viewer->historyCursor() == start + 1; }, 5000)) << "undo did not land";
    ASSERT_TRUE(press(1, 6)); // save as
    QString written;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString &n : QDir(program.path()).entryList({QStringLiteral("walk*")}, QDir::Files))
                if (QImageReader(program.filePath(n)).canRead())
                    written = program.filePath(n);
            return !written.isEmpty();
        },
        20000))
        << "nothing saved";
    // The turned picture without the threshold: width and height swapped, colours kept.
    EXPECT_EQ(QImageReader(written).size(), shot.transposed());
    const QImage out(written);
    int grey = 0, samples = 0;
    for (int y = 0; y < out.height(); y += out.height() / 16)
        for (int x = 0; x < out.width(); x += out.width() / 16, ++samples) {
            const QColor c = out.pixelColor(x, y);
            grey += (c.red() == c.green() && c.green() == c.blue() && (c.red() == 0 || c.red() == 255));
        }
    EXPECT_LT(grey, samples / 2) << "the threshold came back";
    Shot(QStringLiteral("new-user-viewer-saved.png"));
}

std::unique_ptr<Child> g_compositor;

// Last: the compositing manager goes, and the screen layers carry a desktop picture.
TEST_F(AnnotationE2E, WithoutCompositorTheMarksLieOverAPictureOfTheDesktop)
{
    window.reset();
    g_compositor.reset();
    ASSERT_TRUE(WaitFor([] { return !Compositor::IsRunning(); }, 5000));
    window = std::make_unique<Quorvel>(&slot);
    window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window->show();
    ClickTarget target;
    target.setGeometry(560, 420, 260, 160);
    target.show();
    ASSERT_TRUE(WaitFor([&] { return target.isVisible(); }, 5000));
    window->switchToDesktop();
    Settle(500);
    Choose(kTools[0]);
    QFullScrnLabelLayerTop &input = window->screenMark->InputLayer();
    ASSERT_TRUE(input.IsDesktopUnder());
    EXPECT_TRUE(window->screenMark->DrawLayer().isHidden());
    ASSERT_TRUE(WaitFor([&] { return input.isVisible(); }, 3000));
    Settle(300);
    // The opaque sheet lies under the navigation wheel, which stays reachable.
    const int sheet = StackIndex(input.winId());
    ASSERT_GT(sheet, 0);
    EXPECT_LT(sheet, StackIndex(window->navigation->winId()));
    ASSERT_TRUE(Drag(QPoint(500, 300), QPoint(700, 500))); // across the target window's picture
    ASSERT_EQ(screenCore().Marks().size(), 1u);
    EXPECT_EQ(target.clicks, 0);
    Settle(300);
    Shot(QStringLiteral("annotation-screen-no-compositor.png"));
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // The target window's colour shows (from the picture), with the red stroke over it.
    EXPECT_EQ(screen.pixelColor(790, 570), QColor(250, 240, 200));
    const QPointF onStroke = screenCore().Marks().back()->m_points.at(2);
    EXPECT_EQ(screen.pixelColor(onStroke.toPoint()), QColor(255, 0, 0));
    // The select tool takes the sheet away and the window below answers again.
    Send(121);
    EXPECT_TRUE(input.isHidden());
    ASSERT_TRUE(Xdotool({QStringLiteral("mousemove"), QStringLiteral("690"), QStringLiteral("440"),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(WaitFor([&] { return target.clicks == 1; }, 3000));
}

} // namespace

// Starts a private X server and a compositing manager for the whole run.
int main(int argc, char **argv)
{
    int display = 120;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) && display < 220)
        ++display;
    const std::string name = ":" + std::to_string(display);
    Child xvfb({"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    if (!xvfb.started()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    for (int i = 0; i < 100 && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    setenv("DISPLAY", name.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    g_compositor = std::make_unique<Child>(std::vector<std::string>{"xcompmgr"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int result;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    g_compositor.reset();
    return result;
}
