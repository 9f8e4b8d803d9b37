// The snapshot page's picture dragged into another program, as a teacher drops it into a file
// manager: the program on a private desktop (openbox, with and without xcompmgr), the suite's
// own drop target (tests/tools/drop-target, a separate process) beside it, and the pointer
// driven by xdotool from the snapshot page onto the target. The target asks for the dragged
// file only when it is dropped, and copies it; the copy is read back with ImageMagick and must
// be a picture of the camera's size. Every process started here is stopped by its pid.

#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

constexpr int kSnapshotPage = CommandIds::NavScan;

// The camera's frame size: the USB demo camera is started on its smallest size (the settings'
// fourth), the simulated Wi-Fi camera sends this size.
const QSize kCameraSize(640, 480);

// The snapshot page: a 300 x 260 window of its own at scale 1.
bool IsSnapshotPage(const QRect &g)
{
    return g.size() == QSize(300, 260);
}

// The lines a process wrote to its output so far, gathered as they come.
class OutputLines
{
public:
    explicit OutputLines(QProcess *p) : m_process(p) {}
    // True once a line starting with word came; that line in *line.
    bool Said(const QString &word, QString *line = nullptr)
    {
        m_process->waitForReadyRead(50);
        m_pending += QString::fromUtf8(m_process->readAllStandardOutput());
        qsizetype end;
        while ((end = m_pending.indexOf(QLatin1Char('\n'))) >= 0) {
            m_lines << m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
        }
        for (const QString &l : m_lines)
            if (l.startsWith(word)) {
                if (line)
                    *line = l;
                return true;
            }
        return false;
    }
    QString All() const { return m_lines.join(QLatin1String(" | ")); }

private:
    QProcess *m_process;
    QString m_pending;
    QStringList m_lines;
};

class SnapshotDragE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        if (Wifi()) {
            ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--format"), QStringLiteral("jpeg"), QStringLiteral("--res"),
                                                 QStringLiteral("640x480@15")}));
        } else {
            // The demo camera's fourth size (640 x 480) from the user's settings.
            const QString folder = box->home + QStringLiteral("/.config/Lumaro");
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile ini(folder + QStringLiteral("/Lumaro.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[system]\nvideoSize=3\n");
            ini.close();
            ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        PaintDesktop();
        ASSERT_NO_FATAL_FAILURE(Launch());
    }
};

TEST_P(SnapshotDragE2E, APictureDraggedFromTheSnapshotPageArrivesInAnotherProgram)
{
    // The snapshot page from the wheel, once it shows the camera's picture.
    Window page;
    const auto pageShown = [&] {
        page = FindWindow(pid, IsSnapshotPage, env);
        return !page.first.isEmpty();
    };
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        Click(windows.wheel.topLeft() + WheelSector(kSnapshotPage).center(), env);
        opened = Poll(pageShown, 15s);
    }
    ASSERT_TRUE(opened) << "no snapshot page";
    const QString shot = box->ShotPath(QStringLiteral("snapshot-drag.png"));
    ASSERT_TRUE(Poll([&] {
        Grab(shot, env);
        return Spread(QImage(shot), page.second.adjusted(10, 10, -10, -10)) > 40;
    }, 30s)) << "the snapshot page shows no camera picture; " << shot.toStdString();

    // The drop target in the top left corner, clear of the wheel and the snapshot page.
    const QString received = box->FilePath(QStringLiteral("received"));
    ASSERT_TRUE(QDir().mkpath(received));
    const QRect place(40, 60, 320, 240);
    ASSERT_FALSE(place.adjusted(-40, -40, 40, 40).intersects(windows.wheel)) << "the wheel is where the target goes";
    ASSERT_FALSE(place.adjusted(-40, -40, 40, 40).intersects(page.second));
    QProcess *targetProcess = procs.start(QString::fromLocal8Bit(qgetenv("DROP_TARGET")),
                                          {received, QString::number(place.x()), QString::number(place.y()),
                                           QString::number(place.width()), QString::number(place.height())},
                                          env);
    ASSERT_NE(targetProcess, nullptr) << "the drop target did not start";
    OutputLines target(targetProcess);
    Window targetWindow;
    ASSERT_TRUE(Poll([&] {
        targetWindow = FindWindow(targetProcess->processId(), [](const QRect &g) { return g.width() >= 300; }, env);
        return target.Said(QStringLiteral("READY")) && !targetWindow.first.isEmpty();
    }, 20s)) << "the drop target did not show";
    const QPoint into = targetWindow.second.center();

    // Pressed on the page, the pointer goes back and forth over the target until the drag the
    // press started (after its capture) reaches it and the program has heard the target take
    // it (a later position came: a source sends one only after the answer to the last; let go
    // before that answer, the drag is cancelled); then it is let go there.
    const QPoint from = page.second.center();
    Xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
             QStringLiteral("mousedown"), QStringLiteral("1")},
            env);
    int step = 0;
    const bool entered = Poll([&] {
        const QPoint at = into + QPoint((step++ % 2) ? 20 : -20, 0);
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}, env);
        return target.Said(QStringLiteral("ENTER")) && target.Said(QStringLiteral("MOVES 3"));
    }, 30s);
    Xdotool({QStringLiteral("mousemove"), QString::number(into.x()), QString::number(into.y()), QStringLiteral("mouseup"),
             QStringLiteral("1")},
            env);
    ASSERT_TRUE(entered) << "no drag reached the target: " << target.All().toStdString();

    // The target asks for the file at the drop and copies it.
    QString answer;
    ASSERT_TRUE(Poll([&] { return target.Said(QStringLiteral("DROPPED"), &answer) || target.Said(QStringLiteral("EMPTY"), &answer); },
                     20s))
        << "the drop did not end: " << target.All().toStdString();
    ASSERT_TRUE(answer.startsWith(QLatin1String("DROPPED "))) << "the drop brought no file: " << answer.toStdString();
    const QString copy = answer.mid(8);
    EXPECT_TRUE(copy.startsWith(received)) << copy.toStdString();
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QLatin1String("image0000"))) << copy.toStdString();
    const QString facts = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), copy}, env);
    EXPECT_EQ(facts, QStringLiteral("JPEG %1 %2").arg(kCameraSize.width()).arg(kCameraSize.height()))
        << copy.toStdString();
    EXPECT_EQ(program->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Desktops, SnapshotDragE2E,
                         ::testing::Values(WalkSetting{Program::Usb, true}, WalkSetting{Program::Usb, false},
                                           WalkSetting{Program::Wifi, true}, WalkSetting{Program::Wifi, false}),
                         WalkName);

} // namespace
