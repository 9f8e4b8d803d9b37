// Node reading from damaged files, and recorders on several threads; run under ASan and TSan.

#include "NodeFile.h"
#include "SyntheticUnit.h"
#include "TempDir.h"
#include "TestIndex.h"
#include "store/RecordIndexLock.h"
#include "store/RecordStore.h"
#include "store/RecordTime.h"
#include "store/RecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <latch>
#include <limits>
#include <random>

namespace {

constexpr uint64_t MiB = 1024 * 1024;
constexpr uint64_t kDataBytes = 16 * MiB + MiB / 2;  // the second view is a short last one

// Three frames of 1000 bytes at data offsets 0, 1000, 2000, 25 fps from 2026-03-01 10:00:00.
NodeFile MakeGoodNode(const std::string& file)
{
    // The container is made first, then filled through the store's own writing path, so the damage
    // tests start from a node laid out as a real one.
    const NodeFile node = NodeFile::Make(file, kDataBytes);
    RecordStore w;
    EXPECT_EQ(w.OpenNode(node.file.c_str(), node.length, node.offset), 0);
    // Frame 0 is of type 5 and the other two of type 1; their timestamps are 0, 40000 and 80000,
    // which is 40 ms apart.
    for (uint32_t k = 0; k < 3; ++k) {
        const auto unit = SyntheticUnit::Make(k, 1000, k == 0 ? 5 : 1);
        EXPECT_EQ(w.WriteFrame(unit.data(), 1000, k * 40000, k == 0 ? 5 : 1, 640, 360), 0);
    }
    w.Close();
    // Patched after Close, so these fixed times and the rate are the last values written to the
    // header.
    node.PatchHeader([](RecordNodeHeader& h) {
        RecordTime::Parse("2026-03-01 10:00:00", h.startTime);
        RecordTime::Parse("2026-03-01 10:00:01", h.endTime);
        h.frameRate = 25.0f;
    });
    return node;
}

// Reads to the end or the first failure, touching every byte handed out. Returns the final code;
// numbers: those of the whole frames read before it (-1 for one that is not whole); timestamps: as given.
int ReadAll(RecordStore& store, std::vector<int64_t>* numbers = nullptr, std::vector<uint32_t>* timestamps = nullptr)
{
    // The bound of 16 is well above the three frames of a good node. A store that never reports an
    // end therefore stops here with 0, a result no caller accepts.
    for (int k = 0; k < 16; ++k) {
        const uint8_t* peekData = nullptr;
        uint32_t peekSize = 0;
        // Peeking comes before each read and must give the same code and the same pointer, which
        // also shows that it does not move the position.
        const int peeked = store.PeekFrame(&peekData, &peekSize);
        const uint8_t* data = nullptr;
        uint32_t size = 0, type = 0, ts = 0, delay = 0;
        const int rc = store.ReadFrame(&data, &size, &type, &ts, &delay);
        EXPECT_EQ(peeked, rc);
        if (rc != 0)
            return rc;
        EXPECT_EQ(peekData, data);
        volatile unsigned sum = 0;  // every byte read: a pointer outside the mapping faults here
        for (uint32_t i = 0; i < size; ++i)
            sum = sum + data[i];
        if (numbers)
            numbers->push_back(SyntheticUnit::NumberOf(data, size));
        if (timestamps)
            timestamps->push_back(ts);
    }
    return 0;
}

void Truncate(const std::string& file, uint64_t size) { ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(size)), 0); }

}  // namespace

// A damaged node gives every frame its damage leaves whole (the good node holds three, 40 ms apart),
// their timestamps rising, or an error code.
TEST(RecordStoreDamage, DamagedNodesGiveEveryFrameTheDamageLeaves)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // May change the file on disk or the name, offset and length in the NodeFile, which the
        // test then passes to the open call.
        std::function<void(NodeFile&)> damage;
        int open;                     // expected open result
        std::vector<int64_t> frames;  // the frames read when the open succeeds
        int read;                     // the final read result then
        // Runs between the open and the first read, for damage that the open itself cannot notice.
        std::function<void(NodeFile&)> afterOpen = nullptr;
    };
    // The expected frames follow from the layout: frame 0 fills data bytes 0 to 999, frame 1 1000
    // to 1999, frame 2 2000 to 2999. Cutting the file at 1500 data bytes thus leaves frame 0
    // alone. Moving frame 2 to 1500 puts it over frame 1, so it is dropped and 0 and 1 remain.
    // Moving it to 16 MiB - 10 leaves 10 bytes in the first view and 990 in the second, and it is
    // dropped too. One bad entry in the middle does not end the reading: the frame after it is
    // still expected.
    const std::vector<Case> cases = {
        {"intact", [](NodeFile&) {}, 0, {0, 1, 2}, 2},
        {"missing file", [](NodeFile& n) { n.file += ".missing"; }, -1, {}, 0},
        {"a folder", [](NodeFile& n) { n.file = n.file.substr(0, n.file.rfind('/')); }, -2, {}, 0},
        {"empty file", [](NodeFile& n) { Truncate(n.file, 0); }, -3, {}, 0},
        {"shorter than the index", [](NodeFile& n) { Truncate(n.file, RecordStore::kIndexSize - 1); }, -3, {}, 0},
        {"shorter than the node", [](NodeFile& n) { Truncate(n.file, n.length - 1); }, 0, {0, 1, 2}, 2},
        {"cut inside the second frame", [](NodeFile& n) { Truncate(n.file, RecordStore::kIndexSize + 1500); }, 0, {0}, 2},
        {"offset not a multiple of 64 KiB", [](NodeFile& n) { n.offset = 4096; n.length -= 65536; }, -3, {}, 0},
        {"node shorter than its index", [](NodeFile& n) { n.length = RecordStore::kIndexSize - 16; }, -3, {}, 0},
        {"node too small for a frame", [](NodeFile& n) { n.length = RecordStore::kIndexSize + 100; }, 0, {}, 2},
        {"count above 108000", [](NodeFile& n) { n.PatchHeader([](RecordNodeHeader& h) { h.frameCount = 200000; }); }, 0, {0, 1, 2}, 2},
        {"count lower", [](NodeFile& n) { n.PatchHeader([](RecordNodeHeader& h) { h.frameCount = 2; }); }, 0, {0, 1}, 2},
        {"rate not a number", [&](NodeFile& n) { n.PatchHeader([&](RecordNodeHeader& h) { h.frameRate = nan; }); }, 0, {0, 1, 2}, 2},
        {"rate infinite", [&](NodeFile& n) { n.PatchHeader([&](RecordNodeHeader& h) { h.frameRate = inf; }); }, 0, {0, 1, 2}, 2},
        {"rate negative", [](NodeFile& n) { n.PatchHeader([](RecordNodeHeader& h) { h.frameRate = -25.0f; }); }, 0, {0, 1, 2}, 2},
        {"rate absurd", [](NodeFile& n) { n.PatchHeader([](RecordNodeHeader& h) { h.frameRate = 1e30f; }); }, 0, {0, 1, 2}, 2},
        {"rate near zero", [](NodeFile& n) { n.PatchHeader([](RecordNodeHeader& h) { h.frameRate = 1e-38f; }); }, 0, {0, 1, 2}, 2},
        {"size under 5", [](NodeFile& n) { n.PatchEntry(1, [](FrameIndexEntry& e) { e.size = 4; }); }, 0, {0, 2}, 2},
        {"size above 16 MiB", [](NodeFile& n) { n.PatchEntry(1, [](FrameIndexEntry& e) { e.size = 16 * MiB + 1; }); }, 0, {0, 2}, 2},
        {"entry past the node's end",
         [](NodeFile& n) { n.PatchEntry(1, [](FrameIndexEntry& e) { e.dataOffset = kDataBytes - 10; }); }, 0, {0, 2}, 2},
        {"entry across a view boundary",
         [](NodeFile& n) { n.PatchEntry(2, [](FrameIndexEntry& e) { e.dataOffset = 16 * MiB - 10; }); }, 0, {0, 1}, 2},
        {"entry far outside", [](NodeFile& n) { n.PatchEntry(0, [](FrameIndexEntry& e) { e.dataOffset = 0xFFFFFFF0u; }); }, 0, {1, 2}, 2},
        {"entry over the frame before",
         [](NodeFile& n) { n.PatchEntry(2, [](FrameIndexEntry& e) { e.dataOffset = 1500; }); }, 0, {0, 1}, 2},
        {"past a bad entry, one that points at no unit",
         [](NodeFile& n) {
             // A size of 4 makes entry 1 bad, so the reader has to find its way again at entry 2.
             n.PatchEntry(1, [](FrameIndexEntry& e) { e.size = 4; });
             // The entry moves from 2000 to 2004 and shrinks from 1000 to 996 bytes. It stays
             // within the node and ends where it did, but now starts behind the start code, so the
             // bytes it points at have to be looked at to reject it.
             n.PatchEntry(2, [](FrameIndexEntry& e) { e.dataOffset += 4; e.size -= 4; });
         },
         0, {0}, 2},
        {"time going back", [](NodeFile& n) { n.PatchEntry(2, [](FrameIndexEntry& e) { e.timestamp = 20000; }); }, 0, {0, 1, 2}, 2},
        {"type no writer records", [](NodeFile& n) { n.PatchEntry(1, [](FrameIndexEntry& e) { e.nalType = 0; }); }, 0, {0, 2}, 2},
        {"file cut short after opening",
         [](NodeFile& n) { n.PatchEntry(1, [](FrameIndexEntry& e) { e.dataOffset = 16 * MiB; }); }, 0, {0}, -1,
         [](NodeFile& n) { Truncate(n.file, RecordStore::kIndexSize + MiB); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and a fresh node, so no damage carries over to the next
        // one.
        TempDir dir;
        NodeFile node = MakeGoodNode(dir / "node.bin");
        c.damage(node);
        RecordStore store;
        ASSERT_EQ(store.OpenReadOnly(node.file.c_str(), node.length, node.offset), c.open);
        // A failed open must leave the store closed, and a read on it must return -1 instead of
        // touching a mapping.
        if (c.open != 0) {
            EXPECT_FALSE(store.IsOpen());
            const uint8_t* data = nullptr;
            EXPECT_EQ(store.ReadFrame(&data, nullptr, nullptr, nullptr, nullptr), -1);
            continue;
        }
        // In the one case that uses this, frame 1 points at 16 MiB, in the second view, and the
        // file is then cut to 1 MiB of data. Frame 0 can still be read; reaching for frame 1 must
        // give -1 and not a fault on pages the file no longer backs.
        if (c.afterOpen)
            c.afterOpen(node);
        std::vector<int64_t> numbers;
        std::vector<uint32_t> timestamps;
        EXPECT_EQ(ReadAll(store, &numbers, &timestamps), c.read);
        EXPECT_EQ(numbers, c.frames);
        for (size_t k = 1; k < timestamps.size(); ++k) {
            // The unsigned difference allows for the 32-bit wrap: from 4294967290 to 34 is a step
            // of 40. A step back from 40000 to 20000 becomes 4294947296, above the 2^31 limit, and
            // fails. The store therefore has to mend the case whose third entry says 20000.
            const uint32_t step = timestamps[k] - timestamps[k - 1];
            EXPECT_TRUE(step > 0 && step < 1u << 31) << "frame " << k << " is not later than the one before";
        }
        // The play time must stay within the node's single second, whatever rate the header claims
        // and even when no frame was read.
        const int64_t played = RecordTimeToTime64(store.CurrentPlayTime()) - RecordTimeToTime64(store.StartTime());
        EXPECT_TRUE(played >= 0 && played <= 1) << played;
        // A NaN fails both comparisons, so these two bounds also prove that the store does not
        // pass on a rate that is not a number. An infinite rate or 1e30 fails the upper one, -25
        // the lower.
        EXPECT_GE(store.FrameRate(), 0.0f);
        EXPECT_LE(store.FrameRate(), 1e6f);
    }
}

// Random damage to the header and the first entries: an error code or a valid frame, never a crash.
TEST(RecordStoreDamage, RandomHeaderAndEntryDamage)
{
    TempDir dir;
    const NodeFile node = MakeGoodNode(dir / "node.bin");
    // The header and four entries: the three in use and the one after them.
    constexpr size_t kBytes = sizeof(RecordNodeHeader) + 4 * sizeof(FrameIndexEntry);
    // Plain bytes, so the damage can hit any part of a field, not just whole values.
    struct Region {
        uint8_t bytes[kBytes];
    };
    Region original{};
    // This patch changes nothing; it is a way to copy the undamaged bytes out.
    node.Patch<Region>(0, [&](Region& r) { original = r; });
    // The fixed seed gives the same damage on each run, so the round named in a failure can be
    // repeated.
    std::mt19937 random(20260314);
    SYSTEMTIME start{};
    RecordTime::Parse("2026-03-01 10:00:00", start);
    for (int round = 0; round < 400; ++round) {
        node.Patch<Region>(0, [&](Region& r) {
            // Restoring first keeps the damage of earlier rounds from adding up.
            r = original;
            // One to four bytes are overwritten. A byte may be hit twice or receive its old value,
            // so some rounds may be milder than their count.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < flips; ++f)
                r.bytes[random() % kBytes] = static_cast<uint8_t>(random());
        });
        RecordStore store;
        // The open must succeed in each round, because the file's size and the offset and length
        // passed in are untouched.
        ASSERT_EQ(store.OpenReadOnly(node.file.c_str(), node.length, node.offset), 0);
        const int rc = ReadAll(store);
        // Either the end of the node, 2, or an error code. A 0 would mean that sixteen frames came
        // without an end.
        EXPECT_TRUE(rc == 2 || (rc >= -4 && rc <= -1)) << "round " << round << ": " << rc;
        SYSTEMTIME target = start;
        // The target is 10:00:00, 10:00:01 or 10:00:02: the good node's start, its end, or one
        // second past it.
        target.wSecond = static_cast<uint16_t>(random() % 3);
        const int seek = store.Seek(target);
        EXPECT_TRUE(seek == 0 || seek == -1) << seek;
        // The codes and frames after a seek are not compared with expected ones here; the point is
        // that ReadAll touches each byte it is given.
        if (seek == 0)
            ReadAll(store);
        store.CurrentPlayTime();
    }
}

namespace {

int FeedKeyFrame(RecordWriter& w, uint32_t number)
{
    // Each unit is of type 5, so whichever call comes first on a writer can be the one that takes
    // a node.
    const auto unit = SyntheticUnit::Make(number, 2000, 5);
    return w.WriteFrame(unit.data(), 2000, number * 40000, 5, 640, 360);
}

bool IndexLockFree()
{
    // The try runs on a thread of its own because try_lock on a std::mutex the calling thread
    // already holds is undefined. If it gets the lock, the lock is released again as the lambda
    // returns.
    auto probe = std::async(std::launch::async, [] {
        std::unique_lock<std::mutex> lock(RecordIndexLock::Mutex(), std::try_to_lock);
        return lock.owns_lock();
    });
    // The result is fetched after the wait has succeeded, so get() does not block here.
    return probe.wait_for(std::chrono::seconds(10)) == std::future_status::ready && probe.get();
}

}  // namespace

// Two sessions race for one free node: one records, the other gets nothing and hangs nowhere;
// later takes still work.
TEST(RecordWriterThreads, TwoWritersOneFreeNode)
{
    TempDir dir;
    TestIndex idx(dir / "index.db", {dir / "c.bin"}, 2, RecordStore::kIndexSize + MiB);
    // State 0 marks a free node, so 9 takes node 2 out of the race and leaves node 1 as the single
    // prize.
    ASSERT_TRUE(idx.Exec("update FileNodeIndexTbl set state = 9 where Id = 2;"));
    RecordWriter a, b;
    ASSERT_EQ(a.Start(idx.path().c_str(), 1), 0);
    ASSERT_EQ(b.Start(idx.path().c_str(), 2), 0);
    // Neither thread feeds its first frame before both have arrived, which makes the two takes
    // overlap.
    std::latch go(2);
    auto record = [&](RecordWriter& w) {
        go.arrive_and_wait();
        int rc = FeedKeyFrame(w, 0);
        // Twenty frames of 2000 bytes are 40000 bytes, far below the node's 1 MiB, so the winner
        // never needs a second node. The loser stops at its first failure.
        for (uint32_t k = 1; rc == 0 && k < 20; ++k)
            rc = FeedKeyFrame(w, k);
        return rc;
    };
    auto fa = std::async(std::launch::async, record, std::ref(a));
    auto fb = std::async(std::launch::async, record, std::ref(b));
    ASSERT_EQ(fa.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    ASSERT_EQ(fb.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const int ra = fa.get(), rb = fb.get();
    // Together these say that exactly one failed and one succeeded, without caring which thread
    // won.
    EXPECT_EQ(std::min(ra, rb), -1);
    EXPECT_EQ(std::max(ra, rb), 0);
    RecordWriter& winner = ra == 0 ? a : b;
    RecordWriter& loser = ra == 0 ? b : a;
    EXPECT_TRUE(winner.NodeOpen());
    EXPECT_FALSE(loser.NodeOpen());
    winner.CloseNode();
    EXPECT_EQ(idx.State(1), 3);

    // Freeing node 2 shows that a failed take does not spoil the writer: the loser records without
    // being started again. It must get node 2, since node 1 is now in state 3.
    ASSERT_TRUE(idx.Exec("update FileNodeIndexTbl set state = 0 where Id = 2;"));
    auto later = std::async(std::launch::async, [&] { return FeedKeyFrame(loser, 100); });
    ASSERT_EQ(later.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(later.get(), 0);
    EXPECT_EQ(loser.Node().id, 2);
    EXPECT_TRUE(IndexLockFree());
}

// Every way out of a take or a close leaves the index lock free.
TEST(RecordWriterThreads, IndexLockReleasedOnEveryExit)
{
    struct Case {
        const char* name;
        // The string is the case's folder, for cases that need a further file name in it.
        std::function<void(TestIndex&, RecordWriter&, const std::string&)> run;
    };
    const std::vector<Case> cases = {
        {"no free node",
         [](TestIndex& idx, RecordWriter& w, const std::string&) {
             ASSERT_TRUE(idx.Exec("update FileNodeIndexTbl set state = 3;"));
             EXPECT_EQ(FeedKeyFrame(w, 0), -1);
         }},
        {"unusable row",
         [](TestIndex& idx, RecordWriter& w, const std::string& dir) {
             // With the existing rows in state 3, the row added next is the sole candidate. The
             // take therefore finds a row and fails afterwards, on the missing container.
             ASSERT_TRUE(idx.Exec("update FileNodeIndexTbl set state = 3;"));
             idx.AddNode(idx.AddFile(dir + "/missing.bin"), 0, static_cast<int64_t>(RecordStore::kIndexSize + MiB));
             EXPECT_EQ(FeedKeyFrame(w, 0), -1);
         }},
        {"index busy in another connection",
         [](TestIndex& idx, RecordWriter& w, const std::string&) {
             // The test's own connection holds the database, so the writer cannot claim a row and
             // must give up with -1.
             ASSERT_TRUE(idx.Exec("BEGIN EXCLUSIVE;"));
             EXPECT_EQ(FeedKeyFrame(w, 0), -1);
             ASSERT_TRUE(idx.Exec("COMMIT;"));
         }},
        {"taken and closed",
         [](TestIndex& idx, RecordWriter& w, const std::string&) {
             ASSERT_EQ(FeedKeyFrame(w, 0), 0);
             // Checked while the node is still open: the lock covers the take, not the recording
             // that follows.
             EXPECT_TRUE(IndexLockFree());
             w.CloseNode();
             EXPECT_EQ(idx.State(1), 3);
         }},
        {"close statement failing, then retried",
         [](TestIndex& idx, RecordWriter& w, const std::string&) {
             ASSERT_EQ(FeedKeyFrame(w, 0), 0);
             // With the table renamed, the statement that marks the node closed has no row to work
             // on.
             ASSERT_TRUE(idx.Exec("alter table FileNodeIndexTbl rename to Elsewhere;"));
             w.CloseNode();
             // The node has to stay open after the failed close, otherwise the second CloseNode
             // would have nothing to finish and the row would not reach state 3.
             EXPECT_TRUE(w.NodeOpen());
             EXPECT_TRUE(IndexLockFree());
             ASSERT_TRUE(idx.Exec("alter table Elsewhere rename to FileNodeIndexTbl;"));
             w.CloseNode();
             EXPECT_FALSE(w.NodeOpen());
             EXPECT_EQ(idx.State(1), 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestIndex idx(dir / "index.db", {dir / "c.bin"}, 1, RecordStore::kIndexSize + MiB);
        RecordWriter w;
        ASSERT_EQ(w.Start(idx.path().c_str(), 1), 0);
        // The case runs on a second thread, and the lock is probed after it has finished. The
        // future is declared after everything the task uses, so on an early return its destructor
        // waits for the task before those objects go.
        auto run = std::async(std::launch::async, [&] { c.run(idx, w, dir.path()); });
        ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        // Passes on an exception thrown inside the case.
        run.get();
        EXPECT_TRUE(IndexLockFree());
    }
}
