// The Wi-Fi program on a virtual screen, filming the simulated Wi-Fi camera as a new
// user would: the live picture shows, the program lives on while the camera is gone and
// takes its pictures again when it is back. Every process is stopped by its pid.

#include "NewPicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "ScreenText.h"
#include "WifiBarButton.h"
#include "WifiSnapTip.h"

#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// Polls (30 s) until the camera's corner patches, red and green, show on the screen with at
// least atLeast pixels each.
bool LivePictureShown(const QString &shot, const QProcessEnvironment &env, int atLeast)
{
    return Poll(
        [&] {
            Grab(shot, env);
            const QImage screen(shot);
            return PatchPixels(screen, qRgb(0, 255, 0)) > atLeast && PatchPixels(screen, qRgb(255, 0, 0)) > atLeast;
        },
        30s);
}

using WifiCameraE2E = ProgramWalk;

TEST_P(WifiCameraE2E, LivePictureSurvivesTheCameraGoingAndComingBack)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera());
    ASSERT_NO_FATAL_FAILURE(Launch(false));

    // The camera's corner patches (red, green) on the screen. The palette covers the lower part
    // of the green one, at the picture's top right: some 800 pixels of it show.
    constexpr int kPatch = 500;
    const QString shot = box->ShotPath(QStringLiteral("wifi-live.png"));
    EXPECT_TRUE(LivePictureShown(shot, env, kPatch)) << shot.toStdString();
    // A loaded X server may list no window for a moment: count once it lists them.
    int windowsBefore = 0;
    Poll([&] { return (windowsBefore = int(VisibleWindows(program->processId(), env).size())) > 0; }, 10s);

    // The camera goes: the program runs on with the last picture and no message.
    ::kill(static_cast<pid_t>(camera->processId()), SIGTERM);
    ASSERT_TRUE(camera->waitForFinished(ScaledMs(10000)));
    // Watched for as long as the program takes to notice the camera gone.
    EXPECT_FALSE(Poll([&] { return program->state() != QProcess::Running
                                   || int(VisibleWindows(program->processId(), env).size()) > windowsBefore; },
                      3000ms))
        << "a message window showed, or the program ended";
    ASSERT_EQ(program->state(), QProcess::Running);
    Grab(shot, env);
    EXPECT_GT(PatchPixels(QImage(shot), qRgb(0, 255, 0)), kPatch) << "last picture kept";

    // Back on the same port: a new stream, and its frames move on.
    const quint16 was = port;
    ASSERT_NO_FATAL_FAILURE(StartCamera({}, was));
    ASSERT_EQ(port, was);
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
    QProcess *second = procs.start(programPath, {}, env);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->waitForFinished(ScaledMs(60000)));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(program->state(), QProcess::Running);
}

int OpenStreams(quint16 port)
{
    return SimCameraState(port).value(QStringLiteral("stream_connections")).toObject().value(QStringLiteral("open")).toInt();
}

// The resolution slider's track (90 wide, 716 from the right edge) and the size label above it.
QRect WifiSizeTrack(const QRect &main)
{
    return QRect(main.left() + main.width() - 716, WifiBarTop(main) + 40, 90, 5);
}

// Where the tip's light red path lies within area (the smallest rectangle holding them).
QRect RedText(const QImage &screen, const QRect &area)
{
    QRect found;
    for (int y = area.top(); y <= area.bottom() && y < screen.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < screen.width(); ++x) {
            const QRgb p = screen.pixel(x, y);
            if (Alert(QColor(p)))
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

// The light red writing within part, black on white: the picture behind the tip's see-through
// frame no longer reaches the OCR tool.
QImage RedInk(const QImage &screen, const QRect &part)
{
    QImage ink(part.size(), QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            const QRgb p = screen.pixel(part.topLeft() + QPoint(x, y));
            const bool red = qRed(p) > 110 && qRed(p) > qGreen(p) + 30 && qRed(p) > qBlue(p) + 25;
            ink.setPixel(x, y, red ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    return ink;
}

// The stepper's "W*H" label as the screen shows it.
QString SizeLabel(const ProgramSandbox &box, const QRect &main, const QProcessEnvironment &env)
{
    const QString shot = box.FilePath(QStringLiteral("label-screen.png"));
    Grab(shot, env);
    const QRect track = WifiSizeTrack(main);
    return ReadScreen(QImage(shot), QRect(track.left(), track.top() - 22, track.width(), 19),
                      box.FilePath(QStringLiteral("label.png")), QStringLiteral("0123456789*"))
        .remove(u' ');
}

// True once the camera's log holds a successful size change to exactly `argument`.
bool CameraAsked(quint16 port, const QString &argument)
{
    for (const QJsonValue &entry : SimCameraState(port).value(QStringLiteral("log")).toArray()) {
        const QJsonObject e = entry.toObject();
        if (e.value(QStringLiteral("command")).toString() == QLatin1String("fpsres")
            && e.value(QStringLiteral("argument")).toString().trimmed() == argument
            && e.value(QStringLiteral("status")).toInt() == 200)
            return true;
    }
    return false;
}

// 60 until a snapshot of `size` is saved (frames of the old size may still be on their way);
// the picture, empty when none came. The tip of each other snapshot is closed, the last one's
// stays up.
QString SnapshotOfSize(const ProgramSandbox &box, qint64 pid, const QRect &main, QSize size,
                       const QProcessEnvironment &env)
{
    QString saved;
    Poll(
        [&] {
            const QStringList before = Pictures(box.home);
            Click(WifiBarButton(main, 870), env);
            saved = NewPicture(box.home, before, 20s);
            if (saved.isEmpty() || !WifiSnapTipShows(pid, env))
                return false;
            if (QImageReader(saved).size() == size)
                return true;
            CloseWifiSnapTip(pid, env);
            return false;
        },
        60s);
    return QImageReader(saved).size() == size ? saved : QString();
}

// A teacher's first session with the camera: snapshots live, then frozen (the stream closes),
// then live again; the size stepped down twice with 114, back up with the slider; the label
// always shows the size the camera delivers. Each tip is closed before the next step, the last
// one stays up for review.
TEST_P(WifiCameraE2E, SnapshotsAndSizeStepsAsATeacherTakesThem)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--format"), QStringLiteral("jpeg"), // a 1080p PNG is over a part's limit
                                         QStringLiteral("--res"), QStringLiteral("1920x1080@15"), QStringLiteral("--res"),
                                         QStringLiteral("1280x720@25"), QStringLiteral("--res"), QStringLiteral("640x480@30")}));
    ASSERT_NO_FATAL_FAILURE(Launch(false));
    const QRect main = windows.main;
    const QString shot = box->ShotPath(QStringLiteral("wifi-page.png"));
    ASSERT_TRUE(LivePictureShown(shot, env, 200)) << "no live picture " << shot.toStdString();
    QString label;
    EXPECT_TRUE(Poll([&] { return (label = SizeLabel(*box, main, env)) == QLatin1String("1920*1080"); }, 60s))
        << label.toStdString();

    // 60: the live frame at the camera's size in the work folder, and the tip names it.
    QStringList before = Pictures(box->home);
    Click(WifiBarButton(main, 870), env);
    const QString live = NewPicture(box->home, before, 20s);
    ASSERT_FALSE(live.isEmpty()) << "no snapshot";
    EXPECT_TRUE(live.contains(QStringLiteral("/telvo files/"))) << live.toStdString();
    EXPECT_EQ(QImageReader(live).size(), QSize(1920, 1080));
    // The tip writes the path in red over its dark frame: read that line. The name's time stamp
    // tells the picture; the OCR tool reads its underscore as a space, takes J for I and, at the
    // tip's small size, now and then a digit or two for others (8 for 3 or 6).
    const auto digits = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("[^0-9]"))); };
    // The stamp somewhere in what was read, with at most two digits misread, missed or added
    // (the underscore of the small light text is read as a digit at times).
    const auto names = [](const QString &read, const QString &stamp) {
        std::vector<qsizetype> row(size_t(read.size()) + 1, 0); // edits to end the stamp's first i at j
        for (qsizetype i = 1; i <= stamp.size(); ++i) {
            std::vector<qsizetype> next(row.size());
            next[0] = i;
            for (qsizetype j = 1; j <= read.size(); ++j)
                next[size_t(j)] = std::min({row[size_t(j)] + 1, next[size_t(j - 1)] + 1,
                                            row[size_t(j - 1)] + (stamp[i - 1] != read[j - 1])});
            row = std::move(next);
        }
        return *std::min_element(row.begin(), row.end()) <= 2;
    };
    QString said;
    const QString name = QFileInfo(live).fileName();
    const QString stamp = digits(QFileInfo(live).completeBaseName());
    ASSERT_GE(stamp.size(), 12) << name.toStdString();
    EXPECT_TRUE(Poll(
        [&] {
            Grab(shot, env);
            const QImage screen(shot);
            const QRect path = RedText(screen, QRect(20, 150, main.width() - 140, main.height() - 300));
            said = path.isEmpty() ? QString()
                                  : ReadPicture(RedInk(screen, path.adjusted(-4, -4, 4, 4) & screen.rect()),
                                                box->FilePath(QStringLiteral("tip.png")));
            return names(digits(said), stamp);
        },
        60s))
        << "the tip does not name " << name.toStdString() << ": " << said.toStdString();
    // The tip holds the program's input until it is closed.
    ASSERT_TRUE(CloseWifiSnapTip(pid, env)) << "the tip did not close";

    // 90: the stream closes; 60 saves the frozen frame; 90 opens the stream again.
    const int streams = SimCameraState(port).value(QStringLiteral("stream_connections")).toObject()
                            .value(QStringLiteral("total")).toInt();
    Click(WifiBarButton(main, 80), env);
    EXPECT_TRUE(Poll([&] { return OpenStreams(port) == 0; }, 20s)) << "the frozen picture still streams";
    before = Pictures(box->home);
    Click(WifiBarButton(main, 870), env);
    const QString frozen = NewPicture(box->home, before, 20s);
    ASSERT_FALSE(frozen.isEmpty()) << "no snapshot of the frozen picture";
    EXPECT_EQ(QImageReader(frozen).size(), QSize(1920, 1080));
    ASSERT_TRUE(DismissWifiSnapTip(pid, env)) << "no tip to close";
    Click(WifiBarButton(main, 80), env);
    EXPECT_TRUE(Poll([&] {
        const QJsonObject s = SimCameraState(port).value(QStringLiteral("stream_connections")).toObject();
        return s.value(QStringLiteral("open")).toInt() >= 1 && s.value(QStringLiteral("total")).toInt() > streams;
    }, 30s));

    // 114 twice: 1280x720 at 25, then 640x480 at 30; the frames and the label follow each step.
    struct Step { QString asked; QSize size; QString label; };
    const Step steps[] = {{QStringLiteral("25 1280 720"), QSize(1280, 720), QStringLiteral("1280*720")},
                          {QStringLiteral("30 640 480"), QSize(640, 480), QStringLiteral("640*480")}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.label.toStdString());
        Click(WifiBarButton(main, 400), env);
        EXPECT_TRUE(Poll([&] { return CameraAsked(port, step.asked); }, 20s)) << "114 asked the camera for nothing";
        EXPECT_FALSE(SnapshotOfSize(*box, pid, main, step.size, env).isEmpty()) << "no frame of the new size";
        EXPECT_TRUE(Poll([&] { return (label = SizeLabel(*box, main, env)) == step.label; }, 60s)) << label.toStdString();
        ASSERT_TRUE(CloseWifiSnapTip(pid, env)) << "the tip did not close";
    }

    // A slider release on the first tick: the largest size at its own rate.
    const QRect track = WifiSizeTrack(main);
    const int y = track.center().y();
    Xdotool({QStringLiteral("mousemove"), QString::number(track.right() - 2), QString::number(y),
             QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.1"),
             QStringLiteral("mousemove"), QString::number(track.left() + 40), QString::number(y),
             QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousemove"),
             QString::number(track.left() + 1), QString::number(y), QStringLiteral("mouseup"), QStringLiteral("1")},
            env);
    EXPECT_TRUE(Poll([&] { return CameraAsked(port, QStringLiteral("15 1920 1080")); }, 20s))
        << "the slider asked the camera for nothing";
    EXPECT_FALSE(SnapshotOfSize(*box, pid, main, QSize(1920, 1080), env).isEmpty()) << "no frame of the largest size";
    EXPECT_TRUE(Poll([&] { return (label = SizeLabel(*box, main, env)) == QLatin1String("1920*1080"); }, 60s))
        << label.toStdString();

    // Kept for review: the stepper and the tip of the last snapshot.
    Grab(shot, env);
    EXPECT_FALSE(QImage(shot).isNull());
    EXPECT_EQ(program->state(), QProcess::Running);
}

// The camera refuses the first request for its size table: the program asks again, a second
// later, and the stepper then works as if nothing had failed.
TEST_P(WifiCameraE2E, TheStepperWorksAfterTheFirstSizeTableRequestFails)
{
    ASSERT_NO_FATAL_FAILURE(StartCamera({QStringLiteral("--format"), QStringLiteral("jpeg"), QStringLiteral("--res"),
                                         QStringLiteral("1920x1080@15"), QStringLiteral("--res"),
                                         QStringLiteral("1280x720@25"), QStringLiteral("--fail"), QStringLiteral("table:1")}));
    ASSERT_NO_FATAL_FAILURE(Launch(false));
    const QRect main = windows.main;

    // The camera's log: when each table request came and how it was answered.
    QList<std::pair<int, int>> tables;
    const auto tableRequests = [&] {
        tables.clear();
        for (const QJsonValue &entry : SimCameraState(port).value(QStringLiteral("log")).toArray()) {
            const QJsonObject e = entry.toObject();
            if (e.value(QStringLiteral("command")).toString() == QLatin1String("table"))
                tables.append({e.value(QStringLiteral("ms")).toInt(), e.value(QStringLiteral("status")).toInt()});
        }
        return tables.size();
    };
    ASSERT_TRUE(Poll([&] { return tableRequests() >= 2; }, 60s)) << "the table was asked for " << tables.size() << " time(s)";
    EXPECT_EQ(tables[0].second, 500);
    EXPECT_EQ(tables[1].second, 200);
    // The program asks again about a second after the failure (the unit tests hold the rate).
    EXPECT_LE(tables[1].first - tables[0].first, 5000);

    QString label;
    EXPECT_TRUE(Poll([&] { return (label = SizeLabel(*box, main, env)) == QLatin1String("1920*1080"); }, 60s))
        << label.toStdString();
    Click(WifiBarButton(main, 400), env);
    EXPECT_TRUE(Poll([&] { return CameraAsked(port, QStringLiteral("25 1280 720")); }, 20s))
        << "114 asked the camera for nothing";
    EXPECT_TRUE(Poll([&] { return (label = SizeLabel(*box, main, env)) == QLatin1String("1280*720"); }, 60s))
        << label.toStdString();
    // A known list is never asked for again.
    EXPECT_EQ(tableRequests(), 2);
    EXPECT_EQ(program->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Desktops, WifiCameraE2E, OnDesktop(Program::Wifi, true), WalkName);

} // namespace
