/*
 * Drives RecordWriter from the first frame to a finished node. Start names an index and a camera,
 * a key frame claims a free node, frames go into its container, and closing completes the row. The
 * tests then compare the row with the frames read back through RecordStore. A node's state goes
 * from 0, free, through 1, being written, to 3, closed. WriteFrame gives 0 for a frame taken, 1
 * while it waits for a key frame, and -1 when it gets no usable node. The last two tests also use
 * child processes, one killed while it writes and others running the index tool and ffmpeg.
 */
#include "AnnexBReader.h"
#include "ChildProcess.h"
#include "NodeFile.h"
#include "SyntheticUnit.h"
#include "TempDir.h"
#include "TestIndex.h"
#include "TestTime.h"
#include "store/RecordIndex.h"
#include "store/RecordStore.h"
#include "store/RecordTime.h"
#include "store/RecordWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/stat.h>

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
// The low five bits of the first byte give the unit type: 0x67 is type 7 and 0x68 is type 8. Both
// sets are kept without a start code, which AnnexB adds where stored bytes are compared.
const std::vector<uint8_t> kSps = {0x67, 0x42, 0xC0, 0x1E, 0xD9};
const std::vector<uint8_t> kPps = {0x68, 0xCE, 0x3C, 0x80};

// Content and timestamp both follow from the number, at 40000 microseconds a frame, so numbers
// have to rise for time to rise. WriteFrame's code is passed on unchanged.
int Feed(RecordWriter& w, uint32_t number, uint32_t size, uint32_t type)
{
    const auto unit = SyntheticUnit::Make(number, size, type);
    return w.WriteFrame(unit.data(), static_cast<uint32_t>(unit.size()), number * 40000, type, 640, 360);
}

// Holds its own copy of the bytes, so frames can still be compared after the store that read them
// is gone.
struct Frame {
    std::vector<uint8_t> data;
    uint32_t type = 0;
};

// Every frame of a node as stored; fails the test on any read error.
std::vector<Frame> ReadNode(const std::string& file, int64_t offset, int64_t length)
{
    std::vector<Frame> frames;
    RecordStore r;
    EXPECT_EQ(r.OpenReadOnly(file.c_str(), static_cast<uint64_t>(length), static_cast<uint64_t>(offset)), 0);
    for (;;) {
        const uint8_t* data = nullptr;
        uint32_t size = 0, type = 0, ts = 0, delay = 0;
        const int rc = r.ReadFrame(&data, &size, &type, &ts, &delay);
        // Only 2, the end of the node, leaves the loop without a failure. Another code is reported
        // once and ends the loop too, since repeating the read might never finish.
        if (rc == 2)
            break;
        EXPECT_EQ(rc, 0);
        if (rc != 0)
            break;
        frames.push_back({std::vector<uint8_t>(data, data + size), type});
    }
    return frames;
}

// Reads the row by plain SQL and not through RecordIndex, so that nodes still open, which Search
// leaves out, can be looked at as well.
RecordNodeRow Row(const TestIndex& idx, int64_t id)
{
    RecordNodeRow row;
    row.id = id;
    // The node table is called A in each query, so the same condition fits both the join and the
    // single-table reads.
    const std::string where = " where A.Id = " + std::to_string(id) + ";";
    row.fileName = idx.Text("select B.filename from FileNodeIndexTbl A, FileTbl B on A.fileId = B.Id" + where);
    row.offset = std::stoll(idx.Text("select offset from FileNodeIndexTbl A" + where));
    row.length = std::stoll(idx.Text("select length from FileNodeIndexTbl A" + where));
    row.startTime = idx.Text("select startTime from FileNodeIndexTbl A" + where);
    row.endTime = idx.Text("select endTime from FileNodeIndexTbl A" + where);
    return row;
}

// Puts the start code 0 0 0 1 before each unit. For kSps and kPps that makes 4 + 5 + 4 + 4 = 17
// bytes.
std::vector<uint8_t> AnnexB(const std::vector<std::vector<uint8_t>>& units)
{
    std::vector<uint8_t> out;
    for (const auto& u : units) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(RecordWriter, StartsOnAKeyFrameAndClosesWithTheHeaderTimes)
{
    TempDir dir;
    TestIndex idx(dir / "index.db", {dir / "c.bin"}, 2, RecordStore::kIndexSize + kMiB);
    RecordWriter w;
    ASSERT_EQ(w.Start(idx.path().c_str(), 42), 0);
    // There is nothing to start on yet, so the frame is turned away with 1 and the node must stay
    // free.
    EXPECT_EQ(Feed(w, 0, 500, 1), 1);
    EXPECT_EQ(idx.State(1), 0);

    ASSERT_EQ(Feed(w, 1, 500, 5), 0);
    // The key frame marks the node in the index at once, not just at closing. Until then the empty
    // end time shows it as unfinished.
    EXPECT_EQ(idx.State(1), 1);
    EXPECT_EQ(Row(idx, 1).endTime, "");
    ASSERT_EQ(Feed(w, 2, 500, 1), 0);
    ASSERT_EQ(Feed(w, 3, 500, 1), 0);
    EXPECT_EQ(w.CloseNode(), 0);
    EXPECT_FALSE(w.NodeOpen());

    const RecordNodeRow row = Row(idx, 1);
    EXPECT_EQ(idx.State(1), 3);
    EXPECT_EQ(idx.Text("select devId from FileNodeIndexTbl where Id = 1;"), "42");
    RecordStore r;
    ASSERT_EQ(r.OpenReadOnly(row.fileName.c_str(), row.length, row.offset), 0);
    // The expected texts come from the node's own header, so the test needs no clock: index and
    // container must agree, whatever the time is.
    EXPECT_EQ(row.startTime, RecordTime::Format(r.StartTime()));
    EXPECT_EQ(row.endTime, RecordTime::Format(r.EndTime()));
    EXPECT_EQ(r.FrameCount(), 3u);
    const auto frames = ReadNode(row.fileName, row.offset, row.length);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].type, 5u);
    // The refused frame 0 was not stored, so stored position k holds the unit numbered k + 1.
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_TRUE(SyntheticUnit::Check(frames[k].data.data(), static_cast<uint32_t>(frames[k].data.size()), k + 1));
}

// Each node's first unit carries SPS and PPS, so a node decodes without the session's SDP.
TEST(RecordWriter, ParameterSetsLeadEachNodeUnlessTheUnitHasThem)
{
    const auto plain = SyntheticUnit::Make(0, 300, 5);
    // Both inputs must end up as these same bytes. The sets are put in front of the bare unit and
    // are not put a second time in front of one that already has them.
    std::vector<uint8_t> withSets = AnnexB({kSps, kPps});
    withSets.insert(withSets.end(), plain.begin(), plain.end());
    const struct {
        const char* name;
        std::vector<uint8_t> unit;
        std::vector<uint8_t> stored;
    } cases[] = {
        {"unit without parameter sets", plain, withSets},
        {"unit starting with them", withSets, withSets},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestIndex idx(dir / "index.db", {dir / "c.bin"}, 1, RecordStore::kIndexSize + kMiB);
        RecordWriter w;
        ASSERT_EQ(w.Start(idx.path().c_str(), 1), 0);
        // The sets are given before the first key frame because that is the unit they have to
        // lead.
        w.SetParameterSets({kSps, kPps});
        ASSERT_EQ(w.WriteFrame(c.unit.data(), static_cast<uint32_t>(c.unit.size()), 0, 5, 640, 360), 0);
        ASSERT_EQ(Feed(w, 1, 300, 1), 0);
        w.CloseNode();
        const RecordNodeRow row = Row(idx, 1);
        const auto frames = ReadNode(row.fileName, row.offset, row.length);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].data, c.stored);
        // Only the first unit of a node gets the sets, so the second must come back exactly as it
        // was fed.
        EXPECT_TRUE(SyntheticUnit::Check(frames[1].data.data(), 300, 1));
    }
}

TEST(RecordWriter, AFullNodeContinuesInTheNextFreeNodeAtTheNextKeyFrame)
{
    TempDir dir;
    // The 65536 data bytes hold three frames of 20000 and the 17 bytes of parameter sets, 60017 in
    // all, but not a fourth frame.
    TestIndex idx(dir / "index.db", {dir / "c.bin"}, 3, RecordStore::kIndexSize + 65536);
    RecordWriter w;
    ASSERT_EQ(w.Start(idx.path().c_str(), 3), 0);
    w.SetParameterSets({kSps, kPps});
    ASSERT_EQ(Feed(w, 0, 20000, 5), 0);
    ASSERT_EQ(Feed(w, 1, 20000, 1), 0);
    ASSERT_EQ(Feed(w, 2, 20000, 1), 0);
    EXPECT_EQ(Feed(w, 3, 20000, 1), 0);  // does not fit: node closed, unit lost
    EXPECT_FALSE(w.NodeOpen());
    EXPECT_EQ(idx.State(1), 3);
    // Frame 4 is a plain slice and claims no node. Frame 5 is a key frame and takes the second
    // one.
    EXPECT_EQ(Feed(w, 4, 20000, 1), 1);
    ASSERT_EQ(Feed(w, 5, 20000, 5), 0);
    EXPECT_EQ(w.Node().id, 2);
    EXPECT_EQ(idx.State(2), 1);
    w.CloseNode();

    const auto first = ReadNode(Row(idx, 1).fileName, Row(idx, 1).offset, Row(idx, 1).length);
    EXPECT_EQ(first.size(), 3u);
    const auto second = ReadNode(Row(idx, 2).fileName, Row(idx, 2).offset, Row(idx, 2).length);
    ASSERT_EQ(second.size(), 1u);
    // SetParameterSets was called once, so the writer has to keep the sets and repeat them in the
    // second node. Frame 5 is therefore checked from byte 17 on.
    const std::vector<uint8_t> sets = AnnexB({kSps, kPps});
    ASSERT_GT(second[0].data.size(), sets.size());
    EXPECT_TRUE(std::equal(sets.begin(), sets.end(), second[0].data.begin()));
    EXPECT_TRUE(SyntheticUnit::Check(second[0].data.data() + sets.size(),
                                     static_cast<uint32_t>(second[0].data.size() - sets.size()), 5));
}

TEST(RecordWriter, OneConnectionPerPath)
{
    TempDir dir;
    TestIndex a(dir / "a.db", {dir / "a.bin"}, 3, RecordStore::kIndexSize + kMiB);
    TestIndex b(dir / "b.db", {dir / "b.bin"}, 1, RecordStore::kIndexSize + kMiB);
    RecordWriter w;
    ASSERT_EQ(w.Start(a.path().c_str(), 1), 0);
    ASSERT_EQ(Feed(w, 0, 100, 5), 0);
    w.CloseNode();
    ASSERT_EQ(w.Start(a.path().c_str(), 1), 0);
    ASSERT_EQ(Feed(w, 1, 100, 5), 0);
    w.CloseNode();
    // Two starts on one path share a connection, and the second recording still moves on to node
    // 2.
    EXPECT_EQ(w.ConnectionsOpened(), 1);
    EXPECT_EQ(a.State(2), 3);

    // A new path needs a connection of its own. The next key frame must go to b, which is why the
    // third node of a is checked to be free at the end.
    ASSERT_EQ(w.Start(b.path().c_str(), 1), 0);
    EXPECT_EQ(w.ConnectionsOpened(), 2);
    ASSERT_EQ(Feed(w, 2, 100, 5), 0);
    w.CloseNode();
    EXPECT_EQ(b.State(1), 3);
    EXPECT_EQ(a.State(3), 0);
}

// Unusable rows are rolled back, stay free, and are not tried again; the next key frame tries another.
TEST(RecordWriter, BadRowsAreRolledBackAndSkipped)
{
    TempDir dir;
    // One good container serves all rows except the missing one, so a refused row is refused for
    // its own offset, length or file.
    const NodeFile good = NodeFile::Make(dir / "c.bin", kMiB);
    TestIndex idx(dir / "index.db");
    const int64_t missing = idx.AddFile(dir / "missing.bin");
    const int64_t file = idx.AddFile(good.file);
    const int64_t length = static_cast<int64_t>(good.length);
    const std::vector<int64_t> bad = {
        idx.AddNode(missing, 0, length),           // container missing
        idx.AddNode(file, 0, length + 65536),      // past the end of the file
        idx.AddNode(file, 4096, length - 65536),   // not a multiple of 64 KiB
        idx.AddNode(file, 0, 65536),               // shorter than its own index
        idx.AddNode(file, -65536, length),         // negative offset
    };
    const int64_t usable = idx.AddNode(file, 0, length);

    RecordWriter w;
    ASSERT_EQ(w.Start(idx.path().c_str(), 1), 0);
    // Five key frames are used up on the five bad rows. None of them goes on to the usable row
    // within the same call; the sixth one reaches it.
    for (size_t k = 0; k < bad.size(); ++k) {
        EXPECT_EQ(Feed(w, static_cast<uint32_t>(k), 100, 5), -1);
        EXPECT_EQ(idx.State(bad[k]), 0);
    }
    ASSERT_EQ(Feed(w, 10, 100, 5), 0);
    EXPECT_EQ(w.Node().id, usable);
    w.CloseNode();
    EXPECT_EQ(Feed(w, 11, 100, 5), -1);  // only skipped rows are free
    // In the index the skipped rows still look free, so it is the writer that has to remember to
    // pass them over.
    for (int64_t id : bad)
        EXPECT_EQ(idx.State(id), 0);
    EXPECT_EQ(idx.State(usable), 3);
    // The rollback must undo the start time together with the state. A free row with a start time
    // would be half claimed.
    EXPECT_EQ(idx.Text("select count(*) from FileNodeIndexTbl where startTime <> '' and state = 0;"), "0");
}

TEST(RecordWriter, NodeAbove4GiBInASparseFile)
{
    TempDir dir;
    // The offset is a multiple of 65536, as a node needs, and is too large for 32 bits. Cut to 32
    // bits it would be 3 * 65536 = 196608, a place near the start of the file.
    const uint64_t offset = (4ull << 30) + 3 * 65536;
    const NodeFile node = NodeFile::Make(dir / "big.bin", 20 * kMiB, offset);
    TestIndex idx(dir / "index.db");
    const int64_t id = idx.AddNode(idx.AddFile(node.file), static_cast<int64_t>(offset), static_cast<int64_t>(node.length));
    RecordWriter w;
    ASSERT_EQ(w.Start(idx.path().c_str(), 5), 0);
    // Eighteen frames of 1 MiB go past the first view of 16 MiB, so the change of view is also
    // tried above 4 GiB.
    for (uint32_t k = 0; k < 18; ++k)
        ASSERT_EQ(Feed(w, k, static_cast<uint32_t>(kMiB), k == 0 ? 5 : 1), 0) << k;
    w.CloseNode();

    auto index = RecordIndex::Open(idx.path());
    std::vector<RecordNodeRow> rows;
    // The range spans a century because the node carries the time at which the test runs.
    ASSERT_TRUE(index->Search("2000-01-01 00:00:00", "2100-01-01 00:00:00", 5, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, id);
    EXPECT_EQ(rows[0].offset, static_cast<int64_t>(offset));
    const auto frames = ReadNode(rows[0].fileName, rows[0].offset, rows[0].length);
    ASSERT_EQ(frames.size(), 18u);
    for (uint32_t k = 0; k < 18; ++k)
        EXPECT_TRUE(SyntheticUnit::Check(frames[k].data.data(), static_cast<uint32_t>(frames[k].data.size()), k));
}

// A recorder killed while writing leaves every counted frame whole; recover closes its node.
TEST(RecordWriter, KilledMidWriteKeepsWholeFramesAndRecovers)
{
    TempDir dir;
    // Frames average about 230000 bytes, so 160 MiB holds some 700 of them, far more than the 120
    // waited for below.
    TestIndex idx(dir / "index.db", {dir / "c.bin"}, 1, RecordStore::kIndexSize + 160 * kMiB);
    // The child reports each stored frame through this pipe, which tells the parent how far it had
    // got when it was killed.
    int ack[2];
    ASSERT_EQ(pipe(ack), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child is a copy of the test process. It leaves through _exit so that it neither runs on
    // into the remaining checks nor flushes output buffers it inherited.
    if (pid == 0) {
        close(ack[0]);
        RecordWriter w;
        if (w.Start(idx.path().c_str(), 9) != 0)
            _exit(2);
        for (uint32_t k = 0;; ++k) {
            if (Feed(w, k, 200000 + (k % 7) * 10000, k % 25 == 0 ? 5 : 1) != 0)
                _exit(3);
            // The number goes out only after WriteFrame has returned, so a number that arrives
            // stands for a frame reported as written. Four bytes are few enough for a pipe to take
            // them in one piece.
            if (write(ack[1], &k, sizeof k) != sizeof k)
                _exit(4);
            usleep(500);
        }
    }
    // The parent gives up its copy of the writing end. Otherwise the pipe would never report its
    // end after the child has died.
    close(ack[1]);
    std::vector<uint8_t> acks;
    // Gives true if bytes were added, and false on a timeout, an error or the end of the pipe. A
    // timeout of 0 takes only what is already there.
    auto drain = [&](int timeoutMs) {
        pollfd p{ack[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        uint8_t buffer[4096];
        const ssize_t n = read(ack[0], buffer, sizeof buffer);
        if (n <= 0)
            return false;
        acks.insert(acks.end(), buffer, buffer + n);
        return true;
    };
    // The wait ends at 120 reports or at the deadline, so a child that hangs cannot hold up the
    // test for ever.
    const auto deadline = std::chrono::steady_clock::now() + Scaled(std::chrono::seconds(20));
    while (acks.size() / 4 < 120 && std::chrono::steady_clock::now() < deadline)
        drain(100);
    // SIGKILL cannot be caught, so the child gets no chance to close the node or finish the row.
    kill(pid, SIGKILL);
    EXPECT_EQ(ChildProcess::Wait(pid, std::chrono::seconds(10)), -1) << "the recorder ended by itself";
    // Reports sent before the kill stay in the pipe. They have to be collected, or last would be
    // too low and the upper bound on the count could fail.
    while (drain(0)) {
    }
    close(ack[0]);
    ASSERT_GE(acks.size() / 4, 120u);
    uint32_t last = 0;
    std::memcpy(&last, acks.data() + (acks.size() / 4 - 1) * 4, 4);

    const RecordNodeRow row = Row(idx, 1);
    EXPECT_EQ(idx.State(1), 1);
    RecordStore r;
    ASSERT_EQ(r.OpenReadOnly(row.fileName.c_str(), row.length, row.offset), 0);
    // Frames count from 0, so last = 119 requires at least 120 frames. It may be 121 if the kill
    // came after the next frame was counted but before it was reported.
    const uint32_t counted = r.FrameCount();
    EXPECT_GE(counted, last + 1);  // every frame reported written is counted
    EXPECT_LE(counted, last + 2);  // at most the frame being written is in doubt
    const auto frames = ReadNode(row.fileName, row.offset, row.length);
    ASSERT_EQ(frames.size(), counted);
    for (uint32_t k = 0; k < counted; ++k)
        ASSERT_TRUE(SyntheticUnit::Check(frames[k].data.data(), static_cast<uint32_t>(frames[k].data.size()), k)) << k;
    EXPECT_EQ(idx.Text("PRAGMA integrity_check;"), "ok");

    // The tool has to bring the times from the node's header into the row. Search leaves out open
    // nodes, so finding the row afterwards also shows that it was closed.
    ASSERT_EQ(ChildProcess::Run({TestIndex::Tool(), "recover", idx.path()}), 0);
    auto index = RecordIndex::Open(idx.path());
    std::vector<RecordNodeRow> rows;
    ASSERT_TRUE(index->Search("2000-01-01 00:00:00", "2100-01-01 00:00:00", 9, rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].startTime, RecordTime::Format(r.StartTime()));
    EXPECT_EQ(rows[0].endTime, RecordTime::Format(r.EndTime()));
    EXPECT_EQ(idx.Text("PRAGMA integrity_check;"), "ok");
}

// A camera that sends its parameter sets only in the SDP: the second node still decodes alone.
TEST(RecordWriter, SecondNodeDecodesAloneWithParameterSetsOnlyFromTheSession)
{
    TempDir dir;
    const std::string clip = dir / "clip.h264";
    // Eight seconds at 25 a second make 200 pictures, with a key frame at least every 25. The low
    // qp keeps the pictures large, so the small nodes fill within the clip.
    ASSERT_EQ(ChildProcess::Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                 "testsrc=size=640x360:rate=25", "-t", "8", "-c:v", "libx264", "-qp", "10", "-g", "25",
                                 "-bsf:v", "h264_mp4toannexb", "-f", "h264", clip}),
              0);
    std::ifstream in(clip, std::ios::binary);
    AnnexBReader reader(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));

    TestIndex idx(dir / "index.db", {dir / "c.bin"}, 3, RecordStore::kIndexSize + 65536);
    RecordWriter w;
    ASSERT_EQ(w.Start(idx.path().c_str(), 1), 0);
    std::vector<uint8_t> unit;
    uint32_t type = 0;
    bool setsGiven = false;
    for (uint32_t k = 0; reader.NextAccessUnit(unit, type); ++k) {
        // Take the parameter sets out of the stream, as such a camera sends it.
        std::vector<uint8_t> slices;
        std::vector<std::vector<uint8_t>> sets;
        size_t i = 0;
        // Splits the access unit at its start codes. At the top of each round i stands on a start
        // code, and next runs on to the following one or to the end of the unit, so the unit's own
        // bytes lie from i + 4 to next.
        while (i + 4 <= unit.size()) {
            size_t next = i + 4;
            while (next + 4 <= unit.size() && !(unit[next] == 0 && unit[next + 1] == 0 && unit[next + 2] == 0 && unit[next + 3] == 1))
                ++next;
            if (next + 4 > unit.size())
                next = unit.size();
            // Types 7 and 8 are the SPS and PPS. They lose their start code, since
            // SetParameterSets is given bare sets, while the other units keep theirs and are
            // written as they came.
            const uint8_t nalType = unit[i + 4] & 0x1F;
            if (nalType == 7 || nalType == 8)
                sets.emplace_back(unit.begin() + i + 4, unit.begin() + next);
            else
                slices.insert(slices.end(), unit.begin() + i, unit.begin() + next);
            i = next;
        }
        // The sets are handed over once, before the unit they came with is written. They are taken
        // out of later units too, so the second node can get them only from what the writer has
        // kept.
        if (!setsGiven && sets.size() == 2) {
            w.SetParameterSets(sets);
            setsGiven = true;
        }
        // A 1 is allowed here: once a node is full, pictures are turned away until the next key
        // frame.
        ASSERT_GE(w.WriteFrame(slices.data(), static_cast<uint32_t>(slices.size()), k * 40000, type, 640, 360), 0);
    }
    w.CloseNode();
    ASSERT_TRUE(setsGiven);
    ASSERT_EQ(idx.State(2), 3) << "the clip must spill into a second node";

    const RecordNodeRow row = Row(idx, 2);
    const auto frames = ReadNode(row.fileName, row.offset, row.length);
    ASSERT_FALSE(frames.empty());
    {
        std::ofstream out(dir / "node2.h264", std::ios::binary);
        for (const auto& f : frames)
            out.write(reinterpret_cast<const char*>(f.data.data()), static_cast<std::streamsize>(f.data.size()));
    }
    ASSERT_EQ(ChildProcess::Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "h264", "-i", dir / "node2.h264", "-f",
                                 "framemd5", dir / "node2.md5"},
                                "/dev/null", dir / "node2.log"),
              0);
    // With the level set to error, ffmpeg prints nothing when it has nothing to complain about, so
    // the log must be empty.
    EXPECT_EQ(ReadText(dir / "node2.log"), "");
    const std::string md5 = ReadText(dir / "node2.md5");
    size_t decoded = 0;
    // The framemd5 output has one line for each decoded picture, starting with the stream number
    // 0, while its header lines start with #. Stepping at by one after a match keeps find from
    // returning the same place again.
    for (size_t at = 0; (at = md5.find("\n0,", at)) != std::string::npos; ++at)
        ++decoded;
    // Each stored frame is one access unit and so one picture. A lower count would mean pictures
    // that depend on something outside this node.
    EXPECT_EQ(decoded, frames.size());
}
