// Damaged record nodes: a container cut short, one bad entry of the frame table, timestamps that stand
// or go back, one bad header field, random header bytes. A recorder that crashed leaves the node taken;
// vistrel-mkstore recover closes it, then playback shows and export writes (read back with ffprobe)
// every frame before the damage, every frame after one bad entry, and every frame of a node whose
// times are out of line, re-timed 40 ms apart.
#include "ExportFixture.h"
#include "FakePlaybackClock.h"
#include "FrameTap.h"
#include "NodeFile.h"
#include "NumberedPictures.h"
#include "PlaybackWindow.h"
#include "playback/PlaybackList.h"
#include "store/RecordTime.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <unistd.h>

namespace {

constexpr int kFrames = 201;
constexpr uint64_t MiB = 1024 * 1024;
const char* const kStart = "2026-03-02 10:00:00";
const char* const kRangeStart = "2026-03-02 09:00:00";
const char* const kRangeEnd = "2026-03-02 11:00:00";

struct Damage {
    std::string name;
    std::function<void(const NodeFile&)> apply;
    int intact;        // frames 0 .. intact - 1 are whole and readable
    int skipped = -1;  // the one entry that is bad: every other frame is whole and readable (-1: none)
    bool retimed = false;  // times out of line: every frame plays and exports 40 ms after the one before
};

void Cut(const NodeFile& node, uint64_t nodeBytes)
{
    ASSERT_EQ(::truncate(node.file.c_str(), static_cast<off_t>(node.offset + nodeBytes)), 0);
}

// Cut inside frame k (k == kFrames: right after the last frame).
Damage CutTail(int k)
{
    return {k < kFrames ? "cut inside frame " + std::to_string(k) : std::string("cut after the last frame"),
            [k](const NodeFile& n) {
                const FrameIndexEntry e = n.Entry(static_cast<uint32_t>(std::min(k, kFrames - 1)));
                const uint64_t end = RecordStore::kIndexSize + e.dataOffset + (k < kFrames ? e.size / 2 : e.size);
                Cut(n, end);
            },
            k};
}

// lost: the entry left out, k unless the damage makes another one the bad one.
Damage BadEntry(const std::string& what, uint32_t k, std::function<void(FrameIndexEntry&, const NodeFile&)> change,
                int lost = -1)
{
    lost = lost < 0 ? static_cast<int>(k) : lost;
    return {what + " at entry " + std::to_string(k),
            [k, change](const NodeFile& n) { n.PatchEntry(k, [&](FrameIndexEntry& e) { change(e, n); }); }, lost, lost};
}

// Every entry's timestamp from its number and its own (microseconds, 40 ms apart).
Damage BadTimes(const std::string& what, std::function<uint32_t(uint32_t k, uint32_t timestamp)> change)
{
    return {what,
            [change](const NodeFile& n) {
                for (uint32_t k = 0; k < kFrames; ++k)
                    n.PatchEntry(k, [&](FrameIndexEntry& e) { e.timestamp = change(k, e.timestamp); });
            },
            kFrames, -1, true};
}

Damage BadHeader(const std::string& what, int intact, std::function<void(RecordNodeHeader&)> change)
{
    return {what, [change](const NodeFile& n) { n.PatchHeader(change); }, intact};
}

std::vector<Damage> Damages()
{
    std::vector<Damage> d;
    for (int k : {0, 1, 2, 3, 24, 25, 26, 100, 199, 200, kFrames})
        d.push_back(CutTail(k));
    d.push_back({"cut inside the frame table", [](const NodeFile& n) { Cut(n, RecordStore::kIndexSize / 2); }, 0});

    for (uint32_t k : {0u, 1u, 100u, 200u}) {
        d.push_back(BadEntry("size 0", k, [](FrameIndexEntry& e, const NodeFile&) { e.size = 0; }));
        d.push_back(BadEntry("size 4", k, [](FrameIndexEntry& e, const NodeFile&) { e.size = 4; }));
        d.push_back(BadEntry("size above 16 MiB", k, [](FrameIndexEntry& e, const NodeFile&) { e.size = 16 * MiB + 1; }));
        d.push_back(BadEntry("data far outside", k,
                             [](FrameIndexEntry& e, const NodeFile&) { e.dataOffset = 0xFFFFFFF0u; }));
        // The first entry one byte on still starts at a start code (the last three bytes of the four)
        // and decodes; the second then overlaps it and is the one left out.
        d.push_back(BadEntry(
            "data inside the frame before", k,
            [k](FrameIndexEntry& e, const NodeFile& n) { e.dataOffset = k == 0 ? 1 : n.Entry(k - 1).dataOffset + 1; },
            k == 0 ? 1 : -1));
        d.push_back(BadEntry("unit type no writer records", k,
                             [](FrameIndexEntry& e, const NodeFile&) { e.nalType = 77; }));
        // A time out of line is no bad entry: the frame is re-timed, not left out.
        d.push_back({"time at the end of its range at entry " + std::to_string(k),
                     [k](const NodeFile& n) { n.PatchEntry(k, [](FrameIndexEntry& e) { e.timestamp = 0xFFFFFFFFu; }); },
                     kFrames, -1, true});
    }
    for (uint32_t k : {1u, 100u, 200u})
        d.push_back(BadTimes("time standing at entry " + std::to_string(k),
                             [k](uint32_t i, uint32_t t) { return i == k ? t - 40000 : t; }));
    d.push_back(BadTimes("every time the same", [](uint32_t, uint32_t) { return 0u; }));
    d.push_back(BadTimes("time going back to 0 at entry 100",
                         [](uint32_t i, uint32_t t) { return i >= 100 ? t - 100 * 40000 : t; }));
    d.push_back(BadTimes("times in reverse order", [](uint32_t i, uint32_t) { return (kFrames - 1 - i) * 40000; }));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    d.push_back(BadHeader("count 0", 0, [](RecordNodeHeader& h) { h.frameCount = 0; }));
    d.push_back(BadHeader("count 150", 150, [](RecordNodeHeader& h) { h.frameCount = 150; }));
    d.push_back(BadHeader("count past the table", kFrames,
                          [](RecordNodeHeader& h) { h.frameCount = RecordStore::kMaxEntries + 1; }));
    d.push_back(BadHeader("count all ones", kFrames, [](RecordNodeHeader& h) { h.frameCount = 0xFFFFFFFFu; }));
    for (float rate : {nan, inf, -25.0f, 1e30f, 0.0f, 1e-38f})
        d.push_back(BadHeader("rate " + std::to_string(rate), kFrames, [rate](RecordNodeHeader& h) { h.frameRate = rate; }));
    d.push_back(BadHeader("start year 0", kFrames, [](RecordNodeHeader& h) { h.startTime.wYear = 0; }));
    d.push_back(BadHeader("start month 13", kFrames, [](RecordNodeHeader& h) { h.startTime.wMonth = 13; }));
    d.push_back(BadHeader("start all ones", kFrames, [](RecordNodeHeader& h) { std::memset(&h.startTime, 0xFF, 16); }));
    d.push_back(BadHeader("start a year early", kFrames, [](RecordNodeHeader& h) { h.startTime.wYear -= 1; }));
    d.push_back(BadHeader("end before start", kFrames, [](RecordNodeHeader& h) { h.endTime.wYear = 1990; }));
    d.push_back(BadHeader("end all ones", kFrames, [](RecordNodeHeader& h) { std::memset(&h.endTime, 0xFF, 16); }));
    d.push_back(BadHeader("size 0 x 0", kFrames, [](RecordNodeHeader& h) { h.width = h.height = 0; }));
    d.push_back(BadHeader("size 65535 x 65535", kFrames, [](RecordNodeHeader& h) { h.width = h.height = 65535; }));
    d.push_back(BadHeader("unused field written", kFrames, [](RecordNodeHeader& h) { h.reserved = 0xFFFFFFFFu; }));

    std::mt19937 random(20261215);
    for (int round = 0; round < 4; ++round) {
        std::array<uint8_t, sizeof(RecordNodeHeader)> bytes{};
        std::array<bool, sizeof(RecordNodeHeader)> flip{};
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            const size_t at = random() % bytes.size();
            flip[at] = true;
            bytes[at] = static_cast<uint8_t>(random());
        }
        // What the count becomes decides how much of the table a reader may take.
        RecordNodeHeader probe{};
        probe.frameCount = kFrames;
        auto* raw = reinterpret_cast<uint8_t*>(&probe);
        for (size_t i = 0; i < bytes.size(); ++i)
            if (flip[i])
                raw[i] = bytes[i];
        const uint32_t count = probe.frameCount;
        const int intact = count > RecordStore::kMaxEntries ? kFrames : static_cast<int>(std::min<uint32_t>(count, kFrames));
        d.push_back(BadHeader("random header bytes " + std::to_string(d.size()), intact, [bytes, flip](RecordNodeHeader& h) {
            auto* p = reinterpret_cast<uint8_t*>(&h);
            for (size_t i = 0; i < bytes.size(); ++i)
                if (flip[i])
                    p[i] = bytes[i];
        }));
    }
    return d;
}

class DamagedNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        SDK_VIDEO_Init();
        PlaybackList::Instance().SetClock(clock);
        ASSERT_EQ(VistrelHost_SetWindowSize(window.hwnd, NumberedPictures::kWidth, NumberedPictures::kHeight), 0);
        ASSERT_EQ(VistrelHost_SetFrameTap(window.hwnd, &FrameTap::Tap, &tap), 0);
        ASSERT_TRUE(NumberedPictures::Make(clip, 0, kFrames, 1));
    }
    void TearDown() override
    {
        SDK_VIDEO_Cleanup();
        VistrelHost_SetFrameTap(window.hwnd, nullptr, nullptr);
        PlaybackList::Instance().SetClock(nullptr);
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    TempDir dir;
    std::string clip = dir / "numbered.h264";
    PlaybackWindow window;
    FrameTap tap{kFrames + 10};
};

}  // namespace

TEST_F(DamagedNode, RecoverPlayAndExportKeepEveryFrameTheDamageLeaves)
{
    const std::vector<Damage> damages = Damages();
    ASSERT_EQ(damages.size(), 69u);
    // One case's failure leaves the others to run.
    const auto check = [&](const Damage& damage) {
        ExportFixture f(1);
        f.AddClip(clip, "160x120", 25, kStart);
        const NodeFile node{f.dir / "store.bin", 0, ExportFixture::kNodeLength};
        damage.apply(node);
        // As a recorder that crashed leaves it: taken since the clip's start, no end.
        ASSERT_TRUE(f.index.Exec("update FileNodeIndexTbl set state = 1, endTime = '' where Id = 1;"));
        int recovered = -1;
        f.Run({TestIndex::Tool(), "recover", f.index.path()}, false, &recovered);
        if (damage.intact == 0 && damage.skipped < 0)
            return;  // nothing to keep; the recovery only must not fail on it
        EXPECT_EQ(recovered, 0);
        ASSERT_EQ(f.index.State(1), 3);

        const size_t before = tap.Count();
        window.messages.clear();
        auto paced = std::make_shared<FakeClock>();
        PlaybackList::Instance().SetClock(paced);
        const int handle = SDK_PlayBack(ExportFixture::kDev, kRangeStart, kRangeEnd, window.hwnd, f.index.path().c_str());
        ASSERT_GE(handle, 0);
        ASSERT_EQ(SDK_StartPlayBack(handle), 0);
        ASSERT_TRUE(window.PumpUntil([&] { return window.Ended(); }));
        std::vector<int> shown = NumberedPictures::Read(tap.Frames());
        shown.erase(shown.begin(), shown.end() - static_cast<std::ptrdiff_t>(std::min(shown.size(), tap.Count() - before)));
        ASSERT_GE(shown.size(), static_cast<size_t>(damage.intact));
        EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + damage.intact), NumberedPictures::Range(0, damage.intact - 1));
        int exported = damage.intact;  // at least
        if (damage.skipped >= 0) {
            // The pictures after the bad entry lack it as a reference up to the next key picture;
            // from there on every one is shown whole.
            const int nextKey = (damage.skipped / 25 + 1) * 25;
            const std::vector<int> rest = NumberedPictures::Range(nextKey, kFrames - 1);
            ASSERT_GE(shown.size(), static_cast<size_t>(damage.intact) + rest.size());
            EXPECT_EQ(std::vector<int>(shown.end() - static_cast<std::ptrdiff_t>(rest.size()), shown.end()), rest);
            // Every entry but the bad one, less the pictures before the first key picture.
            exported = kFrames - 1 - (damage.skipped == 0 ? 24 : 0);
        } else if (damage.retimed) {
            EXPECT_EQ(shown, NumberedPictures::Range(0, kFrames - 1));
            EXPECT_EQ(paced->Waits(), std::vector<int64_t>(kFrames - 1, 40));
        }
        PlaybackList::Instance().SetClock(clock);

        const std::string out = f.dir / "out.mp4";
        ASSERT_EQ(f.Export(kRangeStart, kRangeEnd, out), 1);
        ASSERT_EQ(f.PumpUntilEnd(), (std::pair{0, 100}));
        const std::string packets =
            f.Run({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                   "stream=nb_read_packets", "-of", "default=noprint_wrappers=1:nokey=1", out});
        if (damage.skipped >= 0 || damage.retimed)
            EXPECT_EQ(std::atoi(packets.c_str()), exported);
        else
            EXPECT_GE(std::atoi(packets.c_str()), exported);
        if (damage.retimed)
            EXPECT_NEAR(std::atof(f.Probe(out, "duration").c_str()), kFrames * 0.04, 0.001);
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        check(damage);
    }
}

// A range that is no time finds nothing: refused at once instead of a playback that never reports.
TEST_F(DamagedNode, APlaybackOfNoTimeIsRefused)
{
    ExportFixture f(1);
    f.AddClip(clip, "160x120", 25, kStart);
    for (const char* text : {"garbage", "", "2026-13-45 99:99:99"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SDK_PlayBack(ExportFixture::kDev, text, kRangeEnd, window.hwnd, f.index.path().c_str()), -1);
        EXPECT_EQ(SDK_PlayBack(ExportFixture::kDev, kRangeStart, text, window.hwnd, f.index.path().c_str()), -1);
    }
    const int handle = SDK_PlayBack(ExportFixture::kDev, kRangeStart, kRangeEnd, window.hwnd, f.index.path().c_str());
    ASSERT_GE(handle, 0);
    EXPECT_EQ(SDK_StopPlayBack(handle), 0);
}
