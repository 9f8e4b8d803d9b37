// Live recording from the loopback RTSP server into an index made by vistrel-mkstore.
#include "ChildProcess.h"
#include "MessageLog.h"
#include "PumpThread.h"
#include "RtspTestServer.h"
#include "TempDir.h"
#include "TestIndex.h"
#include "TestTime.h"
#include "live/LiveSessionRegistry.h"
#include "store/RecordStore.h"
#include "store/RecordTime.h"
#include "vistrel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The node size handed to TestIndex: the store's index area plus 32 MiB (33,554,432 bytes) for
// frames.
constexpr uint64_t kNodeLength = RecordStore::kIndexSize + 32 * 1024 * 1024;

struct StoredFrame {
    std::vector<uint8_t> data;
    uint32_t type = 0;
};

struct StoredNode {
    std::string start, end;  // the header's times as index texts
    int width = 0, height = 0;
    float rate = 0;
    uint32_t count = 0;
    std::vector<StoredFrame> frames;
};

// Finds the node's file, offset and length through the index, opens that slice read-only and
// copies out its header values and frames. The row must exist: std::stoll throws on an empty text.
// Failed expectations are recorded but do not stop the read.
StoredNode ReadNode(const TestIndex& idx, int64_t id)
{
    const std::string where = " where A.Id = " + std::to_string(id) + ";";
    const std::string file = idx.Text("select B.filename from FileNodeIndexTbl A, FileTbl B on A.fileId = B.Id" + where);
    const int64_t offset = std::stoll(idx.Text("select offset from FileNodeIndexTbl A" + where));
    const int64_t length = std::stoll(idx.Text("select length from FileNodeIndexTbl A" + where));
    StoredNode node;
    RecordStore r;
    EXPECT_EQ(r.OpenReadOnly(file.c_str(), static_cast<uint64_t>(length), static_cast<uint64_t>(offset)), 0);
    node.start = RecordTime::Format(r.StartTime());
    node.end = RecordTime::Format(r.EndTime());
    node.width = r.Width();
    node.height = r.Height();
    node.rate = r.FrameRate();
    node.count = r.FrameCount();
    for (;;) {
        const uint8_t* data = nullptr;
        uint32_t size = 0, type = 0, ts = 0, delay = 0;
        const int rc = r.ReadFrame(&data, &size, &type, &ts, &delay);
        if (rc != 0) {
            // Code 2 is the normal end of the frames. Another non-zero code fails the test, but it
            // leaves the loop as well, so a damaged node cannot make it spin.
            EXPECT_EQ(rc, 2);
            break;
        }
        // The bytes are copied because the reader, which hands out the pointer, is gone once this
        // function returns.
        node.frames.push_back({std::vector<uint8_t>(data, data + size), type});
    }
    return node;
}

// The NAL unit types of an Annex B unit, in order.
std::vector<int> NalTypes(const std::vector<uint8_t>& d)
{
    std::vector<int> types;
    // Writing the bound as i + 3 < size keeps the header byte in range and avoids the wrap-around
    // that size - 3 would have on short input. Units under four bytes give an empty list.
    for (size_t i = 0; i + 3 < d.size(); ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            // The low five bits of the byte after the start code are the type. For 0 0 0 1 0x67
            // the match is at i = 1, and 0x67 & 0x1F = 7. The four-byte start code needs no case
            // of its own.
            types.push_back(d[i + 3] & 0x1F);
            i += 2;
        }
    return types;
}

// Polls the index every 20 ms until the node has the given state. The state is read before the
// clock, so a state already reached succeeds even with a zero limit. The limit is scaled here, so
// callers pass it unscaled.
bool WaitState(const TestIndex& idx, int64_t id, int state, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + Scaled(limit);
    while (idx.State(id) != state) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Reads the whole file. A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The current UTC time in whole seconds. The fields run from year to second with fixed widths, so
// comparing two such texts as strings compares the times.
std::string UtcNowText()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}

// Gives each test its own directory, trace file and time zone. The variables are set before
// SDK_VIDEO_Init so that the library runs with them from the start, and tzset makes the C library
// take up the changed zone.
class LiveRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Local time far from UTC: texts written in local time would differ by hours.
        ::setenv("TZ", "Pacific/Kiritimati", 1);
        tzset();
        ::setenv("VISTREL_TRACE", trace_.c_str(), 1);
        SDK_VIDEO_Init();
    }
    void TearDown() override
    {
        SDK_VIDEO_Cleanup();
        // Session threads must be gone before the environment is changed below, since unsetenv is
        // not safe against other threads reading it.
        EXPECT_TRUE(LiveSessionRegistry::Instance().WaitForThreads(5s));
        ::unsetenv("VISTREL_TRACE");
        ::unsetenv("TZ");
        tzset();
    }
    // Opens a session over TCP and waits for its first picture, so recording starts on a running
    // stream. The handle is returned even if an expectation failed, which is why callers check it
    // again.
    int Open(const RtspTestServer& server, PumpThread& window)
    {
        const int handle =
            SDK_RealPlay("127.0.0.1", static_cast<unsigned short>(server.Port()), nullptr, nullptr, 0, window.Window(), 1);
        EXPECT_GT(handle, 0);
        EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_FIRST_PICTURE, Scaled(10s)));
        return handle;
    }

    TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in order of
    // declaration.
    std::string trace_ = dir_ / "trace.txt";
};

}  // namespace

// The server sends a key frame each second.
const std::vector<std::string> kServer = {"--width", "640", "--height", "360", "--fps", "25"};

TEST_F(LiveRecording, FiveSecondsMakeOneClosedNodeStartingAtAKeyFrameWithItsParameterSets)
{
    RtspTestServer server(kServer);
    ASSERT_TRUE(server.Ready());
    TestIndex idx(dir_ / "index.db", {dir_ / "c.bin"}, 2, kNodeLength);
    PumpThread window;
    const int handle = Open(server, window);
    ASSERT_GT(handle, 0);
    // Half a second after the first picture: between two key frames.
    std::this_thread::sleep_for(500ms);
    // The two clock readings enclose the recording, so the node's start and end must lie between
    // them. Rounding down to seconds keeps this true when a reading and a node time fall in the
    // same second.
    const std::string before = UtcNowText();
    ASSERT_EQ(SDK_StartRecord(handle, idx.path().c_str(), 7), 1);
    std::this_thread::sleep_for(5s);
    ASSERT_EQ(SDK_StopRecord(handle), 1);
    // The index is polled for state 3 before the node is read, because its end time and frame
    // count are compared below.
    ASSERT_TRUE(WaitState(idx, 1, 3, 3s));
    const std::string after = UtcNowText();

    EXPECT_EQ(idx.Text("select count(*) from FileNodeIndexTbl where state <> 0;"), "1");
    EXPECT_EQ(idx.Text("select devId from FileNodeIndexTbl where Id = 1;"), "7");
    const StoredNode node = ReadNode(idx, 1);
    const std::string start = idx.Text("select startTime from FileNodeIndexTbl where Id = 1;");
    const std::string end = idx.Text("select endTime from FileNodeIndexTbl where Id = 1;");
    EXPECT_EQ(start, node.start);
    EXPECT_EQ(end, node.end);
    EXPECT_LE(before, start);
    EXPECT_LE(start, end);
    EXPECT_LE(end, after);
    EXPECT_EQ(node.width, 640);
    EXPECT_EQ(node.height, 360);
    EXPECT_NEAR(node.rate, 25.0, 3.0);
    ASSERT_EQ(node.frames.size(), node.count);
    // Five seconds at 25 pictures are 125. Waiting for the next key frame can cost up to one
    // second, or 25 pictures, which leaves 100. The bounds add some slack on both sides.
    EXPECT_GE(node.count, 90u);
    EXPECT_LE(node.count, 140u);
    ASSERT_FALSE(node.frames.empty());
    const auto& first = node.frames[0];
    EXPECT_EQ(first.type, 5u);
    ASSERT_GE(first.data.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(first.data.begin(), first.data.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
    const auto types = NalTypes(first.data);
    const auto sps = std::find(types.begin(), types.end(), 7);
    const auto pps = std::find(types.begin(), types.end(), 8);
    const auto idr = std::find(types.begin(), types.end(), 5);
    // A missing parameter set makes find return end(), which is not before the IDR unit, so
    // absence fails as well as wrong order. A missing IDR unit is caught by the check of the last
    // type below.
    EXPECT_LT(sps, idr);
    EXPECT_LT(pps, idr);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), 5);
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
}

TEST_F(LiveRecording, StartStopStartKeepsOneConnectionAndTheSecondNodeDecodesAlone)
{
    // A camera that sends its parameter sets only in the session description.
    std::vector<std::string> args = kServer;
    args.push_back("--sets-in-sdp-only");
    RtspTestServer server(args);
    ASSERT_TRUE(server.Ready());
    TestIndex idx(dir_ / "index.db", {dir_ / "c.bin"}, 3, kNodeLength);
    PumpThread window;
    const int handle = Open(server, window);
    ASSERT_GT(handle, 0);
    // Node ids are handed out in order, so the first pass fills node 1 and the second node 2.
    // Waiting for state 1 before the sleep makes the 1.5 seconds count from when the node is in
    // use, not from the call.
    for (int64_t node = 1; node <= 2; ++node) {
        SCOPED_TRACE(node);
        ASSERT_EQ(SDK_StartRecord(handle, idx.path().c_str(), 2), 1);
        ASSERT_TRUE(WaitState(idx, node, 1, 5s));
        std::this_thread::sleep_for(1500ms);
        ASSERT_EQ(SDK_StopRecord(handle), 1);
        ASSERT_TRUE(WaitState(idx, node, 3, 3s));
    }
    EXPECT_EQ(SDK_StopRealPlay(handle), 0);
    EXPECT_TRUE(window.Log().WaitStatus(VISTREL_STATUS_ENDED, Scaled(3s)));
    EXPECT_EQ(idx.State(3), 0);

    const std::string trace = ReadText(trace_);
    size_t opened = 0;
    // Counts the trace's mentions of an opened index. One mention for two recordings shows that
    // the connection was kept between them.
    for (size_t at = 0; (at = trace.find("record index opened", at)) != std::string::npos; ++at)
        ++opened;
    EXPECT_EQ(opened, 1u);

    const StoredNode second = ReadNode(idx, 2);
    ASSERT_FALSE(second.frames.empty());
    {
        // The inner block closes the stream, and so flushes it, before ffmpeg opens the file.
        std::ofstream out(dir_ / "node2.h264", std::ios::binary);
        for (size_t i = 0; i < second.frames.size(); ++i) {
            const auto& f = second.frames[i];
            if (i > 0) {
                // The camera never repeats its parameter sets: only the node's first unit carries them.
                const auto types = NalTypes(f.data);
                EXPECT_EQ(std::count(types.begin(), types.end(), 7), 0) << i;
            }
            out.write(reinterpret_cast<const char*>(f.data.data()), static_cast<std::streamsize>(f.data.size()));
        }
    }
    // Only the second node's bytes go to ffmpeg, so it can decode them only if the node carries
    // its own parameter sets. At this verbosity the log stays empty unless something goes wrong.
    ASSERT_EQ(ChildProcess::Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "h264", "-i", dir_ / "node2.h264", "-f",
                                 "framemd5", dir_ / "node2.md5"},
                                "/dev/null", dir_ / "node2.log"),
              0);
    EXPECT_EQ(ReadText(dir_ / "node2.log"), "");
    const std::string md5 = ReadText(dir_ / "node2.md5");
    size_t decoded = 0;
    // In framemd5 output a picture's line starts with its stream index, here 0, while header lines
    // start with '#'. Counting "\n0," therefore counts decoded pictures, which must match the
    // stored frames one to one.
    for (size_t at = 0; (at = md5.find("\n0,", at)) != std::string::npos; ++at)
        ++decoded;
    EXPECT_EQ(decoded, second.frames.size());
}
