// Export of recordings to MP4, checked with ffprobe and ffmpeg.
#include "ExportFixture.h"
#include "NodeFile.h"
#include "TestTime.h"
#include "export/ExportJob.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>

namespace {

const char* const kStart = "2026-03-02 10:00:00";

double Number(const std::string& text)
{
    return text.empty() ? -1.0 : std::atof(text.c_str());
}

// Progress only rises, stays below 100 and the export ends with one (0, 100).
void ExpectProgressThenDone(const std::vector<std::pair<int, int>>& messages)
{
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), (std::pair{0, 100}));
    int last = -1;
    for (size_t i = 0; i + 1 < messages.size(); ++i) {
        EXPECT_EQ(messages[i].first, 0);
        EXPECT_GT(messages[i].second, last);
        EXPECT_LT(messages[i].second, 100);
        last = messages[i].second;
    }
}

// The picture size the file itself declares, as stored (no decoder looks at the pictures).
std::pair<int, int> StoredSize(const std::string& file)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, file.c_str(), nullptr, nullptr) != 0)
        return {-1, -1};
    std::pair<int, int> size{-1, -1};
    if (context->nb_streams > 0)
        size = {context->streams[0]->codecpar->width, context->streams[0]->codecpar->height};
    avformat_close_input(&context);
    return size;
}

}  // namespace

// Ten seconds at 25 fps inside one node; a second export while the first one runs is refused.
TEST(VistrelExport, TenSecondsOfOneNodeMakeAPlayableMp4)
{
    ExportFixture f;
    f.AddClip(f.Clip("ten.h264", 640, 360, 25, 10, 25), "640x360", 25, kStart);
    const std::string out = f.dir / "out.mp4";

    ASSERT_EQ(f.Export("2026-03-02 09:59:00", "2026-03-02 10:01:00", out), 1);
    // The export waits for this thread to take its first message: it is still running.
    EXPECT_EQ(f.Export("2026-03-02 09:59:00", "2026-03-02 10:01:00", f.dir / "second.mp4"), -1);
    ASSERT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));
    ExpectProgressThenDone(f.ExportMessages());
    EXPECT_GE(f.ExportMessages().size(), 10u) << "progress is reported while the export runs";
    EXPECT_FALSE(std::filesystem::exists(f.dir / "second.mp4"));

    f.ExpectDecodesCleanly(out);
    EXPECT_EQ(f.Probe(out, "codec_name"), "h264");
    EXPECT_EQ(f.Probe(out, "width"), "640");
    EXPECT_EQ(f.Probe(out, "height"), "360");
    EXPECT_NEAR(Number(f.Probe(out, "format=duration")), 10.0, 0.2);
    EXPECT_NEAR(Number(f.Probe(out, "nb_read_frames", true)), 250, 2);
    EXPECT_EQ(f.Probe(out, "format=format_name"), "mov,mp4,m4a,3gp,3g2,mj2");
}

// A range that starts inside a node begins at the next key frame; one that ends inside it stops there.
TEST(VistrelExport, RangeInsideANodeStartsAtTheNextKeyFrame)
{
    ExportFixture f;
    // Key frames every 2 s: the start at 3 s lands on the key frame at 4 s; the end at 8 s.
    f.AddClip(f.Clip("gop.h264", 320, 240, 25, 10, 50), "320x240", 25, kStart);
    const std::string out = f.dir / "mid.mp4";
    ASSERT_EQ(f.Export("2026-03-02 10:00:03", "2026-03-02 10:00:08", out), 1);
    ASSERT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));

    f.ExpectDecodesCleanly(out);
    EXPECT_NEAR(Number(f.Probe(out, "nb_read_frames", true)), 100, 2); // 4 s to 8 s
    EXPECT_EQ(f.Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-read_intervals", "%+#1", "-show_entries",
                     "frame=pict_type,key_frame", "-of", "csv=p=0", out}),
              "1,I\n");
}

// Three nodes one after another become one file; the slices of one picture become one sample.
TEST(VistrelExport, NodesJoinAndMultiSlicePicturesAreOneSampleEach)
{
    ExportFixture f;
    const std::string clip = f.Clip("slices.h264", 320, 240, 25, 2, 25, {"-x264-params", "slices=4"});
    f.AddClip(clip, "320x240", 25, "2026-03-02 10:00:00");
    f.AddClip(clip, "320x240", 25, "2026-03-02 10:00:02");
    f.AddClip(clip, "320x240", 25, "2026-03-02 10:00:04");
    const std::string out = f.dir / "slices.mp4";
    ASSERT_EQ(f.Export("2026-03-02 09:00:00", "2026-03-02 11:00:00", out), 1);
    ASSERT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));

    f.ExpectDecodesCleanly(out);
    EXPECT_EQ(f.Probe(out, "nb_frames"), "150") << "one sample per picture";
    EXPECT_NEAR(Number(f.Probe(out, "nb_read_frames", true)), 150, 0.5);
    EXPECT_NEAR(Number(f.Probe(out, "format=duration")), 6.0, 0.2);
}

// A node recorded at 0.5 pictures per second: every picture is written, two seconds apart.
TEST(VistrelExport, HalfAPicturePerSecondKeepsEveryPicture)
{
    ExportFixture f;
    f.AddClip(f.Clip("slow.h264", 320, 240, 1, 6, 1), "320x240", 0.5, kStart);
    const std::string out = f.dir / "slow.mp4";
    ASSERT_EQ(f.Export("2026-03-02 09:00:00", "2026-03-02 11:00:00", out), 1);
    ASSERT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));

    f.ExpectDecodesCleanly(out);
    EXPECT_NEAR(Number(f.Probe(out, "nb_read_frames", true)), 6, 0.5);
    EXPECT_NEAR(Number(f.Probe(out, "format=duration")), 12.0, 0.3);
}

// Whatever way an export ends, the next one starts; each way sends the message it owes.
TEST(VistrelExport, BusyFlagNeverSticks)
{
    ExportFixture f;
    f.AddClip(f.Clip("two.h264", 320, 240, 25, 2, 25), "320x240", 25, kStart);
    const std::string in = "2026-03-02 09:00:00", to = "2026-03-02 11:00:00";
    const struct {
        const char* name;
        std::string start;
        std::string out;
        bool stop;
        std::pair<int, int> last;
        bool file;
    } cases[] = {
        {"nothing found", "2026-03-02 11:30:00", f.dir / "none.mp4", false, {-1, 0}, false},
        {"file cannot be opened", in, f.dir / "missing/x.mp4", false, {-1, 0}, false},
        {"stopped", in, f.dir / "stopped.mp4", true, {0, 100}, true},
        {"unknown extension", in, f.dir / "clip.unknownext", false, {0, 100}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(f.Export(c.start, c.start == in ? to : "2026-03-02 12:00:00", c.out), 1);
        if (c.stop) {
            // Called on the window's own thread while progress waits: delivered during the stop.
            ASSERT_TRUE(WaitForPendingMessage());
            EXPECT_EQ(SDK_StopExport(0), 0);
            EXPECT_EQ(f.ExportMessages().back(), c.last);
        } else {
            EXPECT_EQ(f.PumpUntilEnd(), c.last);
        }
        EXPECT_EQ(std::filesystem::exists(c.out), c.file);
        if (c.file) {
            f.ExpectDecodesCleanly(c.out);
            EXPECT_EQ(f.Probe(c.out, "format=format_name"), "mov,mp4,m4a,3gp,3g2,mj2");
        }
        EXPECT_EQ(SDK_StopExport(0), -1) << "no export runs any more";
    }
    ASSERT_EQ(f.Export(in, to, f.dir / "after.mp4"), 1);
    EXPECT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));
}

// A node whose container is a FIFO is skipped at once: the export neither hangs nor stays busy.
TEST(VistrelExport, AContainerThatIsNotARegularFileIsSkipped)
{
    ExportFixture f(1);
    f.AddClip(f.Clip("two.h264", 320, 240, 25, 2, 25), "320x240", 25, kStart);
    const std::string fifo = f.dir / "fifo.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int64_t node = f.index.AddNode(f.index.AddFile(fifo), 0, static_cast<int64_t>(ExportFixture::kNodeLength), 3);
    ASSERT_TRUE(f.index.Exec("update FileNodeIndexTbl set startTime = '2026-03-02 09:59:00', endTime = "
                             "'2026-03-02 09:59:59', devId = 7 where Id = " + std::to_string(node) + ";"));
    const std::string out = f.dir / "out.mp4";
    ASSERT_EQ(f.Export("2026-03-02 09:00:00", "2026-03-02 11:00:00", out), 1);
    ASSERT_EQ(f.PumpUntilEnd(std::chrono::seconds(20)), (std::pair{0, 100}));
    EXPECT_NEAR(Number(f.Probe(out, "nb_read_frames", true)), 50, 1);
}

// An export stuck where no stop reaches it (here: its window's thread never takes a message) is given up
// by the stop: the next export starts at once and the stuck one, when it ends, leaves the job alone.
TEST(VistrelExport, AStuckExportIsGivenUpByTheStop)
{
    ExportFixture f;
    f.AddClip(f.Clip("two.h264", 320, 240, 25, 2, 25), "320x240", 25, kStart);
    std::promise<HWND> created;
    std::promise<void> release;
    std::thread owner([&] {
        MessageLog log;
        created.set_value(VistrelHost_CreateWindow(0, 64, 64, &MessageLog::Proc, &log));
        release.get_future().wait();  // never pumps
    });
    const HWND silent = created.get_future().get();
    ASSERT_EQ(SDK_ExportRecord(ExportFixture::kDev, "2026-03-02 09:00:00", "2026-03-02 11:00:00",
                               (f.dir / "stuck.mp4").c_str(), f.index.path().c_str(), silent),
              1);
    EXPECT_EQ(SDK_StopExport(0), 0);
    EXPECT_EQ(SDK_StopExport(0), -1) << "given up: no export runs";
    ASSERT_EQ(f.Export("2026-03-02 09:00:00", "2026-03-02 11:00:00", f.dir / "next.mp4"), 1);
    ASSERT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));
    // The stuck export ends once its window's thread does; afterwards the next export starts as usual.
    release.set_value();
    owner.join();
    VistrelHost_DestroyWindow(silent);
    ASSERT_TRUE(ExportJob::Instance().WaitThreadsEnded(Scaled(std::chrono::seconds(10)))) << "the stuck export never ended";
    ASSERT_EQ(f.Export("2026-03-02 09:00:00", "2026-03-02 11:00:00", f.dir / "last.mp4"), 1);
    EXPECT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));
    f.ExpectDecodesCleanly(f.dir / "last.mp4");
}

// The picture size comes from the stream, whatever the node header says; a node whose header cannot be
// what a writer left is exported by what its frame table holds.
TEST(VistrelExport, PictureSizeComesFromTheStreamAndDamagedHeadersKeepTheirFrames)
{
    const struct {
        const char* name;
        std::function<void(RecordNodeHeader&)> damage;
        int frames;  // of the two nodes' 50 + 50
    } cases[] = {
        {"0 x 0", [](RecordNodeHeader& h) { h.width = h.height = 0; }, 100},
        {"65535 x 65535", [](RecordNodeHeader& h) { h.width = h.height = 65535; }, 100},
        {"frame count past the table", [](RecordNodeHeader& h) { h.frameCount = RecordStore::kMaxEntries + 1; }, 100},
        {"end before start", [](RecordNodeHeader& h) { h.endTime.wYear = 1990; }, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExportFixture f(2);
        const std::string clip = f.Clip("two.h264", 320, 240, 25, 2, 25);
        f.AddClip(clip, "320x240", 25, "2026-03-02 10:00:00");
        f.AddClip(clip, "320x240", 25, "2026-03-02 10:00:02");
        NodeFile{f.dir / "store.bin", 0, ExportFixture::kNodeLength}.PatchHeader(c.damage);
        const std::string out = f.dir / "out.mp4";
        ASSERT_EQ(f.Export("2026-03-02 09:00:00", "2026-03-02 11:00:00", out), 1);
        ASSERT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));
        EXPECT_EQ(StoredSize(out), (std::pair{320, 240}));
        EXPECT_NEAR(Number(f.Probe(out, "nb_read_frames", true)), c.frames, 1);
        f.ExpectDecodesCleanly(out);
    }
}

// Refusals that start nothing and send nothing.
TEST(VistrelExport, BadArgumentsAreRefusedAtOnce)
{
    ExportFixture f(1);
    const std::string longPath = f.dir / std::string(300, 'p');
    const std::string db = f.index.path();
    const std::string absent = f.dir / "absent.db";
    const struct {
        const char* name;
        const char* start;
        const char* out;
        const char* db;
    } cases[] = {
        {"no start", nullptr, "x.mp4", db.c_str()},
        {"no path", kStart, nullptr, db.c_str()},
        {"path longer than 255", kStart, longPath.c_str(), db.c_str()},
        {"no index", kStart, "x.mp4", absent.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SDK_ExportRecord(ExportFixture::kDev, c.start, kStart, c.out, c.db, f.window), -1);
        EXPECT_EQ(SDK_StopExport(0), -1);
    }
    VistrelHost_PumpMessages();
    EXPECT_TRUE(f.ExportMessages().empty());
}

// Cleanup stops a running export first: the file is finished and the next export starts.
TEST(VistrelExport, CleanupStopsARunningExport)
{
    ExportFixture f;
    f.AddClip(f.Clip("c.h264", 320, 240, 25, 2, 25), "320x240", 25, kStart);
    SDK_VIDEO_Init();
    ASSERT_EQ(f.Export("2026-03-02 09:00:00", "2026-03-02 11:00:00", f.dir / "c.mp4"), 1);
    ASSERT_TRUE(WaitForPendingMessage());
    SDK_VIDEO_Cleanup();
    EXPECT_EQ(f.ExportMessages().back(), (std::pair{0, 100}));
    EXPECT_EQ(SDK_StopExport(0), -1);
    f.ExpectDecodesCleanly(f.dir / "c.mp4");
}
