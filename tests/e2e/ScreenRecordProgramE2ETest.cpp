// Screen recording in the real program on a private screen (Xvfb 1024 x 768 with a
// compositor), tried as a new user would: the wheel's menu shows the frame, the 640 x 480
// preset, the start button, a ".mp4" name typed into the save dialog, about 2 s, then the
// menu entry again to stop. Every process the test starts is stopped by its pid.
#include "PrivateDisplay.h"
#include "VideoProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>

namespace {

using namespace std::chrono_literals;

QString RunTool(const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000)) {
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool Poll(const std::function<bool()> &done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The visible windows of a process and where they are.
QList<QRect> Windows(qint64 pid, const QProcessEnvironment &env)
{
    QList<QRect> out;
    const QStringList ids = RunTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                     QString::number(pid)},
                                    env)
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        QRect g;
        for (const QString &line :
             RunTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, env).split(QLatin1Char('\n'))) {
            const QStringList kv = line.split(QLatin1Char('='));
            if (kv.size() != 2)
                continue;
            const int v = kv[1].toInt();
            if (kv[0] == QLatin1String("X")) g.moveLeft(v);
            if (kv[0] == QLatin1String("Y")) g.moveTop(v);
            if (kv[0] == QLatin1String("WIDTH")) g.setWidth(v);
            if (kv[0] == QLatin1String("HEIGHT")) g.setHeight(v);
        }
        out << g;
    }
    return out;
}

QRect WindowOfSize(qint64 pid, QSize size, const QProcessEnvironment &env)
{
    for (const QRect &g : Windows(pid, env))
        if (g.size() == size)
            return g;
    return QRect();
}

void Click(QPoint p, const QProcessEnvironment &env)
{
    RunTool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
             QStringLiteral("1")},
            env);
}

TEST(ScreenRecordProgramE2E, MenuFramePresetStartSaveAndStop)
{
    static int argc = 1;
    static char name[] = "e2e_screen_record_program_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QFileInfo bin(QString::fromLocal8Bit(qgetenv("LUMARO_BIN")));
    ASSERT_TRUE(bin.isExecutable());
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString runtime = root.filePath(QStringLiteral("run"));
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir program(root.filePath(QStringLiteral("program")));
    QDir().mkpath(program.path());
    for (const QString &file : {QStringLiteral("Lumaro"), QStringLiteral("lang.xml"), QStringLiteral("tql.png")})
        QFile::copy(bin.dir().filePath(file), program.filePath(file));

    PrivateDisplay display("1024x768", true);
    ASSERT_TRUE(display.Ready());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display.Display()));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("OV_DEMO_CAMERAS"), QStringLiteral("1"));
    env.insert(QStringLiteral("OV_AUDIO_DEVICES"), QString());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));

    QProcess lumaro;
    lumaro.setProcessEnvironment(env);
    lumaro.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    lumaro.start(program.filePath(QStringLiteral("Lumaro")), {});
    ASSERT_TRUE(lumaro.waitForStarted(10000));
    const qint64 pid = lumaro.processId();
    struct StopByPid {
        QProcess &p;
        ~StopByPid()
        {
            if (p.state() == QProcess::NotRunning)
                return;
            ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
            if (!p.waitForFinished(10000)) {
                ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
                p.waitForFinished(5000);
            }
        }
    } stop{lumaro};

    // The wheel (155 x 155 and its 5-pixel margin); its "more" sector lies below the centre.
    QRect wheel;
    ASSERT_TRUE(Poll([&] { return !(wheel = WindowOfSize(pid, QSize(160, 160), env)).isEmpty(); }, 20s));
    QThread::msleep(1500);
    wheel = WindowOfSize(pid, QSize(160, 160), env);
    const QPoint more = wheel.topLeft() + QPoint(77, 77 + 50);
    // Xvfb runs no window manager to keep the wheel above the main window: raise it as one would.
    const QString wheelId = [&] {
        for (const QString &id : RunTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                          QString::number(pid)},
                                         env)
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (RunTool({QStringLiteral("getwindowgeometry"), id}, env).contains(QStringLiteral("160x160")))
                return id;
        return QString();
    }();
    ASSERT_FALSE(wheelId.isEmpty());
    auto firstMenuEntry = [&] {
        RunTool({QStringLiteral("windowraise"), wheelId}, env);
        QThread::msleep(300);
        Click(more, env);
        QThread::msleep(700);
        RunTool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}, env);
    };

    // A loaded machine can open the menu after the keys were sent: the entry is tried again.
    auto firstMenuEntryUntil = [&](const std::function<bool()> &done) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            firstMenuEntry();
            if (Poll(done, 8s))
                return true;
        }
        return false;
    };

    QRect frame;
    // The screen-recording entry shows the frame.
    ASSERT_TRUE(firstMenuEntryUntil([&] { return !(frame = WindowOfSize(pid, QSize(800, 600), env)).isEmpty(); }));
    // The 640 x 480 preset: x R - 98 .. R - 30, y B - 30 .. B - 2.
    Click(frame.topLeft() + QPoint(799 - 64, 599 - 16), env);
    ASSERT_TRUE(Poll([&] { return !(frame = WindowOfSize(pid, QSize(640, 480), env)).isEmpty(); }, 10s));
    QThread::msleep(1000);

    const QString path = root.filePath(QStringLiteral("lesson.mp4"));
    const int windowsBefore = int(Windows(pid, env).size());
    Click(frame.center(), env); // the start button
    ASSERT_TRUE(Poll([&] { return Windows(pid, env).size() > windowsBefore; }, 10s))
        << "no save dialog; frame " << frame.x() << "," << frame.y() << " windows " << windowsBefore << " -> "
        << Windows(pid, env).size();
    QThread::msleep(800);
    RunTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path}, env);
    RunTool({QStringLiteral("key"), QStringLiteral("Return")}, env);
    ASSERT_TRUE(Poll([&] { return WindowOfSize(pid, QSize(640, 480), env).isEmpty(); }, 10s))
        << "the frame stays on the screen";
    QElapsedTimer recording;
    recording.start();
    QThread::msleep(2000);
    const int windowsRecording = int(Windows(pid, env).size());
    // Now "STRING_EndRecordScreen"; a box names the file.
    ASSERT_TRUE(firstMenuEntryUntil([&] { return Windows(pid, env).size() > windowsRecording; })) << "no box with the file";
    const double recordedAtMost = recording.elapsed() / 1000.0 + 1.0;

    ASSERT_TRUE(QFileInfo::exists(path));
    const VideoFacts f = probeVideo(path.toStdString());
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    // The file covers the recording: at least the 2 s waited, at most the time until the stop.
    EXPECT_GE(f.duration, 1.5);
    EXPECT_LE(f.duration, recordedAtMost);
    std::vector<VideoPicture> pictures;
    ASSERT_TRUE(decodePictures(path.toStdString(), pictures));
    ASSERT_GE(pictures.size(), 20u);
    // Beneath the frame's border and handles lies the camera picture's brown desk, not the
    // frame's green.
    const VideoPicture &pic = pictures[pictures.size() / 2];
    for (const QPoint at : {QPoint(1, 1), QPoint(320, 1), QPoint(5, 240), QPoint(320, 4)}) {
        const uint8_t *bgr = pic.at(at.x(), at.y());
        EXPECT_LT(int(bgr[1]), int(bgr[2]) + 20) << at.x() << "," << at.y();
    }
}

} // namespace
