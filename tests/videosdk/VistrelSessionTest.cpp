// Live sessions without a camera: a listener that never answers keeps a session connecting, which is
// enough for the library frame, the command channel and stopping.
#include "ChildProcess.h"
#include "MessageLog.h"
#include "PumpThread.h"
#include "SilentListener.h"
#include "TempDir.h"
#include "TestTime.h"
#include "command/SdkCommand.h"
#include "live/LiveSessionRegistry.h"
#include "vistrel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <grp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
LiveSessionRegistry& Registry()
{
    return LiveSessionRegistry::Instance();
}

int CommandPortOf(int handle)
{
    std::lock_guard lock(LiveSession::LiveLock());
    auto s = Registry().FindLiveSession(handle);
    return s ? s->commandPort : -1;
}

// A listening socket on port (any address), as another program holding it.
UniqueFd HoldPort(int port)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Connections of earlier runs may linger on the port in TIME_WAIT; they must not keep it free.
    const int one = 1;
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd.Get(), 1) != 0)
        return {};
    return fd;
}

size_t OpenFdCount()
{
    namespace fs = std::filesystem;
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Sends raw bytes to a command port; returns the bytes of the reply.
std::string RawExchange(int port, const void* data, size_t size)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    timeval tv{20, 0}; // only a failing server makes the test wait this long
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return "connect failed";
    if (::send(fd.Get(), data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
        return "send failed";
    ::shutdown(fd.Get(), SHUT_WR);
    std::string reply;
    char buffer[16];
    ssize_t n;
    while ((n = ::recv(fd.Get(), buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, static_cast<size_t>(n));
    return reply;
}

int ReplyValue(const std::string& reply)
{
    int32_t v = -12345;
    if (reply.size() == 4)
        std::memcpy(&v, reply.data(), 4);
    return v;
}

// An index with both tables and no nodes.
bool CreateIndexTables(const std::string& path)
{
    sqlite3* db = nullptr;
    const bool made = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db,
                                   "CREATE TABLE FileTbl (Id INTEGER PRIMARY KEY, filename TEXT);"
                                   "CREATE TABLE FileNodeIndexTbl (Id INTEGER PRIMARY KEY, fileId INTEGER, \"offset\" "
                                   "INTEGER, length INTEGER, startTime TEXT, endTime TEXT, state INTEGER, devId INTEGER);",
                                   nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return made;
}

SdkCommand Block(int32_t code, int32_t window = 0)
{
    SdkCommand b;
    std::memset(&b, 0, sizeof b);
    b.code = code;
    b.window = window;
    return b;
}
}

class LiveSessionFrame : public ::testing::Test {
protected:
    void SetUp() override { SDK_VIDEO_Init(); }
    void TearDown() override
    {
        SDK_VIDEO_Cleanup();
        Registry().SetThreadStarter(nullptr);
        EXPECT_TRUE(Registry().WaitForThreads(20s));
    }
    int Connecting(HWND hwnd = 0) { return SDK_RealPlay("127.0.0.1", silent.Port(), nullptr, nullptr, 0, hwnd, 1); }

    SilentListener silent;
};

TEST(VistrelLibrary, DynamicSymbolTableListsExactlyTheInterface)
{
    std::string command = std::string("nm -D --defined-only ") + VISTREL_LIBRARY_FILE;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe.get())) {
        char address[64], type[8], name[400];
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3)
            names.insert(name);
    }
    const std::set<std::string> expected = {
        "SDK_VIDEO_Init", "SDK_VIDEO_Cleanup", "SDK_RealPlay", "SDK_StopRealPlay", "SDK_SetBMPCallBack",
        "SDK_SetVideoPos", "SDK_OpenRecord", "SDK_CloseRecord", "SDK_CapturePicture", "SDK_SetMulitVideoHwnd",
        "SDK_StopMulitVideoHwnd", "SDK_RedrawHwnd", "SDK_StartRecord", "SDK_StopRecord", "SDK_PlayBack",
        "SDK_StartPlayBack", "SDK_PausePlayBack", "SDK_SetPlayBackSpeed", "SDK_SetPlayBackPos",
        "SDK_RedrawPlayBack", "SDK_StopPlayBack", "SDK_ExportRecord", "SDK_StopExport",
        "VistrelHost_CreateWindow", "VistrelHost_DestroyWindow", "VistrelHost_SetWindowSize",
        "VistrelHost_MessageFd", "VistrelHost_PumpMessages", "VistrelHost_SetFrameTap"};
    EXPECT_EQ(names, expected);
}

TEST_F(LiveSessionFrame, BadInputAndFailedStartsReleaseTheirPortSlot)
{
    const int slot = Registry().NextFreePortSlot();
    ASSERT_GT(slot, 0);
    const std::string longIp(60, 'a'); // "rtsp://" + 60 + ":554/stream1" is over 63 characters
    struct Case {
        const char* name;
        const char* ip;
    };
    for (const Case& c : {Case{"null ip", nullptr}, Case{"URL over 63 characters", longIp.c_str()}}) {
        EXPECT_EQ(SDK_RealPlay(c.ip, 554, nullptr, nullptr, 0, 0, 1), -1) << c.name;
        EXPECT_EQ(Registry().NextFreePortSlot(), slot) << c.name;
    }
    // 63 characters exactly still fits.
    const std::string fits(63 - std::strlen("rtsp://:1/stream1"), 'b');
    int handle = SDK_RealPlay(fits.c_str(), 1, nullptr, nullptr, 0, 0, 1);
    EXPECT_GT(handle, 0);
    SDK_StopRealPlay(handle);
    // Its thread may still be resolving the name (the stop does not wait for that to end);
    // the count below is about the failed start only.
    ASSERT_TRUE(Registry().WaitForThreads(20s));

    // The thread cannot be started: -1, the slot is free again and its socket closed.
    const int next = Registry().NextFreePortSlot();
    Registry().SetThreadStarter([](std::function<void()>) { return false; });
    const auto fdsBefore = OpenFdCount();
    EXPECT_EQ(Connecting(), -1);
    EXPECT_EQ(Registry().NextFreePortSlot(), next);
    EXPECT_EQ(OpenFdCount(), fdsBefore);
    EXPECT_EQ(Registry().RunningThreads(), 0);
}

TEST_F(LiveSessionFrame, InitCleanupInitAndCallsOutsideInit)
{
    SDK_VIDEO_Init(); // a second Init changes nothing
    int first = Connecting();
    ASSERT_GT(first, 0);
    SDK_VIDEO_Cleanup();
    EXPECT_EQ(SDK_SetVideoPos(first, 1, 1, 0, 0), -1); // Cleanup stopped it
    EXPECT_EQ(Connecting(), -1);
    SDK_VIDEO_Init();
    int second = Connecting();
    EXPECT_GT(second, first); // handles count up, never reused
    EXPECT_EQ(SDK_StopRealPlay(second), 0);
}

TEST_F(LiveSessionFrame, StopWhileConnectingReturnsPromptlyAndTheWindowHears105Once)
{
    PumpThread window;
    int handle = Connecting(window.Window());
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(silent.WaitForConnection(Scaled(10s))) << "the session never reached the camera";
    EXPECT_EQ(SDK_SetVideoPos(handle, 1, 2, 0, 0), 0);
    EXPECT_EQ(SDK_SetBMPCallBack(handle, 0, 0, nullptr, nullptr), 0);
    std::shared_ptr<LiveSession> session;
    {
        std::lock_guard lock(LiveSession::LiveLock());
        session = Registry().FindLiveSession(handle);
    }
    ASSERT_TRUE(session);
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
    {
        // The stop returned because the thread ended, not because its wait for it ran out.
        std::lock_guard lock(session->doneMutex);
        EXPECT_TRUE(session->done);
    }
    EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(20s)));
    EXPECT_EQ(window.Log().StatusCount(VISTREL_STATUS_ENDED), 1);
    EXPECT_EQ(window.Log().StatusCount(VISTREL_STATUS_FIRST_PICTURE), 0);
    for (int result : {SDK_StopRealPlay(handle), SDK_SetVideoPos(handle, 0, 0, 0, 0),
                       SDK_SetBMPCallBack(handle, 0, 0, nullptr, nullptr), SDK_SetMulitVideoHwnd(handle, 1),
                       SDK_StopRecord(handle), SDK_CapturePicture(handle, 1, 80, "/tmp/x.jpg")})
        EXPECT_EQ(result, -1);
}

TEST_F(LiveSessionFrame, CommandChannelListensOnLoopbackAndFollowsAHeldPort)
{
    const int slot = Registry().NextFreePortSlot();
    // Held here, or already by another program: either way the session must move on.
    UniqueFd held = HoldPort(LiveSessionRegistry::kBasePort + slot);
    int handle = Connecting();
    ASSERT_GT(handle, 0);
    int port = CommandPortOf(handle);
    EXPECT_GT(port, LiveSessionRegistry::kBasePort + slot);
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto s = Registry().FindLiveSession(handle);
        ASSERT_TRUE(s);
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        ASSERT_EQ(::getsockname(s->listenSocket.Get(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
        EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);
        EXPECT_EQ(ntohs(addr.sin_port), port);
    }
    MessageLog log;
    HWND hwnd = VistrelHost_CreateWindow(0, 8, 8, &MessageLog::Proc, &log);
    EXPECT_EQ(SDK_SetMulitVideoHwnd(handle, hwnd), 0);
    EXPECT_EQ(SDK_StopMulitVideoHwnd(handle, hwnd), 0);
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
    VistrelHost_DestroyWindow(hwnd);
}

TEST_F(LiveSessionFrame, RawCommandBlocksTable)
{
    MessageLog log;
    std::array<HWND, 5> windows{};
    for (auto& w : windows)
        w = VistrelHost_CreateWindow(0, 8, 8, &MessageLog::Proc, &log);
    int handle = Connecting();
    ASSERT_GT(handle, 0);
    const int port = CommandPortOf(handle);
    ASSERT_GT(port, 0);

    struct Case {
        const char* name;
        SdkCommand block;
        int reply;
    };
    const std::vector<Case> cases = {
        {"add a window", Block(kCmdAddWindow, windows[0]), 0},
        {"same window twice", Block(kCmdAddWindow, windows[0]), 0},
        {"second", Block(kCmdAddWindow, windows[1]), 0},
        {"third", Block(kCmdAddWindow, windows[2]), 0},
        {"fourth", Block(kCmdAddWindow, windows[3]), 0},
        {"fifth", Block(kCmdAddWindow, windows[4]), -1},
        {"remove one shown", Block(kCmdRemoveWindow, windows[1]), 0},
        {"remove it again", Block(kCmdRemoveWindow, windows[1]), -1},
        {"remove one never shown", Block(kCmdRemoveWindow, windows[4]), -1},
        {"add an id no window has", Block(kCmdAddWindow, 0x7ffffff0), -1},
        {"add window 0", Block(kCmdAddWindow, 0), -1},
        {"unknown code", Block(77), 0},
        {"redraw", Block(kCmdRedraw, windows[0]), 0},
        {"BMP capture", Block(kCmdBmpPicture), -1},
        {"JPEG capture", Block(kCmdJpegPicture), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplyValue(RawExchange(port, &c.block, sizeof c.block)), c.reply) << c.name;

    // A window already shown is not stored a second time in a freed earlier slot.
    EXPECT_EQ(ReplyValue(RawExchange(port, &cases[0].block, sizeof(SdkCommand))), 0);
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto s = Registry().FindLiveSession(handle);
        ASSERT_TRUE(s);
        EXPECT_EQ(std::count(std::begin(s->windows), std::end(s->windows), windows[0]), 1);
    }

    // A short block is dropped unanswered and changes nothing.
    SdkCommand add = Block(kCmdAddWindow, windows[4]);
    EXPECT_EQ(RawExchange(port, &add, 100), "");
    EXPECT_EQ(ReplyValue(RawExchange(port, &add, sizeof add)), 0); // the slot freed above was still free

    // A record start whose index cannot be opened is refused and leaves the recording off.
    SdkCommand record = Block(kCmdStartRecord);
    std::strcpy(record.path, "/nonexistent/index.db");
    EXPECT_EQ(ReplyValue(RawExchange(port, &record, sizeof record)), -1);
    // A path without a terminator is cut at 255 characters: here the name of a real index.
    TempDir dir;
    std::string longPath = dir / "";
    longPath += std::string(255 - longPath.size(), 'p');
    ASSERT_TRUE(CreateIndexTables(longPath));
    std::memset(record.path, 'q', sizeof record.path);
    std::memcpy(record.path, longPath.data(), longPath.size());
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto s = Registry().FindLiveSession(handle);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->recording);
    }
    EXPECT_EQ(ReplyValue(RawExchange(port, &record, sizeof record)), 0);
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto s = Registry().FindLiveSession(handle);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->recording);
        EXPECT_EQ(std::string(s->indexPath), longPath);
    }
    // While recording, a bad path changes nothing either.
    std::strcpy(record.path, "/nonexistent/other.db");
    EXPECT_EQ(ReplyValue(RawExchange(port, &record, sizeof record)), -1);
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto s = Registry().FindLiveSession(handle);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->recording);
        EXPECT_EQ(std::string(s->indexPath), longPath);
    }
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
    for (auto w : windows)
        VistrelHost_DestroyWindow(w);
}

// Every local account reaches the loopback port: a block from another account is closed unanswered and
// changes nothing, while the host's own account is still answered.
TEST_F(LiveSessionFrame, CommandsFromAnotherAccountAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching a child process to the account nobody needs root";
    MessageLog log;
    const HWND window = VistrelHost_CreateWindow(0, 8, 8, &MessageLog::Proc, &log);
    const int handle = Connecting();
    ASSERT_GT(handle, 0);
    const int port = CommandPortOf(handle);
    ASSERT_GT(port, 0);
    const SdkCommand add = Block(kCmdAddWindow, window);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // nobody: exit 0 when closed unanswered, 1 when answered, 2 when the test could not run.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        const std::string reply = RawExchange(port, &add, sizeof add);
        ::_exit(reply.empty() ? 0 : reply.size() == 4 ? 1 : 2);
    }
    EXPECT_EQ(ChildProcess::Wait(pid, 30s), 0);
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto s = Registry().FindLiveSession(handle);
        ASSERT_TRUE(s);
        EXPECT_EQ(std::count(std::begin(s->windows), std::end(s->windows), window), 0);
    }
    EXPECT_EQ(ReplyValue(RawExchange(port, &add, sizeof add)), 0);
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
    VistrelHost_DestroyWindow(window);
}

TEST_F(LiveSessionFrame, RecordingCommandsCheckTheIndexAndMapTheirReplies)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("vistrel-index-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string existing = (dir / "index.db").string();
    ASSERT_TRUE(std::ofstream(existing).good());  // a file, not yet a database with the tables
    const std::string missing = (dir / "missing.db").string();

    int handle = Connecting();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(SDK_StopRecord(handle), 1);              // not recording: taken, nothing changes
    EXPECT_EQ(SDK_StartRecord(handle, missing.c_str(), 3), -1);
    EXPECT_FALSE(fs::exists(missing));                  // never created
    EXPECT_EQ(SDK_StartRecord(handle, nullptr, 3), -1);
    EXPECT_EQ(SDK_StartRecord(handle, existing.c_str(), 3), -1); // a database without the tables
    ASSERT_TRUE(CreateIndexTables(existing));
    EXPECT_EQ(SDK_StartRecord(handle, existing.c_str(), 3), 1);
    EXPECT_EQ(SDK_StartRecord(handle, existing.c_str(), 3), 0); // already recording
    EXPECT_EQ(SDK_StopRecord(handle), 1);
    EXPECT_EQ(SDK_RedrawHwnd(handle, 1), 0);
    // No picture yet: the capture fails and writes nothing.
    EXPECT_EQ(SDK_CapturePicture(handle, 2, 0, (dir / "x.bmp").string().c_str()), -1);
    EXPECT_FALSE(fs::exists(dir / "x.bmp"));
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto s = Registry().FindLiveSession(handle);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->devId, 3);
        EXPECT_EQ(std::string(s->indexPath), existing);
        EXPECT_TRUE(s->recording && s->stopRecording);
    }
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
    fs::remove_all(dir);
}

TEST_F(LiveSessionFrame, CredentialsAreCutAt255AndLaterPartsFailAsDocumented)
{
    const std::string longText(300, 'u');
    int handle = SDK_RealPlay("127.0.0.1", silent.Port(), longText.c_str(), longText.c_str(), 0, 0, 0);
    ASSERT_GT(handle, 0);
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto s = Registry().FindLiveSession(handle);
        ASSERT_TRUE(s);
        EXPECT_EQ(std::string(s->user), std::string(255, 'u'));
        EXPECT_EQ(std::string(s->password), std::string(255, 'u'));
        EXPECT_EQ(std::string(s->url), "rtsp://127.0.0.1:" + std::to_string(silent.Port()) + "/stream1");
    }
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
    EXPECT_EQ(SDK_PlayBack(1, "2020-01-01 00:00:00", "2020-01-02 00:00:00", 0, "/tmp/none.db"), -1);
    EXPECT_EQ(SDK_StopPlayBack(0), -1);
    EXPECT_EQ(SDK_ExportRecord(1, "a", "b", "/tmp/out.mp4", "/tmp/none.db", 0), -1);
    EXPECT_EQ(SDK_StopExport(0), -1);
}
