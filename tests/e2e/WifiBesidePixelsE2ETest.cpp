// The Wi-Fi program filming a camera whose every picture carries far more beside its pixels than
// in them: 58 compressed text chunks inflating to 8 MB each, in a 469 KB picture of 64 x 64. The
// program shows the pictures, the resident memory it ever took stays within a bound, and it ends
// when asked to (SIGTERM) while the pictures keep coming. Every process is stopped by its pid.
#include "HostilePictures.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QBuffer>
#include <QImageWriter>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The program with the camera's pictures: what a classroom PC gives it, far below what the
// pictures' text would take (2 to 3 GB).
constexpr qint64 kMostResident = qint64(600) << 20;

// A process's peak resident memory (VmHWM); 0 when unknown.
qint64 PeakResident(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// A 64 square picture, red on its left and blue on its right, with the text beside it.
QByteArray RedAndBlueWithText()
{
    QImage picture(64, 64, QImage::Format_RGB888);
    picture.fill(Qt::red);
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(picture);
    return HostilePictures::pngBeside(png, "zTXt", HostilePictures::besideData("zTXt"), 58);
}

int FramesSent(quint16 port)
{
    return SimCameraState(port).value(QStringLiteral("frames_sent")).toInt();
}

using WifiBesidePixelsE2E = ProgramWalk;

TEST_P(WifiBesidePixelsE2E, PicturesCarryingTextBesideTheirPixelsAreShownWithinBoundsAndTheProgramEndsWhenAsked)
{
    const QString frame = box->root.filePath(QStringLiteral("frame.png"));
    {
        QFile file(frame);
        const QByteArray bytes = RedAndBlueWithText();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--frame-file"), frame, QStringLiteral("--res"),
                                         QStringLiteral("64x64@15")}));
    ASSERT_NO_FATAL_FAILURE(Launch(false));

    // The picture is shown, large: both its halves.
    const QRect main = windows.main;
    ASSERT_TRUE(Poll(
        [&] {
            const QImage shot = KeptShot(QStringLiteral("wifi-beside-pixels.png"), *box, env);
            return CountPixels(shot, main, Red) > 2000 && CountPixels(shot, main, Blue) > 2000;
        },
        30s))
        << "the camera's picture did not show";
    // Many more pictures come and go through the program.
    const int shown = FramesSent(port);
    ASSERT_TRUE(Poll([&] { return FramesSent(port) >= shown + 30; }, 60s)) << "the pictures stopped coming";
    const qint64 peak = PeakResident(pid);
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, kMostResident) << "peak " << (peak >> 20) << " MB";

    // Asked to end while the pictures keep coming.
    ASSERT_EQ(program->state(), QProcess::Running);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(program->waitForFinished(ScaledMs(5000))) << "still running after a polite kill";
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WifiBesidePixelsE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
