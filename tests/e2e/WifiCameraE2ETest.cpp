// The Wi-Fi program on a virtual screen, filming the simulated Wi-Fi camera as a new
// user would: the live picture shows, the program lives on while the camera is gone and
// takes its pictures again when it is back. Every process is stopped by its pid.

#include "SimCamera.h"

#include <QImage>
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
    const int windowsBefore = int(VisibleWindows(wifi->processId(), env).size());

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

} // namespace
