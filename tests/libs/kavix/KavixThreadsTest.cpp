// Frame and command calls at once, start/stop cycles and a double stop, against
// a plain loopback peer streaming small parts (run under the sanitizers).
#include "KavixTestSupport.h"
#include "ScriptedServer.h"
#include "TestTime.h"
#include "kavix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace kavixtest;
using namespace std::chrono_literals;

namespace {

// Plays the camera for the whole suite by choosing an answer from the request path. Returning ends
// the connection, because the server closes the socket once its handler is done. Unlisted paths,
// such as those of the name and settings commands, get a plain 200 with the body "ok".
void streamingCamera(ScriptedServer &server, int fd, const std::string &path, const std::string &)
{
    if (path == "/stream") {
        ScriptedServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=b\r\n\r\n");
        // Streams until the server stops, which makes pause return false, or until the client
        // hangs up, which makes writeAll fail. Without both exits the connection thread would
        // never end and the server's destructor would hang in its join.
        for (int seq = 1; server.pause(5ms); ++seq) {
            // Sizes run from 100 to 149 bytes and the fill letter changes with each part: seq 1
            // gives 101 times 'b'. Letters alone can never form the "--b" boundary.
            const std::string body(100 + seq % 50, char('a' + seq % 26));
            if (!ScriptedServer::writeAll(fd, "--b\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                                                  std::to_string(body.size()) + "\r\n\r\n" + body + "\r\n"))
                return;
        }
    } else if (path == "/api/resolutions") {
        ScriptedServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 22\r\n\r\n2\n640 480 30\n320 240 5\n");
    } else if (path == "/api/reboot") {
        // A slow answer (inside the client's three seconds), so CloseSocket meets a running command.
        server.pause(2s);
        ScriptedServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    } else {
        ScriptedServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nok\n");
    }
}

class KavixThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useCameraPort(m_server.port());
        ASSERT_EQ(StartSocket(), 0);
    }
    void TearDown() override { CloseSocket(); }

    // Declared before m_server so that it is destroyed after it: connection threads may still set
    // this flag until the server's destructor has joined them.
    std::atomic<bool> m_rebootAsked{false};
    ScriptedServer m_server{[this](ScriptedServer &server, int fd, const std::string &path, const std::string &body) {
        // Set before the slow answer begins, so a test that sees the flag knows the reboot command
        // is still waiting for its reply.
        if (path == "/api/reboot")
            m_rebootAsked.store(true);
        streamingCamera(server, fd, path, body);
    }};
};

} // namespace

TEST_F(KavixThreadsTest, FrameLoopRunsBesideCommands)
{
    ASSERT_EQ(Http_Start(), 0);
    std::atomic<bool> done{false};
    std::atomic<int> pictures{0};
    auto frames = std::async(std::launch::async, [&] {
        while (!done.load()) {
            const unsigned char *buffer = Get_Frame();
            if (buffer && frameCount(buffer) > 0) {
                pictures.fetch_add(1);
                // The longest part streamed is 149 bytes, so a larger count would mean a damaged
                // or merged picture.
                EXPECT_LE(frameCount(buffer), 150);
            }
            std::this_thread::sleep_for(2ms);
        }
    });
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(SendChangeName("Lab"), 1);
        EXPECT_EQ(SendChangeFpsRes(30, 640, 480), 1);
        EXPECT_NE(getResolutionParmas(), nullptr);
    }
    // Frames keep coming while commands run.
    EXPECT_TRUE(waitByClock([&] { return pictures.load() > 0; })) << "no picture beside the commands";
    // Must be reached on every path: the future's destructor waits for the loop, which ends only
    // on this flag. That is why the checks above are EXPECT, not ASSERT.
    done.store(true);
    frames.get();
}

TEST_F(KavixThreadsTest, StartStopCyclesAndDoubleStops)
{
    std::atomic<bool> done{false};
    // Keeps asking for frames across every start and stop. Its results are ignored, since a null
    // or an empty buffer is normal between cycles.
    auto reader = std::async(std::launch::async, [&] {
        while (!done.load()) {
            Get_Frame();
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int cycle = 0; cycle < 20; ++cycle) {
        EXPECT_EQ(Http_Start(), 0);
        // Waits 0, 10, 20 or 30 ms in turn (cycle 7 gives 30), so the stop hits the link at
        // different stages of starting up.
        std::this_thread::sleep_for(std::chrono::milliseconds(cycle % 4 * 10));
        // The frame thread and its owner both stop the link.
        auto other = std::async(std::launch::async, [] { return Http_Stop(); });
        EXPECT_EQ(Http_Stop(), 0);
        EXPECT_EQ(other.get(), 0);
        // Checked only after both stops have returned; the reader thread is still polling at this
        // moment.
        EXPECT_EQ(Get_Frame(), nullptr);
    }
    done.store(true);
    reader.get();
    ASSERT_EQ(Http_Start(), 0);
    EXPECT_GT(waitFrame(), 0) << "the link still works after the cycles";
}

TEST_F(KavixThreadsTest, CloseSocketDuringCommandsAndFramesThenReopen)
{
    ASSERT_EQ(Http_Start(), 0);
    auto reboot = std::async(std::launch::async, [] { return SendReboot(); });
    auto frames = std::async(std::launch::async, [] { return waitFrame(3s); });
    // Waiting for the flag instead of a fixed time makes sure the close lands inside the
    // two-second reboot answer.
    ASSERT_TRUE(waitByClock([&] { return m_rebootAsked.load(); })) << "the reboot never reached the camera";
    CloseSocket();
    EXPECT_EQ(reboot.get(), -1);
    // The count is not checked, because whether a picture arrived before the close is a matter of
    // timing.
    frames.get();
    EXPECT_EQ(Get_Frame(), nullptr);
    ASSERT_EQ(StartSocket(), 0);
    EXPECT_EQ(SendChangeName("Lab"), 1);
    ASSERT_EQ(Http_Start(), 0);
    EXPECT_GT(waitFrame(), 0);
}
