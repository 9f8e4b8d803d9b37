// Screen recording on a private Xvfb: rectangle, rate, changing pictures,
// error codes of each cause, odd sizes, handles and the shared audio list.
#include "TestTime.h"
#include "VideoProbe.h"
#include "ov.h"
#include "vidra.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string> &argv, posix_spawn_file_actions_t *actions = nullptr)
{
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) == 0 ? pid : -1;
}

// The first line a child writes to fd (without its newline), waiting at most timeoutMs for each
// byte; what came by then when it stops early.
std::string readLine(int fd, int timeoutMs)
{
    std::string line;
    pollfd p{fd, POLLIN, 0};
    char c;
    while (poll(&p, 1, timeoutMs) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

void stopByPid(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Xvfb on a free display (it reports the number through -displayfd) with the
// changing window on it; both stopped by pid.
class ScreenRecord : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        s_xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"},
                       &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        ASSERT_GT(s_xvfb, 0);
        const std::string number = readLine(fds[0], ScaledMs(10000));
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not report its display";
        s_display = ":" + number;
        setenv("DISPLAY", s_display.c_str(), 1);
        // The window's first line says it is on the screen.
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        s_window = spawn({std::getenv("VIDRA_TEST_WINDOW")}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        ASSERT_GT(s_window, 0);
        const std::string shown = readLine(fds[0], ScaledMs(10000));
        close(fds[0]);
        ASSERT_EQ(shown, "shown") << "the changing window did not come up";
        Vidra_Init();
    }
    static void TearDownTestSuite()
    {
        stopByPid(s_window);
        stopByPid(s_xvfb);
        unsetenv("DISPLAY");
    }
    static ScreenRecParams params(const std::string &path, int left, int top, int w, int h, int fps = 20)
    {
        ScreenRecParams p{};
        std::strncpy(p.path, path.c_str(), sizeof p.path - 1);
        p.audioDevice = -1;
        p.frameRate = fps;
        p.left = left;
        p.top = top;
        p.width = w;
        p.height = h;
        p.compression = 2;
        p.window = 0x1234;
        return p;
    }

    static pid_t s_xvfb;
    static pid_t s_window;
    static std::string s_display;
};
pid_t ScreenRecord::s_xvfb = -1;
pid_t ScreenRecord::s_window = -1;
std::string ScreenRecord::s_display;

TEST_F(ScreenRecord, RecordsTheRectangleAtItsRateWithSoundFromTheSharedList)
{
    setenv("OV_AUDIO_DEVICES", "Mic A;Mic B", 1);
    EXPECT_EQ(Vidra_GetAudioDevNum(), ovVideoCapGetAudioDevNum());
    QTemporaryDir dir;
    const std::string path = dir.filePath("screen.mp4").toStdString();
    const int h = Vidra_CreateVidra();
    ASSERT_GT(h, 0);
    ScreenRecParams p = params(path, 100, 50, 300, 200);
    p.audioDevice = 1;
    ASSERT_EQ(Vidra_PreCap(h, &p), VIDRA_OK);
    const auto t0 = Clock::now();
    ASSERT_EQ(Vidra_Start(h), 0);
    const auto started = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double slept = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_EQ(Vidra_Stop(h), 0);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_EQ(Vidra_DestroyVidra(h), 0);
    unsetenv("OV_AUDIO_DEVICES");

    const VideoFacts f = probeVideo(path);
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.videoCodec, "h264");
    EXPECT_EQ(f.width, 300);
    EXPECT_EQ(f.height, 200);
    EXPECT_NEAR(f.fps, 20, 0.01);
    // From start to stop less a picture, at most the wall time around both calls plus the
    // timestamp shift of reordered pictures (up to 3) and an audio frame.
    EXPECT_GE(f.duration, slept - 1.0 / 20 - 0.02);
    EXPECT_LE(f.duration, wall + 3.0 / 20 + 0.05);
    EXPECT_EQ(f.audioCodec, "aac");
    // A busy machine drops pictures and repeats the screen when the grab is late; still most
    // pictures are there, and many follow a change of the screen.
    std::vector<VideoPicture> pics;
    ASSERT_TRUE(decodePictures(path, pics));
    ASSERT_GE(double(pics.size()), slept * 20 / 3);
    int changes = 0;
    for (size_t i = 1; i < pics.size(); ++i)
        changes += meanDifference(pics[i - 1], pics[i]) > 5;
    EXPECT_GE(changes, 10) << "the screen changed but the frames did not";
}

// The recording's folder deleted while it records: the stop says the file could not be
// finished, and why.
TEST_F(ScreenRecord, AStopWhoseFolderWasDeletedSaysTheFileIsGone)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("sub");
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string path = QDir(folder).filePath("screen.mp4").toStdString();
    const int h = Vidra_CreateVidra();
    const ScreenRecParams p = params(path, 0, 0, 320, 240);
    ASSERT_EQ(Vidra_PreCap(h, &p), VIDRA_OK);
    ASSERT_EQ(Vidra_Start(h), 0);
    ASSERT_TRUE(waitByClock([&] { return QFileInfo(QString::fromStdString(path)).size() >= 2048; }))
        << "the recording wrote nothing";
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(Vidra_GetWriteError(h), 0) << "nothing failed before the stop";
    EXPECT_EQ(Vidra_Stop(h), -1) << "said to be finished, but there is no file";
    EXPECT_EQ(Vidra_GetWriteError(h), 3);
    EXPECT_EQ(Vidra_DestroyVidra(h), 0);
    EXPECT_EQ(Vidra_GetWriteError(h), -1);
}

TEST_F(ScreenRecord, EachCauseHasItsOwnErrorAndOddSizesBecomeEven)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("s.avi").toStdString();
    const int h = Vidra_CreateVidra();
    ScreenRecParams unterminated = params(path, 0, 0, 100, 100);
    std::memset(unterminated.path, 'a', sizeof unterminated.path);
    struct Case {
        const char *what;
        ScreenRecParams p;
        int expect;
    } cases[] = {
        {"rate 0", params(path, 0, 0, 100, 100, 0), VIDRA_ERR_PARAMS},
        {"rate 61", params(path, 0, 0, 100, 100, 61), VIDRA_ERR_PARAMS},
        {"negative width", params(path, 0, 0, -100, 100), VIDRA_ERR_PARAMS},
        {"unterminated path", unterminated, VIDRA_ERR_PATH},
        {"missing folder", params(dir.filePath("no/s.mp4").toStdString(), 0, 0, 100, 100), VIDRA_ERR_PATH},
        {"off the screen", params(path, 700, 0, 100, 100), VIDRA_ERR_RECT},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Vidra_PreCap(h, &c.p), c.expect) << c.what;
    const ScreenRecParams ok = params(path, 0, 0, 100, 100);
    EXPECT_EQ(Vidra_PreCap(0, &ok), VIDRA_ERR_HANDLE);
    EXPECT_EQ(Vidra_PreCap(h + 1000, &ok), VIDRA_ERR_HANDLE);
    EXPECT_EQ(Vidra_Start(h), -1) << "before PreCap";
    EXPECT_EQ(Vidra_Stop(0), -1);

    // 107 x 601 at the screen's right edge: clipped to 540 - 533 = 107 wide, then even.
    const ScreenRecParams odd = params(path, 533, 0, 107, 601);
    ASSERT_EQ(Vidra_PreCap(h, &odd), VIDRA_OK);
    ASSERT_EQ(Vidra_Start(h), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(Vidra_Stop(h), 0);
    const VideoFacts f = probeVideo(path);
    EXPECT_EQ(f.videoCodec, "mpeg4");
    EXPECT_EQ(f.width, 106);
    EXPECT_EQ(f.height, 480);
    EXPECT_EQ(Vidra_DestroyVidra(h), 0);
    EXPECT_EQ(Vidra_Stop(h), -1) << "stale handle";

    // No display at all.
    setenv("DISPLAY", ":nothing", 1);
    const int h2 = Vidra_CreateVidra();
    const ScreenRecParams fine = params(dir.filePath("x.mp4").toStdString(), 0, 0, 100, 100);
    EXPECT_EQ(Vidra_PreCap(h2, &fine), VIDRA_ERR_DISPLAY);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.mp4")));
    Vidra_DestroyVidra(h2);
    setenv("DISPLAY", s_display.c_str(), 1);
}

} // namespace
