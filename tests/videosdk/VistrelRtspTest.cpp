// Live sessions against the loopback RTSP server of tools/.
#include "FrameTap.h"
#include "MessageLog.h"
#include "PumpThread.h"
#include "RtspTestServer.h"
#include "TestTime.h"
#include "live/LiveSessionRegistry.h"
#include "live/OpenRecordTest.h"
#include "live/RtspClient.h"
#include "vistrel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/base64.h>
#include <libavutil/log.h>
}

using namespace std::chrono_literals;

namespace {
constexpr auto kFirstPictureLimit = 10s;

// Starts and cleans up the library around each test. Waiting for the session threads in TearDown
// keeps one test's sessions from running into the next.
class RtspSession : public ::testing::Test {
protected:
    void SetUp() override { SDK_VIDEO_Init(); }
    void TearDown() override
    {
        SDK_VIDEO_Cleanup();
        EXPECT_TRUE(LiveSessionRegistry::Instance().WaitForThreads(5s));
    }
    // A positive result means only that a session was started, not that it connected. A refused
    // login still gets a handle, and its failure arrives later as VISTREL_STATUS_ENDED.
    static int Open(const RtspTestServer& server, HWND hwnd, bool tcp, const char* user = nullptr,
                    const char* password = nullptr)
    {
        return SDK_RealPlay("127.0.0.1", static_cast<unsigned short>(server.Port()), user, password, 0, hwnd,
                            tcp ? 1 : 0);
    }
};
}

TEST_F(RtspSession, PlaysOverTcpAndUdpWithAndWithoutBasicAuth)
{
    struct Case {
        const char* name;
        std::vector<std::string> serverArgs;
        bool tcp;
        const char* user;
        const char* password;
    };
    // The second case passes an empty user together with a password to a server that asks for no
    // login, and it must play like the case with null pointers.
    const std::vector<Case> cases = {
        {"tcp, H.264 + PCMU", {"--audio", "pcmu"}, true, nullptr, nullptr},
        {"udp, H.264 + L16", {"--audio", "l16"}, false, "", "ignored"},
        {"tcp, Basic auth", {"--user", "viewer"}, true, "viewer", "s3cret:pw"},
        {"udp, Basic auth", {"--user", "viewer"}, false, "viewer", "s3cret:pw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RtspTestServer server(c.serverArgs, "s3cret:pw");
        ASSERT_TRUE(server.Ready());
        FrameTap pictures; // outlives the window it taps
        PumpThread window;
        ASSERT_EQ(VistrelHost_SetFrameTap(window.Window(), &FrameTap::Tap, &pictures), 0);
        int handle = Open(server, window.Window(), c.tcp, c.user, c.password);
        ASSERT_GT(handle, 0);
        EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_FIRST_PICTURE, kFirstPictureLimit));
        // More pictures, still one 102.
        EXPECT_TRUE(pictures.WaitCount(pictures.Count() + 5, Scaled(10s)));
        EXPECT_EQ(SDK_StopRealPlay(handle), 0);
        EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(2s)));
        EXPECT_EQ(window.Log().StatusCount(VISTREL_STATUS_FIRST_PICTURE), 1);
        EXPECT_EQ(window.Log().StatusCount(VISTREL_STATUS_ENDED), 1);
        // The log holds this session's messages alone, since each case has its own window. Each
        // must carry the session's handle in wParam.
        for (const auto& e : window.Log().Entries())
            EXPECT_EQ(e.wParam, static_cast<uintptr_t>(handle));
        // The stopped handle is no longer known, so a second stop and a position change both
        // return -1.
        EXPECT_EQ(SDK_StopRealPlay(handle), -1);
        EXPECT_EQ(SDK_SetVideoPos(handle, 0, 0, 0, 0), -1);
    }
}

// The calling thread owns the window, so the session's end message cannot be delivered while this
// thread sits in the stop. The stop gives up after about two seconds, still returns 0, and leaves
// the message waiting.
TEST_F(RtspSession, StopOnTheWindowsOwnThreadWaitsTwoSecondsAnd105ComesAtTheNextPump)
{
    RtspTestServer server({});
    ASSERT_TRUE(server.Ready());
    MessageLog log;
    HWND hwnd = VistrelHost_CreateWindow(0, 64, 64, &MessageLog::Proc, &log);
    int handle = Open(server, hwnd, true);
    ASSERT_GT(handle, 0);
    const auto limit = std::chrono::steady_clock::now() + kFirstPictureLimit;
    // No PumpThread here: the test must pump by hand, or the session would never get past sending
    // its first status.
    while (log.StatusCount(VISTREL_STATUS_FIRST_PICTURE) == 0 && std::chrono::steady_clock::now() < limit)
        PumpFor(50ms);
    ASSERT_EQ(log.StatusCount(VISTREL_STATUS_FIRST_PICTURE), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
    auto took = std::chrono::steady_clock::now() - start;
    // The lower bound is a little under two seconds to allow for timer tolerance. It proves that
    // the stop really waited, and the upper bound that it did not wait on the window for good.
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 3000ms);
    EXPECT_EQ(log.StatusCount(VISTREL_STATUS_ENDED), 0);
    PumpFor(200ms);
    EXPECT_EQ(log.StatusCount(VISTREL_STATUS_ENDED), 1);
    VistrelHost_DestroyWindow(hwnd);
}

TEST_F(RtspSession, WrongPasswordEndsWithout102)
{
    RtspTestServer server({"--user", "viewer"}, "right");
    ASSERT_TRUE(server.Ready());
    PumpThread window;
    int handle = Open(server, window.Window(), true, "viewer", "wrong");
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(5s)));
    EXPECT_EQ(window.Log().StatusCount(VISTREL_STATUS_FIRST_PICTURE), 0);
    EXPECT_EQ(SDK_StopRealPlay(handle), -1); // the session unlinked itself
}

// Runs a video and an audio-only session side by side. The audio session is opened first, so by
// the time the video session has timed out the audio one has been open for longer than the same
// period.
TEST_F(RtspSession, FrozenServerTimesOutButAnAudioOnlyStreamDoesNot)
{
    RtspTestServer video({});
    RtspTestServer audio({"--video", "none", "--audio", "pcmu"});
    ASSERT_TRUE(video.Ready() && audio.Ready());
    PumpThread videoWindow;
    PumpThread audioWindow;
    int audioHandle = Open(audio, audioWindow.Window(), true);
    int videoHandle = Open(video, videoWindow.Window(), false);
    ASSERT_GT(audioHandle, 0);
    ASSERT_GT(videoHandle, 0);
    ASSERT_TRUE(videoWindow.Log().WaitStatus(VISTREL_STATUS_FIRST_PICTURE, kFirstPictureLimit));
    video.Freeze();
    auto frozen = std::chrono::steady_clock::now();
    // The check runs once per time-out period, so the end comes one to two periods after the last
    // picture, later still on a busy machine: the bound only keeps a lost end from hanging the test.
    ASSERT_TRUE(videoWindow.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(30s)));
    // Guards against a session that ends early for another reason: the end may not come sooner
    // than one full time-out after the freeze.
    EXPECT_GE(std::chrono::steady_clock::now() - frozen, std::chrono::seconds(RtspClient::kRecvTimeoutSeconds));
    EXPECT_EQ(SDK_StopRealPlay(videoHandle), -1);
    // The audio session has run for longer than the time-out and still plays.
    EXPECT_EQ(audioWindow.Log().StatusCount(VISTREL_STATUS_ENDED), 0);
    // A result of 0 shows that the handle is still linked, which the missing end message alone
    // would not prove.
    EXPECT_EQ(SDK_SetVideoPos(audioHandle, 0, 0, 0, 0), 0);
    EXPECT_EQ(SDK_StopRealPlay(audioHandle), 0);
    EXPECT_TRUE(audioWindow.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(2s)));
}

// A camera that accepts the connection but never answers DESCRIBE: the handshake's own bound ends the
// session with 103, then 105.
TEST_F(RtspSession, ACameraThatNeverAnswersEndsWith103)
{
    RtspTestServer server({});
    ASSERT_TRUE(server.Ready());
    // Frozen after Ready, when the port is known, but before the session is opened, so that the
    // request meets a server that has stopped answering.
    server.Freeze();
    PumpThread window;
    const int handle = Open(server, window.Window(), true);
    ASSERT_GT(handle, 0);
    // Holding a shared pointer keeps the session object alive after it has unlinked itself, so its
    // stop reason can still be read below. The lookup is done under LiveLock, which is released
    // before the long wait.
    std::shared_ptr<LiveSession> session;
    {
        std::lock_guard lock(LiveSession::LiveLock());
        session = LiveSessionRegistry::Instance().FindLiveSession(handle);
    }
    ASSERT_TRUE(session);
    EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_ENDED, RtspClient::kOpenLimit + 10s));
    // The window never receives the reason for the end as tested here; it is read from the
    // session's own flag, after the end message has arrived.
    EXPECT_EQ(session->stopFlag.load(), kStopDescribeFailed);
    EXPECT_EQ(window.Log().StatusCount(VISTREL_STATUS_FIRST_PICTURE), 0);
    EXPECT_EQ(SDK_StopRealPlay(handle), -1);
}

// The stream ends from the server's side after 25 frames. The session must notice, send its end
// message and unlink itself, so the later stop finds nothing.
TEST_F(RtspSession, FiniteStreamEndsTheSession)
{
    RtspTestServer server({"--frames", "25", "--audio", "pcmu"});
    ASSERT_TRUE(server.Ready());
    PumpThread window;
    int handle = Open(server, window.Window(), true);
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_FIRST_PICTURE, kFirstPictureLimit));
    EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(12s)));
    EXPECT_EQ(SDK_StopRealPlay(handle), -1);
}

TEST_F(RtspSession, TraceNeverCarriesThePassword)
{
    namespace fs = std::filesystem;
    const fs::path trace = fs::temp_directory_path() / ("vistrel-trace-" + std::to_string(::getpid()) + ".log");
    fs::remove(trace);
    const char* user = "viewer";
    const char* password = "Tr4ceSecret";
    // The fixture has already initialised the library, so it is shut down and started again with
    // the trace variable set.
    SDK_VIDEO_Cleanup();
    ::setenv("VISTREL_TRACE", trace.c_str(), 1);
    SDK_VIDEO_Init();
    const int previousLevel = av_log_get_level();
    // The most verbose level makes FFmpeg's own messages part of the test. The level is global to
    // the process, so the previous one is put back afterwards.
    av_log_set_level(AV_LOG_TRACE);
    {
        RtspTestServer server({"--user", user}, password);
        ASSERT_TRUE(server.Ready());
        PumpThread window;
        int handle = Open(server, window.Window(), true, user, password);
        ASSERT_GT(handle, 0);
        EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_FIRST_PICTURE, kFirstPictureLimit));
        EXPECT_EQ(SDK_StopRealPlay(handle), 0);
        // A refused login traces its failure too.
        int refused = Open(server, window.Window(), false, user, "WrongSecret9");
        EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(5s)));
        // The result is ignored because a refused session may already have unlinked itself.
        SDK_StopRealPlay(refused);
    }
    SDK_VIDEO_Cleanup();
    av_log_set_level(previousLevel);
    ::unsetenv("VISTREL_TRACE");
    // Leaves the library initialised, as SetUp did, for the Cleanup in TearDown.
    SDK_VIDEO_Init();

    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    fs::remove(trace);
    // Without this check an empty or missing trace would pass the searches below, as nothing would
    // be found in it.
    EXPECT_NE(log.find("StopRealPlay: rtsp://127.0.0.1:"), std::string::npos) << "trace was not written";
    std::vector<std::string> secrets = {password, "WrongSecret9", "Authorization"};
    for (const char* pair : {"viewer:Tr4ceSecret", "viewer:WrongSecret9"}) {
        // Basic authentication sends user:password in Base64, so the encoded form would give the
        // password away too. The longer pair has 19 characters, which become 28 plus the
        // terminator, well within 64.
        char encoded[64];
        av_base64_encode(encoded, sizeof encoded, reinterpret_cast<const uint8_t*>(pair), static_cast<int>(strlen(pair)));
        secrets.emplace_back(encoded);
    }
    for (const auto& secret : secrets)
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
}

TEST_F(RtspSession, OpenRecordCopiesOnlyTheStreamTheEnvironmentNames)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vistrel-openrecord-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    // The copy is looked for in this directory under a fixed relative name, so the working
    // directory is switched for the test. The process id in the path keeps parallel runs apart.
    fs::current_path(dir);
    const fs::path copy = dir / "222.mp4";

    ::unsetenv("VISTREL_OPENRECORD_URL");
    // The call returns 0 even with no address set, so its result says nothing about whether a copy
    // was made. The missing file does.
    EXPECT_EQ(SDK_OpenRecord(0, 0), 0);
    EXPECT_TRUE(OpenRecordTest::Instance().WaitIdle(Scaled(5s))); // nothing to open: ends at once
    EXPECT_FALSE(fs::exists(copy));

    RtspTestServer server({});
    ASSERT_TRUE(server.Ready());
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/stream1";
    ::setenv("VISTREL_OPENRECORD_URL", url.c_str(), 1);
    EXPECT_EQ(SDK_OpenRecord(0, 0), 0);
    // A second of pictures into the copy, counted as they are written.
    EXPECT_TRUE(OpenRecordTest::Instance().WaitWritten(25, Scaled(30s)));
    EXPECT_EQ(SDK_CloseRecord(), 0);
    // Closing the record is followed by a wait for the worker to go idle, so that the file is
    // complete before it is opened for reading.
    EXPECT_TRUE(OpenRecordTest::Instance().WaitIdle(Scaled(5s)));
    ::unsetenv("VISTREL_OPENRECORD_URL");
    fs::current_path(previous);

    AVFormatContext* file = nullptr;
    ASSERT_EQ(avformat_open_input(&file, copy.c_str(), nullptr, nullptr), 0);
    EXPECT_GE(avformat_find_stream_info(file, nullptr), 0);
    // One stream means that just the video was copied. The assertion also protects the access to
    // streams[0] that follows.
    ASSERT_EQ(file->nb_streams, 1u);
    EXPECT_EQ(file->streams[0]->codecpar->codec_id, AV_CODEC_ID_H264);
    EXPECT_GT(file->duration, 0);
    avformat_close_input(&file);
    fs::remove_all(dir);
}
