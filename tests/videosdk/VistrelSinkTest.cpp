// The H.264 sink fed directly with Annex B data: assembly, decoding, presentation into virtual windows,
// the picture callback and still pictures.
#include "FrameTap.h"
#include "H264Clip.h"
#include "SinkFixture.h"
#include "TapWindow.h"
#include "common/TraceSink.h"
#include "vistrel.h"
#include "window/HostWindowRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
using Rgb = std::array<uint8_t, 3>;
constexpr int kTolerance = 40;

H264Clip QuadrantClip(int width, int height, int frames, int64_t firstPts = 0)
{
    return H264Clip::Encode(
        width, height, frames, [=](int x, int y, int) { return H264Clip::Quadrants(x, y, width, height); }, 1,
        firstPts);
}

void ExpectQuadrants(const FrameTap::Frame& f)
{
    ASSERT_GT(f.width, 0);
    const int w = f.width, h = f.height;
    EXPECT_TRUE(Near(f.At(w / 4, h / 4), Rgb{255, 0, 0}, kTolerance)) << w << "x" << h;
    EXPECT_TRUE(Near(f.At(3 * w / 4, h / 4), Rgb{0, 255, 0}, kTolerance)) << w << "x" << h;
    EXPECT_TRUE(Near(f.At(w / 4, 3 * h / 4), Rgb{0, 0, 255}, kTolerance)) << w << "x" << h;
    EXPECT_TRUE(Near(f.At(3 * w / 4, 3 * h / 4), Rgb{255, 255, 255}, kTolerance)) << w << "x" << h;
}

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("vistrel-sink-" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
};

int SliceCount(const std::vector<uint8_t>& data)
{
    int slices = 0;
    H264VideoSink::SplitNalUnits(data.data(), data.size(), [&](const uint8_t* nal, size_t) {
        const int type = nal[0] & 0x1f;
        slices += type == 1 || type == 5;
    });
    return slices;
}
}

TEST(H264Sink, EveryWindowShowsTheWholePictureUprightAndARemovedWindowStops)
{
    const H264Clip clip = QuadrantClip(640, 360, 6);
    ASSERT_EQ(clip.packets.size(), 6u);
    TapWindow windows[4] = {{640, 360}, {320, 240}, {100, 50}, {33, 77}};
    SinkFixture f;
    ASSERT_TRUE(f.sink);
    f.Edit([&](LiveSession& s) {
        for (int i = 0; i < 4; ++i)
            s.windows[i] = windows[i].hwnd;
        s.windowsChanged = true;
    });
    f.Feed(clip);
    for (auto& w : windows) {
        EXPECT_EQ(w.tap.Count(), 6u);
        ExpectQuadrants(w.tap.Last());
    }
    EXPECT_EQ(windows[2].tap.Last().width, 100);
    EXPECT_EQ(windows[3].tap.Last().height, 77);

    f.Edit([&](LiveSession& s) {
        s.windows[2] = 0;
        s.windowsChanged = true;
    });
    f.Feed(QuadrantClip(640, 360, 3, 6 * 3600).packets);
    EXPECT_EQ(windows[2].tap.Count(), 6u);
    EXPECT_EQ(windows[0].tap.Count(), 9u);
}

TEST(H264Sink, VideoPositionShowsAnUnscaledPartOnlyWhenWhollyInside)
{
    const H264Clip clip = H264Clip::Encode(1920, 1080, 2, [](int x, int y, int) { return H264Clip::Blocks(x, y); });
    TapWindow window(640, 480);
    struct Case {
        int x, y;
        bool drawn;
    };
    const Case cases[] = {{100, 50, true}, {1280, 600, true}, {1281, 600, false}, {0, 601, false}, {-1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        SinkFixture f;
        f.Edit([&](LiveSession& s) {
            s.windows[0] = window.hwnd;
            s.videoX = c.x;
            s.videoY = c.y;
            s.videoPosSet = true;
        });
        const size_t before = window.tap.Count();
        f.Feed(clip);
        ASSERT_EQ(window.tap.Count() - before, c.drawn ? 2u : 0u);
        if (!c.drawn)
            continue;
        const FrameTap::Frame frame = window.tap.Last();
        ASSERT_EQ(frame.width, 640);
        ASSERT_EQ(frame.height, 480);
        // Block centres only, away from the edges that compression blurs.
        int checked = 0;
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px)
                if ((px + c.x) % 32 == 16 && (py + c.y) % 32 == 16) {
                    ASSERT_TRUE(Near(frame.At(px, py), H264Clip::Blocks(px + c.x, py + c.y), 24)) << px << "," << py;
                    ++checked;
                }
        EXPECT_GT(checked, 200);
    }
}

TEST(H264Sink, CallbackGivesBottomUpBgrAtTheAskedSize)
{
    const H264Clip clip = QuadrantClip(640, 360, 3);
    struct Case {
        int askW, askH, gotW, gotH;
    };
    const Case cases[] = {{320, 240, 320, 240}, {0, 0, 640, 360}, {17, 9, 17, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.askW) + "x" + std::to_string(c.askH));
        SinkFixture f;
        CallbackLog log;
        f.Edit([&](LiveSession& s) {
            s.callback = &CallbackLog::Callback;
            s.callbackUser = &log;
            s.callbackWidth = c.askW;
            s.callbackHeight = c.askH;
        });
        f.Feed(clip);
        ASSERT_EQ(log.calls.size(), 3u);
        const auto& call = log.calls.back();
        EXPECT_EQ(call.width, c.gotW);
        EXPECT_EQ(call.height, c.gotH);
        EXPECT_EQ(call.bgr.size(), static_cast<size_t>(c.gotW) * c.gotH * 3);
        // The first row is the picture's bottom: blue left, white right; the last row its top.
        EXPECT_TRUE(Near(CallbackLog::At(call, c.gotW / 4, 0), Rgb{0, 0, 255}, kTolerance));
        EXPECT_TRUE(Near(CallbackLog::At(call, 3 * c.gotW / 4, 0), Rgb{255, 255, 255}, kTolerance));
        EXPECT_TRUE(Near(CallbackLog::At(call, c.gotW / 4, c.gotH - 1), Rgb{255, 0, 0}, kTolerance));
        EXPECT_TRUE(Near(CallbackLog::At(call, 3 * c.gotW / 4, c.gotH - 1), Rgb{0, 255, 0}, kTolerance));
    }
    // A cleared callback is not called again.
    SinkFixture f;
    CallbackLog log;
    f.Edit([&](LiveSession& s) {
        s.callback = &CallbackLog::Callback;
        s.callbackUser = &log;
    });
    // The first picture is known to be whole once the second begins; later ones at their last slice.
    f.Feed(std::vector<H264Clip::Packet>(clip.packets.begin(), clip.packets.begin() + 2));
    EXPECT_EQ(log.calls.size(), 2u);
    f.Edit([&](LiveSession& s) { s.callback = nullptr; });
    f.Feed(std::vector<H264Clip::Packet>(clip.packets.begin() + 2, clip.packets.end()));
    EXPECT_EQ(log.calls.size(), 2u);
}

TEST(H264Sink, MultiSlicePicturesGoToTheDecoderWhole)
{
    const H264Clip clip = H264Clip::Encode(
        320, 240, 10, [](int x, int y, int n) { return H264Clip::Blocks(x + 4 * n, y); }, 5);
    ASSERT_EQ(clip.packets.size(), 10u);
    for (const auto& p : clip.packets)
        ASSERT_EQ(SliceCount(p.data), 5);

    auto run = [&](const std::vector<H264Clip::Packet>& packets) {
        SinkFixture f;
        CallbackLog log;
        log.sink = f.sink.get();
        f.Edit([&](LiveSession& s) {
            s.callback = &CallbackLog::Callback;
            s.callbackUser = &log;
        });
        f.Feed(packets);
        return log.calls;
    };
    // Whole pictures per packet, and the same slices handed over one packet each (as the demuxer does
    // when parameter sets come before every key slice): one whole picture each time, never concealed.
    std::vector<H264Clip::Packet> perSlice;
    for (const auto& p : clip.packets)
        H264VideoSink::SplitNalUnits(p.data.data(), p.data.size(), [&](const uint8_t* nal, size_t length) {
            std::vector<uint8_t> data{0, 0, 0, 1};
            data.insert(data.end(), nal, nal + length);
            perSlice.push_back({std::move(data), p.pts});
        });
    const std::vector<H264Clip::Packet>* feeds[] = {&clip.packets, &perSlice};
    for (const auto* packets : feeds) {
        SCOPED_TRACE(packets == &perSlice ? "one slice a packet" : "one picture a packet");
        const auto calls = run(*packets);
        ASSERT_EQ(calls.size(), 10u);
        for (const auto& call : calls)
            EXPECT_EQ(call.errorFlags, 0);
    }
}

namespace {
struct RecordedUnit {
    std::vector<uint8_t> data;
    uint32_t timestamp;
    uint32_t nalType;
};
struct RecorderLog {
    std::vector<RecordedUnit> units;
    std::vector<std::string> starts;
    std::vector<std::vector<uint8_t>> parameterSets;
    int closes = 0;
};
class FakeRecorder : public LiveRecorder {
public:
    explicit FakeRecorder(RecorderLog& log) : log_(log) {}
    int Start(const char* path, int devId) override
    {
        log_.starts.push_back(std::string(path) + "#" + std::to_string(devId));
        return 0;
    }
    int WriteFrame(const uint8_t* data, uint32_t size, uint32_t timestamp, uint32_t nalType, int, int) override
    {
        log_.units.push_back({std::vector<uint8_t>(data, data + size), timestamp, nalType});
        return 0;
    }
    void SetParameterSets(std::vector<std::vector<uint8_t>> nalUnits) override { log_.parameterSets = nalUnits; }
    int CloseNode() override
    {
        ++log_.closes;
        return 0;
    }

private:
    RecorderLog& log_;
};
}

TEST(H264Sink, RecorderGetsEveryUnitEndingWithItsSliceParameterSetsFirst)
{
    const H264Clip clip = H264Clip::Encode(
        320, 240, 3, [](int x, int y, int) { return H264Clip::Blocks(x, y); }, 5, 90000);
    // The parameter sets move from the stream into the extradata, as the SDP carries them.
    std::vector<uint8_t> extradata;
    std::vector<std::vector<uint8_t>> sets;
    std::vector<H264Clip::Packet> packets;
    for (const auto& p : clip.packets) {
        H264Clip::Packet stripped{{}, p.pts};
        H264VideoSink::SplitNalUnits(p.data.data(), p.data.size(), [&](const uint8_t* nal, size_t length) {
            const int type = nal[0] & 0x1f;
            auto& into = type == 7 || type == 8 ? extradata : stripped.data;
            if ((type == 7 || type == 8) && sets.size() < 2)
                sets.emplace_back(nal, nal + length);
            else if (type == 7 || type == 8)
                return;
            into.insert(into.end(), {0, 0, 0, 1});
            into.insert(into.end(), nal, nal + length);
        });
        packets.push_back(std::move(stripped));
    }
    ASSERT_EQ(sets.size(), 2u);
    AVCodecParameters* par = avcodec_parameters_alloc();
    par->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(extradata.begin(), extradata.end(), par->extradata);
    par->extradata_size = static_cast<int>(extradata.size());

    RecorderLog log;
    SinkFixture f(std::make_unique<FakeRecorder>(log), par);
    avcodec_parameters_free(&par);
    CallbackLog pictures;
    f.Edit([&](LiveSession& s) {
        s.recording = true;
        std::snprintf(s.indexPath, sizeof s.indexPath, "/tmp/index.db");
        s.devId = 9;
        s.callback = &CallbackLog::Callback;
        s.callbackUser = &pictures;
    });
    f.Feed(packets);
    EXPECT_EQ(pictures.calls.size(), 3u);
    ASSERT_EQ(log.starts, std::vector<std::string>{"/tmp/index.db#9"});
    EXPECT_EQ(log.parameterSets, sets); // so every record node can start with them
    ASSERT_EQ(log.units.size(), 15u); // five slices per picture, one unit each

    std::vector<uint8_t> head{0, 0, 0, 1};
    head.insert(head.end(), sets[0].begin(), sets[0].end());
    head.insert(head.end(), {0, 0, 0, 1});
    head.insert(head.end(), sets[1].begin(), sets[1].end());
    head.insert(head.end(), {0, 0, 0, 1});
    const auto& first = log.units[0].data;
    ASSERT_GE(first.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), first.begin()));
    for (size_t i = 0; i < log.units.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SliceCount(log.units[i].data), 1);
        EXPECT_EQ(log.units[i].timestamp, static_cast<uint32_t>(i / 5 * 40000)); // from the first unit's time
        EXPECT_TRUE(log.units[i].nalType == 1 || log.units[i].nalType == 5);
        // Each unit ends with its slice: the last start code is followed by a slice.
        const auto& d = log.units[i].data;
        size_t lastCode = 0;
        for (size_t k = 0; k + 4 <= d.size(); ++k)
            if (d[k] == 0 && d[k + 1] == 0 && d[k + 2] == 0 && d[k + 3] == 1)
                lastCode = k;
        EXPECT_EQ(d[lastCode + 4] & 0x1f, static_cast<int>(log.units[i].nalType));
    }

    f.Edit([](LiveSession& s) { s.stopRecording = true; });
    f.Feed(std::vector<H264Clip::Packet>(clip.packets.begin() + 1, clip.packets.begin() + 2));
    EXPECT_EQ(log.closes, 1);
    f.Edit([](LiveSession& s) { EXPECT_FALSE(s.recording); });
}

TEST(H264Sink, NewPictureSizeRebuildsPresentationAndCallbackWithoutASecondFirstPicture)
{
    TapWindow window(160, 90);
    SinkFixture f;
    CallbackLog log;
    f.Edit([&](LiveSession& s) {
        s.windows[0] = window.hwnd;
        s.windowsChanged = true;
        s.callback = &CallbackLog::Callback;
        s.callbackUser = &log;
    });
    f.Feed(QuadrantClip(320, 240, 3));
    f.Feed(QuadrantClip(640, 360, 3, 3 * 3600));
    ASSERT_EQ(log.calls.size(), 6u);
    EXPECT_EQ(log.calls[2].width, 320);
    EXPECT_EQ(log.calls[3].width, 640);
    EXPECT_EQ(log.calls[5].height, 360);
    EXPECT_EQ(f.sink->DecodedWidth(), 640);
    EXPECT_EQ(window.tap.Count(), 6u);
    ExpectQuadrants(window.tap.Last());
    int firstPictures = 0;
    for (const auto& e : window.log.Entries())
        firstPictures += e.msg == VISTREL_MSG_STATUS && e.lParam == VISTREL_STATUS_FIRST_PICTURE;
    EXPECT_EQ(firstPictures, 1);
}

TEST(H264Sink, WindowOfNoSizeGetsNothingAndTracesNothing)
{
    TempFolder folder;
    const fs::path trace = folder.path / "trace.txt";
    ::setenv("VISTREL_TRACE", trace.c_str(), 1);
    TraceSink::Instance().Reopen();
    {
        TapWindow empty(0, 0);
        TapWindow flat(200, 0);
        SinkFixture f;
        f.Edit([&](LiveSession& s) {
            s.windows[0] = empty.hwnd;
            s.windows[1] = flat.hwnd;
        });
        f.Feed(QuadrantClip(160, 120, 2));
        EXPECT_EQ(empty.tap.Count(), 0u);
        EXPECT_EQ(flat.tap.Count(), 0u);
    }
    ::unsetenv("VISTREL_TRACE");
    TraceSink::Instance().Reopen();
    EXPECT_TRUE(ReadAll(trace).empty());
}

namespace {
// The quantisation table a fresh encoder uses at that quality.
std::vector<unsigned> TableForQuality(int quality)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    std::vector<unsigned> table(info.quant_tbl_ptrs[0]->quantval, info.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    jpeg_destroy_compress(&info);
    return table;
}

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr; // top row first
    std::vector<unsigned> table;
};

DecodedJpeg DecodeJpeg(const std::vector<uint8_t>& bytes)
{
    DecodedJpeg out;
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    out.table.assign(info.quant_tbl_ptrs[0]->quantval, info.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.bgr.resize(static_cast<size_t>(out.width) * out.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.bgr.data() + static_cast<size_t>(info.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}
}

TEST(H264Sink, StillPicturesAreExactBmpsAndJpegsOfTheAskedQuality)
{
    TempFolder folder;
    const H264Clip clip = H264Clip::Encode(350, 200, 3, [](int x, int y, int) { return H264Clip::Blocks(x, y); });
    SinkFixture f;
    CallbackLog log;
    f.Edit([&](LiveSession& s) {
        s.callback = &CallbackLog::Callback;
        s.callbackUser = &log;
    });
    const fs::path bmp1 = folder.path / "a.bmp", bmp2 = folder.path / "b.bmp", jpg = folder.path / "c.jpg";

    // Before the first picture there is nothing to write.
    EXPECT_EQ(f.sink->SaveBmp(bmp1.c_str()), VideoSink::kSaveNoPicture);
    EXPECT_EQ(f.sink->SaveJpeg(80, jpg.c_str()), VideoSink::kSaveNoPicture);
    EXPECT_FALSE(fs::exists(bmp1));
    EXPECT_FALSE(fs::exists(jpg));

    f.Feed(clip);
    ASSERT_EQ(log.calls.size(), 3u);
    ASSERT_EQ(f.sink->SaveBmp(bmp1.c_str()), 0);
    ASSERT_EQ(f.sink->SaveBmp(bmp2.c_str()), 0);
    const auto bytes = ReadAll(bmp1);
    EXPECT_EQ(bytes, ReadAll(bmp2));
    const uint32_t row = 1052;
    ASSERT_EQ(bytes.size(), 54u + row * 200);
    struct Field {
        size_t offset;
        int size;
        uint32_t value;
    };
    const Field header[] = {{0, 2, 'B' | 'M' << 8}, {2, 4, 54 + row * 200}, {6, 4, 0}, {10, 4, 54}, {14, 4, 40},
                            {18, 4, 350}, {22, 4, 200}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0}, {34, 4, 0},
                            {38, 4, 100}, {42, 4, 100}, {46, 4, 0}, {50, 4, 0}};
    for (const auto& h : header) {
        const uint32_t value = h.size == 2 ? (bytes[h.offset] | bytes[h.offset + 1] << 8) : Le32(bytes, h.offset);
        EXPECT_EQ(value, h.value) << "offset " << h.offset;
    }
    // Rows bottom-up, as the callback gives the same picture at its decoded size, padded with zeros.
    const auto& last = log.calls.back().bgr;
    for (int y = 0; y < 200; ++y) {
        const uint8_t* line = bytes.data() + 54 + static_cast<size_t>(y) * row;
        ASSERT_TRUE(std::equal(line, line + 1050, last.begin() + static_cast<ptrdiff_t>(y) * 1050)) << "row " << y;
        ASSERT_EQ(line[1050], 0);
        ASSERT_EQ(line[1051], 0);
    }

    for (int quality : {0, 50, 90, 100, 250}) {
        SCOPED_TRACE(quality);
        ASSERT_EQ(f.sink->SaveJpeg(quality, jpg.c_str()), 0);
        const DecodedJpeg jpeg = DecodeJpeg(ReadAll(jpg));
        ASSERT_EQ(jpeg.width, 350);
        ASSERT_EQ(jpeg.height, 200);
        EXPECT_EQ(jpeg.table, TableForQuality(std::min(quality, 100)));
        if (quality < 90)
            continue;
        long total = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 350 * 3; ++x)
                total += std::abs(int(jpeg.bgr[static_cast<size_t>(y) * 1050 + x]) -
                                  int(bytes[54 + static_cast<size_t>(199 - y) * row + x]));
        EXPECT_LT(double(total) / (350 * 200 * 3), 3.0);
    }

    // A folder that does not exist: the write fails and no file is left.
    const fs::path missing = folder.path / "missing" / "x";
    EXPECT_EQ(f.sink->SaveBmp(missing.c_str()), VideoSink::kSaveFileFailed);
    EXPECT_EQ(f.sink->SaveJpeg(80, missing.c_str()), VideoSink::kSaveFileFailed);
    EXPECT_FALSE(fs::exists(missing));

    // A write that fails half-way (the file size limit stands in for a full disk) leaves no file.
    const fs::path partial = folder.path / "partial.bmp";
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int bmpResult = f.sink->SaveBmp(partial.c_str());
    const int jpegResult = f.sink->SaveJpeg(100, partial.c_str());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(bmpResult, VideoSink::kSaveFileFailed);
    EXPECT_EQ(jpegResult, VideoSink::kSaveFileFailed);
    EXPECT_FALSE(fs::exists(partial));
}
