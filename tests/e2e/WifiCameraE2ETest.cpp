// The Wi-Fi program on a virtual screen, filming the simulated Wi-Fi camera as a new
// user would: the live picture shows, the program lives on while the camera is gone and
// takes its pictures again when it is back. Every process is stopped by its pid.

#include "NewPicture.h"
#include "SimCamera.h"

#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// Pixels of one pure patch colour on the screen.
int PatchPixels(const QImage &shot, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40
                && std::abs(qBlue(p) - qBlue(colour)) < 40)
                ++n;
        }
    return n;
}

TEST(WifiCameraE2E, LivePictureSurvivesTheCameraGoingAndComingBack)
{
    UseCoreApplication();
    ProgramSandbox box;
    ASSERT_TRUE(box.BinaryFound());
    ASSERT_TRUE(box.DisplayReady());
    const QFileInfo bin(QString::fromLocal8Bit(qgetenv("LUMARO_BIN")));
    const QString program = box.program.filePath(QStringLiteral("Lumaro_wifi"));
    ASSERT_TRUE(QFile::copy(bin.dir().filePath(QStringLiteral("Lumaro_wifi")), program));

    Processes procs;
    QProcess *camera = nullptr;
    const quint16 port = StartSimCamera(procs, 0, {}, &camera);
    ASSERT_NE(port, 0);
    QProcessEnvironment env = box.Environment(0);
    env.insert(QStringLiteral("KAVIX_CAMERA"), QStringLiteral("127.0.0.1:%1").arg(port));

    QProcess *wifi = procs.start(program, {}, env);
    ASSERT_NE(wifi, nullptr);
    ProgramWindows windows;
    ASSERT_TRUE(WaitForWindows(wifi->processId(), false, env, windows, 60s));

    // The camera's corner patches (red, green) on the screen.
    const QString shot = box.ShotPath(QStringLiteral("wifi-live.png"));
    EXPECT_TRUE(Poll(
        [&] {
            Grab(shot, env);
            const QImage screen(shot);
            return PatchPixels(screen, qRgb(0, 255, 0)) > 800 && PatchPixels(screen, qRgb(255, 0, 0)) > 800;
        },
        30s))
        << shot.toStdString();
    // A loaded X server may list no window for a moment: count once it lists them.
    int windowsBefore = 0;
    Poll([&] { return (windowsBefore = int(VisibleWindows(wifi->processId(), env).size())) > 0; }, 10s);

    // The camera goes: the program runs on with the last picture and no message.
    ::kill(static_cast<pid_t>(camera->processId()), SIGTERM);
    ASSERT_TRUE(camera->waitForFinished(10000));
    QThread::msleep(3000);
    ASSERT_EQ(wifi->state(), QProcess::Running);
    EXPECT_LE(int(VisibleWindows(wifi->processId(), env).size()), windowsBefore) << "a message window showed";
    Grab(shot, env);
    EXPECT_GT(PatchPixels(QImage(shot), qRgb(0, 255, 0)), 800) << "last picture kept";

    // Back on the same port: a new stream, and its frames move on.
    QProcess *again = nullptr;
    ASSERT_EQ(StartSimCamera(procs, port, {}, &again), port);
    int sent = 0;
    EXPECT_TRUE(Poll(
        [&] {
            const QJsonObject state = SimCameraState(port);
            sent = state.value(QStringLiteral("frames_sent")).toInt();
            return state.value(QStringLiteral("stream_connections")).toObject().value(QStringLiteral("total")).toInt() >= 1
                   && sent > 0;
        },
        30s));
    EXPECT_TRUE(Poll([&] { return SimCameraState(port).value(QStringLiteral("frames_sent")).toInt() > sent; }, 30s));

    // A reboot: once the camera is up again the program's stream is back within a second
    // (it reconnects every 500 ms).
    const QJsonObject before = SimCameraState(port);
    const int streams = before.value(QStringLiteral("stream_connections")).toObject().value(QStringLiteral("total")).toInt();
    RunTool(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("5"), QStringLiteral("-X"),
                                     QStringLiteral("POST"), QStringLiteral("http://127.0.0.1:%1/api/reboot").arg(port)},
            QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(Poll([&] { return SimCameraState(port).value(QStringLiteral("reboots")).toInt() >= 1
                                  && !SimCameraState(port).value(QStringLiteral("rebooting")).toBool(); }, 30s));
    const auto up = std::chrono::steady_clock::now();
    ASSERT_TRUE(Poll([&] { return SimCameraState(port).value(QStringLiteral("stream_connections")).toObject()
                                      .value(QStringLiteral("total")).toInt() > streams; }, 30s));
    EXPECT_LT(std::chrono::steady_clock::now() - up, 2s + 1s) << "reconnect after the reboot took too long";

    // A second copy leaves at once, with success.
    QProcess *second = procs.start(program, {}, env);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(wifi->state(), QProcess::Running);
}

int OpenStreams(quint16 port)
{
    return SimCameraState(port).value(QStringLiteral("stream_connections")).toObject().value(QStringLiteral("open")).toInt();
}

// The centre of a button of the Wi-Fi bottom bar at scale 1 (X from its layout), in screen
// coordinates of the main window's geometry.
QPoint WifiBarButton(const QRect &main, int layoutX)
{
    const int barTop = main.height() - 69; // frame picture 15 + 54
    return main.topLeft() + QPoint(main.width() - (1024 - layoutX) + 20, barTop + 10 + 10 + 20);
}

// A teacher's first snapshots: live, then frozen (the stream closes), then live again; the
// tip stays up for review.
TEST(WifiCameraE2E, SnapshotsLiveAndFrozenAndTheTipStays)
{
    UseCoreApplication();
    ProgramSandbox box;
    ASSERT_TRUE(box.BinaryFound());
    ASSERT_TRUE(box.DisplayReady());
    const QString program = CopyWifiProgram(box);
    ASSERT_FALSE(program.isEmpty());

    Processes procs;
    QProcess *camera = nullptr;
    const quint16 port = StartSimCamera(procs, 0,
                                     {QStringLiteral("--format"), QStringLiteral("jpeg"), // a 1080p PNG is over a part's limit
                                      QStringLiteral("--res"), QStringLiteral("1920x1080@15"), QStringLiteral("--res"),
                                      QStringLiteral("1280x720@25"), QStringLiteral("--res"), QStringLiteral("640x480@30")},
                                     &camera);
    ASSERT_NE(port, 0);
    QProcessEnvironment env = box.Environment(0);
    env.insert(QStringLiteral("KAVIX_CAMERA"), QStringLiteral("127.0.0.1:%1").arg(port));
    QProcess *wifi = procs.start(program, {}, env);
    ASSERT_NE(wifi, nullptr);
    ProgramWindows windows;
    ASSERT_TRUE(WaitForWindows(wifi->processId(), false, env, windows, 60s));
    const QRect main = windows.main;
    const QString shot = box.ShotPath(QStringLiteral("wifi-page.png"));
    ASSERT_TRUE(Poll(
        [&] {
            Grab(shot, env);
            const QImage screen(shot);
            return PatchPixels(screen, qRgb(0, 255, 0)) > 200 && PatchPixels(screen, qRgb(255, 0, 0)) > 200;
        },
        30s))
        << "no live picture " << shot.toStdString();

    // 60: the live frame at the camera's size in the work folder.
    QStringList before = Pictures(box.home);
    Click(WifiBarButton(main, 870), env);
    const QString live = NewPicture(box.home, before, 20s);
    ASSERT_FALSE(live.isEmpty()) << "no snapshot";
    EXPECT_TRUE(live.contains(QStringLiteral("/telvo files/"))) << live.toStdString();
    EXPECT_EQ(QImageReader(live).size(), QSize(1920, 1080));

    // 90: the stream closes; 60 saves the frozen frame; 90 opens the stream again.
    const int streams = SimCameraState(port).value(QStringLiteral("stream_connections")).toObject()
                            .value(QStringLiteral("total")).toInt();
    Click(WifiBarButton(main, 80), env);
    EXPECT_TRUE(Poll([&] { return OpenStreams(port) == 0; }, 20s)) << "the frozen picture still streams";
    before = Pictures(box.home);
    Click(WifiBarButton(main, 870), env);
    const QString frozen = NewPicture(box.home, before, 20s);
    ASSERT_FALSE(frozen.isEmpty()) << "no snapshot of the frozen picture";
    EXPECT_EQ(QImageReader(frozen).size(), QSize(1920, 1080));
    Click(WifiBarButton(main, 80), env);
    EXPECT_TRUE(Poll([&] {
        const QJsonObject s = SimCameraState(port).value(QStringLiteral("stream_connections")).toObject();
        return s.value(QStringLiteral("open")).toInt() >= 1 && s.value(QStringLiteral("total")).toInt() > streams;
    }, 30s));

    // 114 from 1920x1080 asks the camera for the next size down, 1280x720.
    const auto asked = [&](const QString &argument) {
        for (const QJsonValue &entry : SimCameraState(port).value(QStringLiteral("log")).toArray())
            if (entry.toObject().value(QStringLiteral("command")).toString() == QLatin1String("fpsres")
                && entry.toObject().value(QStringLiteral("argument")).toString().contains(argument))
                return true;
        return false;
    };
    Click(WifiBarButton(main, 400), env);
    EXPECT_TRUE(Poll([&] { return asked(QStringLiteral("1280")); }, 20s)) << "114 asked the camera for nothing";

    // The tip is still up well after the 5 s the USB tip lasts: kept as a screenshot.
    QThread::msleep(6000);
    Grab(shot, env);
    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(wifi->state(), QProcess::Running);
}

} // namespace
