/*
 * Writes numbered synthetic frames into a node of a temporary container through one RecordStore
 * and mostly reads them back through a second one opened read-only. NodeFile supplies the path,
 * length and offset that both stores open. SetClock rewrites rate and times in the header between
 * writing and reading, so expected delays and seek positions don't depend on the real clock.
 * Return codes carry many of the checks: 0 is success, 1 a full node on writing, 2 the end on
 * reading, and negative a failure. Data behind the index is reached in views of 16 MiB, so several
 * sizes sit close to that figure.
 */
#include "NodeFile.h"
#include "SyntheticUnit.h"
#include "TempDir.h"
#include "store/RecordStore.h"
#include "store/RecordTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr uint64_t MiB = 1024 * 1024;

// ASSERT_TRUE needs a void function, so a text that does not parse is reported with EXPECT_TRUE
// and a value is returned all the same.
SYSTEMTIME At(const char* text)
{
    SYSTEMTIME t{};
    EXPECT_TRUE(RecordTime::Parse(text, t)) << text;
    return t;
}

// The number decides the content, so SyntheticUnit::Check can later tell which frame came back and
// whether it is whole. The store's code is passed on unchanged, because callers expect 0, 1 or a
// negative value depending on the case.
int Write(RecordStore& store, uint32_t number, uint32_t size, uint32_t nalType = 1, uint32_t timestamp = 0)
{
    const auto unit = SyntheticUnit::Make(number, size, nalType);
    return store.WriteFrame(unit.data(), static_cast<uint32_t>(unit.size()), timestamp, nalType, 640, 360);
}

// data is a bare pointer filled in by the store, with no copy taken. The tests therefore check the
// bytes before the next read and before the store closes.
struct Read {
    int result = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0, type = 0, timestamp = 0, delay = 0;
};

Read ReadOne(RecordStore& store)
{
    Read r;
    r.result = store.ReadFrame(&r.data, &r.size, &r.type, &r.timestamp, &r.delay);
    return r;
}

// dataBytes is the room behind the index, not the length of the whole node. With 20 MiB, one frame
// of 16 MiB and one of 4 MiB fit exactly.
struct EdgeCase {
    const char* name;
    uint64_t dataBytes;
    std::function<void(const NodeFile&)> run;
};

// Writes frames numbered from 0 with the given timestamps (microseconds) and key frames.
void WriteFrames(const NodeFile& node, const std::vector<uint32_t>& timestamps, const std::vector<uint32_t>& keys)
{
    // The writer lives only inside this helper, so it is gone before a test patches the header or
    // opens the node for reading.
    RecordStore writer;
    ASSERT_EQ(writer.OpenNode(node.file.c_str(), node.length, node.offset), 0);
    for (uint32_t k = 0; k < timestamps.size(); ++k) {
        // keys holds frame positions, not times. Position k is written as type 5 if it is listed
        // and as type 1 otherwise.
        const bool key = std::find(keys.begin(), keys.end(), k) != keys.end();
        ASSERT_EQ(Write(writer, k, 64, key ? 5 : 1, timestamps[k]), 0);
    }
}

// A step of 40000 is one picture at 25 a second. Every40ms(300) ends at 299 * 40 ms = 11.96 s,
// just inside the 12 s that the seek tests put in the header.
std::vector<uint32_t> Every40ms(uint32_t count)
{
    std::vector<uint32_t> t(count);
    for (uint32_t k = 0; k < count; ++k)
        t[k] = k * 40000;
    return t;
}

// Replaces the rate and times in the header with known numbers. It is called after the writer is
// gone and before the reader opens, so the reader works from the patched values alone.
void SetClock(const NodeFile& node, float rate, const char* start, const char* end)
{
    node.PatchHeader([&](RecordNodeHeader& h) {
        h.frameRate = rate;
        h.startTime = At(start);
        h.endTime = At(end);
    });
}

}  // namespace

TEST(RecordStore, EdgeCases)
{
    const std::vector<EdgeCase> cases = {
        {"a frame that does not fit the rest of a view starts the next view", 32 * MiB,
         [](const NodeFile& node) {
             RecordStore w;
             ASSERT_EQ(w.OpenNode(node.file.c_str(), node.length, node.offset), 0);
             // This leaves 60 bytes of the first view, too few for the 100 bytes that follow.
             // Frame 1 therefore begins at exactly 16 MiB, and the 60 bytes stay unused.
             ASSERT_EQ(Write(w, 0, static_cast<uint32_t>(16 * MiB - 60), 5), 0);
             ASSERT_EQ(Write(w, 1, 100), 0);
             w.Close();
             EXPECT_EQ(node.Entry(1).dataOffset, 16 * MiB);
             RecordStore r;
             ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
             for (uint32_t k = 0; k < 2; ++k) {
                 const Read f = ReadOne(r);
                 ASSERT_EQ(f.result, 0);
                 EXPECT_TRUE(SyntheticUnit::Check(f.data, f.size, k));
             }
         }},
        {"the 108001st frame is refused and nothing is written", 16 * MiB,
         [](const NodeFile& node) {
             RecordStore w;
             ASSERT_EQ(w.OpenNode(node.file.c_str(), node.length, node.offset), 0);
             // At 12 bytes a frame, 108000 frames take about 1.3 MB of the 16 MiB. The refusal
             // that follows thus comes from the limit on entries and not from a lack of space.
             for (uint32_t k = 0; k < RecordStore::kMaxEntries; ++k)
                 ASSERT_EQ(Write(w, k, 12), 0) << k;
             EXPECT_EQ(Write(w, RecordStore::kMaxEntries, 12), 1);
             EXPECT_EQ(w.FrameCount(), RecordStore::kMaxEntries);
         }},
        {"a node of IndexSize + 20 MiB has 4 MiB usable in its second view", 20 * MiB,
         [](const NodeFile& node) {
             RecordStore w;
             ASSERT_EQ(w.OpenNode(node.file.c_str(), node.length, node.offset), 0);
             // The first frame fills its view to the last byte and the second fills the remaining
             // 4 MiB, so two exact fits must be accepted. After them even 12 bytes get the answer
             // 1.
             ASSERT_EQ(Write(w, 0, static_cast<uint32_t>(16 * MiB), 5), 0);
             ASSERT_EQ(Write(w, 1, static_cast<uint32_t>(4 * MiB)), 0);
             EXPECT_EQ(Write(w, 2, 12), 1);
             w.Close();
             RecordStore r;
             ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
             ASSERT_EQ(ReadOne(r).result, 0);
             const Read second = ReadOne(r);
             ASSERT_EQ(second.result, 0);
             EXPECT_EQ(second.size, 4 * MiB);
             EXPECT_TRUE(SyntheticUnit::Check(second.data, second.size, 1));
             EXPECT_EQ(ReadOne(r).result, 2);
         }},
        {"three frames read 0, 0, 0, then 2", 1 * MiB,
         [](const NodeFile& node) {
             WriteFrames(node, Every40ms(3), {0});
             RecordStore r;
             ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
             for (uint32_t k = 0; k < 3; ++k) {
                 const Read f = ReadOne(r);
                 ASSERT_EQ(f.result, 0);
                 EXPECT_TRUE(SyntheticUnit::Check(f.data, f.size, k));
                 EXPECT_EQ(f.timestamp, k * 40000);
             }
             // The end is a lasting state: a second read past the last frame gives 2 again.
             EXPECT_EQ(ReadOne(r).result, 2);
             EXPECT_EQ(ReadOne(r).result, 2);
         }},
        {"frames 40 ms apart at 25 fps wait 40 ms; a 200 ms gap waits 40 ms", 1 * MiB,
         [](const NodeFile& node) {
             // The steps are 40, 40, 200 and 40 ms. At rate 25 the nominal interval is 1000 / 25 =
             // 40 ms, and the step of 200 ms is replaced by it. The first frame stands at time 0
             // and waits 0.
             WriteFrames(node, {0, 40000, 80000, 280000, 320000}, {0});
             SetClock(node, 25.0f, "2026-03-01 10:00:00", "2026-03-01 10:00:01");
             RecordStore r;
             ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
             for (uint32_t expected : {0u, 40u, 40u, 40u, 40u})
                 EXPECT_EQ(ReadOne(r).delay, expected);
         }},
        {"four slices a picture at 100 entries a second: 0 within a picture, 40 ms between, a gap 40 ms", 1 * MiB,
         [](const NodeFile& node) {
             // Each picture time is entered four times, which gives twelve entries. The rate
             // counts entries, so 100 a second at four to a picture makes 25 pictures a second, or
             // 40 ms each. The step from 40 to 400 ms is cut to that interval.
             std::vector<uint32_t> timestamps;
             for (uint32_t t : {0u, 40000u, 400000u})
                 timestamps.insert(timestamps.end(), 4, t);
             WriteFrames(node, timestamps, {0});
             SetClock(node, 100.0f, "2026-03-01 10:00:00", "2026-03-01 10:00:01");
             RecordStore r;
             ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
             for (uint32_t expected : {0u, 0u, 0u, 0u, 40u, 0u, 0u, 0u, 40u, 0u, 0u, 0u})
                 EXPECT_EQ(ReadOne(r).delay, expected);
         }},
        {"times that stand or go back are re-timed a picture on; the slices of a picture keep its time", 1 * MiB,
         [](const NodeFile& node) {
             // Two slices a picture at 50 entries a second; a unit numbered from 128 has the bit of a
             // picture's first slice where first_mb_in_slice is read.
             const struct {
                 // recorded is the time written; given and delay are what the reader must return.
                 // At 50 entries a second and two to a picture, a picture lasts 40 ms. Unit 131 is
                 // recorded at 20000, behind the 80000 before it, so it is given 80000 + 40000 =
                 // 120000, and unit 4 keeps that time. Unit 132 at 160000 is ahead again and keeps
                 // its own.
                 uint32_t number, recorded, given, delay;
             } units[] = {{128, 0, 0, 0},           {1, 0, 0, 0},           {129, 0, 40000, 40},
                          {2, 0, 40000, 0},         {130, 80000, 80000, 40}, {3, 80000, 80000, 0},
                          {131, 20000, 120000, 40}, {4, 20000, 120000, 0},   {132, 160000, 160000, 40}};
             {
                 // The inner block ends the writer before SetClock patches the header.
                 RecordStore w;
                 ASSERT_EQ(w.OpenNode(node.file.c_str(), node.length, node.offset), 0);
                 for (const auto& u : units)
                     ASSERT_EQ(Write(w, u.number, 64, 1, u.recorded), 0);
             }
             SetClock(node, 50.0f, "2026-03-01 10:00:00", "2026-03-01 10:00:01");
             RecordStore r;
             ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
             for (const auto& u : units) {
                 const Read f = ReadOne(r);
                 ASSERT_EQ(f.result, 0);
                 EXPECT_TRUE(SyntheticUnit::Check(f.data, f.size, u.number));
                 EXPECT_EQ(f.timestamp, u.given) << u.number;
                 EXPECT_EQ(f.delay, u.delay) << u.number;
             }
         }},
        {"a new store's first frame at 10 s waits the nominal interval", 1 * MiB,
         [](const NodeFile& node) {
             // A store that has read nothing yet must not take 10 s as time to wait. The first
             // frame counts as a gap and gets the nominal 1000 / 25 = 40 ms.
             WriteFrames(node, {10000000, 10040000}, {0});
             SetClock(node, 25.0f, "2026-03-01 10:00:00", "2026-03-01 10:00:01");
             RecordStore r;
             ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
             EXPECT_EQ(ReadOne(r).delay, 40u);
         }},
        {"seek 10 s in at 25 fps starts at entry 250 and stops on the next key frame", 1 * MiB,
         [](const NodeFile& node) {
             WriteFrames(node, Every40ms(300), {0, 240, 260});
             SetClock(node, 25.0f, "2026-03-01 10:00:00", "2026-03-01 10:00:12");
             RecordStore r;
             ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
             // The time becomes an entry through the rate: 10 s * 25 = 250. That entry is no key
             // frame, so the position moves forward to 260 and not back to 240.
             ASSERT_EQ(r.Seek(At("2026-03-01 10:00:10")), 0);
             EXPECT_EQ(r.ReadIndex(), 260u);
             const Read f = ReadOne(r);
             ASSERT_EQ(f.result, 0);
             EXPECT_EQ(f.type, 5u);
             EXPECT_TRUE(SyntheticUnit::Check(f.data, f.size, 260));
             // The play time follows the position: 260 / 25 is 10.4 s, which shows as 10 in whole
             // seconds.
             EXPECT_EQ(RecordTime::Format(r.CurrentPlayTime()), "2026-03-01 10:00:10");
             // The node runs from 10:00:00 to 10:00:12, so both times lie one second outside it
             // and are refused.
             EXPECT_NE(r.Seek(At("2026-03-01 09:59:59")), 0);
             EXPECT_NE(r.Seek(At("2026-03-01 10:00:13")), 0);
         }},
        {"rate 0: delays 0, seek index 0, play time stays at the start", 1 * MiB,
         [](const NodeFile& node) {
             // Without a rate there is no nominal interval and no way from position to time. Steps
             // of 5 s and 4 s therefore give no delay, and a seek inside the range still succeeds
             // but lands on entry 0.
             WriteFrames(node, {0, 5000000, 9000000}, {0});
             SetClock(node, 0.0f, "2026-03-01 10:00:00", "2026-03-01 10:00:09");
             RecordStore r;
             ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
             for (int k = 0; k < 3; ++k)
                 EXPECT_EQ(ReadOne(r).delay, 0u);
             EXPECT_EQ(RecordTime::Format(r.CurrentPlayTime()), "2026-03-01 10:00:00");
             ASSERT_EQ(r.Seek(At("2026-03-01 10:00:05")), 0);
             EXPECT_EQ(r.ReadIndex(), 0u);
         }},
    };
    // Each case gets its own directory and node, so none sees frames left by another. An ASSERT
    // inside a case leaves only that lambda, and the loop goes on with the next one.
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.run(NodeFile::Make(dir / "node.bin", c.dataBytes));
    }
}

// After a view change the frame must fit the new view, not just the node: a short last view would
// otherwise be written past its end.
TEST(RecordStore, UnitLargerThanTheShortLastViewMeansFull)
{
    TempDir dir;
    // The data area is one full view of 16 MiB and a last view of only 0.5 MiB.
    const NodeFile node = NodeFile::Make(dir / "node.bin", 16 * MiB + MiB / 2);
    RecordStore w;
    ASSERT_EQ(w.OpenNode(node.file.c_str(), node.length, node.offset), 0);
    ASSERT_EQ(Write(w, 0, static_cast<uint32_t>(16 * MiB - 9 * MiB / 10), 5), 0);  // 0.9 MiB left in the view
    // The frame of 1 MiB does not fit the 0.9 MiB left here, nor the 0.5 MiB of the next view. The
    // node as a whole still has 1.4 MiB, so a check against that sum alone would accept it.
    EXPECT_EQ(Write(w, 1, static_cast<uint32_t>(MiB)), 1);
    // Twelve bytes would fit, yet the answer stays 1, so no later frame can follow a lost one in
    // the same node.
    EXPECT_EQ(Write(w, 2, 12), 1);  // stays full
    EXPECT_EQ(w.FrameCount(), 1u);
    w.Close();

    RecordStore r;
    ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
    const Read f = ReadOne(r);
    ASSERT_EQ(f.result, 0);
    EXPECT_TRUE(SyntheticUnit::Check(f.data, f.size, 0));
    EXPECT_EQ(ReadOne(r).result, 2);
}

// A container cut short while a node is open for reading or writing: reads and writes fail, the header
// reads as empty once its own bytes are gone, and nothing touches a mapped page past the end (SIGBUS).
TEST(RecordStore, AContainerThatShrinksFailsReadsAndWritesInsteadOfFaulting)
{
    // The first cut keeps the whole index, while the other two end inside it or before it. The
    // comparison with kIndexSize further down separates them.
    const struct {
        const char* name;
        uint64_t keep;  // bytes of the file left
    } cases[] = {
        {"data cut after the first frame", RecordStore::kIndexSize + 100},
        {"index cut", 4096},
        {"emptied", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const NodeFile node = NodeFile::Make(dir / "node.bin", 2 * MiB);
        RecordStore w;
        ASSERT_EQ(w.OpenNode(node.file.c_str(), node.length, node.offset), 0);
        for (uint32_t k = 0; k < 4; ++k)
            ASSERT_EQ(Write(w, k, 64 * 1024, k == 0 ? 5 : 1, k * 40000), 0);
        // Both stores stay open across the cut, and one frame is read first so that reading is
        // already under way when the file shrinks.
        RecordStore r;
        ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
        ASSERT_EQ(ReadOne(r).result, 0);

        ASSERT_EQ(::truncate(node.file.c_str(), static_cast<off_t>(c.keep)), 0);
        // The codes must be negative. A 2 from the read or a 1 from the write would make a broken
        // container look like a node that is merely finished or full.
        EXPECT_LT(ReadOne(r).result, 0);
        EXPECT_LT(Write(w, 4, 64 * 1024), 0);
        // With the index cut, the width of 640 written earlier reads as 0, and even a seek to the
        // start fails. The first case keeps its index, so these checks do not apply to it.
        if (c.keep < RecordStore::kIndexSize) {
            EXPECT_NE(r.Seek(r.StartTime()), 0);
            EXPECT_EQ(r.FrameCount(), 0u);
            EXPECT_EQ(w.Width(), 0);
        }
        // Flush and Close still have to work on the shortened file, so that a caller can shut down
        // in the usual way after an error.
        EXPECT_EQ(w.Flush(), 0);
        w.Close();
        r.Close();
    }
}

// Header times are UTC: a July time must not move by the local summer-time hour.
TEST(RecordStore, TimesIgnoreTheLocalZoneAndItsSummerTime)
{
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards old
    // serves only to tell whether TZ was set at all.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    // The C library takes up a changed TZ through tzset. From here on a conversion that goes
    // through local time gives a different result from UTC.
    tzset();

    const SYSTEMTIME july = At("2026-07-15 12:00:00");
    // The number is noon UTC. Berlin is two hours ahead in July, so reading the text as local time
    // would give 1784109600, and doing so without summer time 1784113200.
    EXPECT_EQ(RecordTimeToTime64(july), 1784116800);
    EXPECT_EQ(RecordTime::Format(RecordTime::FromTime64(1784116800 + 10)), "2026-07-15 12:00:10");

    TempDir dir;
    const NodeFile node = NodeFile::Make(dir / "node.bin", MiB);
    WriteFrames(node, Every40ms(300), {0, 100, 200});
    SetClock(node, 25.0f, "2026-07-15 12:00:00", "2026-07-15 12:00:12");
    RecordStore r;
    ASSERT_EQ(r.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
    // At 25 a second, 250 frames make 10 s, which gives the play time of 12:00:10 below.
    for (int k = 0; k < 250; ++k)
        ASSERT_EQ(ReadOne(r).result, 0);
    EXPECT_EQ(RecordTime::Format(r.CurrentPlayTime()), "2026-07-15 12:00:10");
    // Four seconds in is entry 100, which is itself a key frame, so the position stays there.
    ASSERT_EQ(r.Seek(At("2026-07-15 12:00:04")), 0);
    EXPECT_EQ(r.ReadIndex(), 100u);
    // TZ belongs to the whole process, so later tests would see the change. It gets its former
    // value, or is removed if it had none, and the last tzset makes that take effect.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
