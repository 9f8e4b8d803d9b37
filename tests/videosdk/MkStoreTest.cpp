/*
 * Checks the index tool by its effects: the tests work in temporary directories, then look at the
 * index through SQL, at the containers through RecordStore and at the files themselves. They cover
 * new containers, the refusal to overwrite, adding an encoded clip and recovering nodes that were
 * left taken. Where a test has one container, the row with Id n describes node n - 1, which starts
 * at (n - 1) * stride.
 */
#include "ChildProcess.h"
#include "NodeFile.h"
#include "TempDir.h"
#include "TestIndex.h"
#include "store/RecordStore.h"
#include "store/RecordTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(MkStore, CreatesAllocatedContainersWithAlignedFreeNodes)
{
    TempDir dir;
    const uint64_t length = RecordStore::kIndexSize + 100000;
    // The node length rounded up to a multiple of 65536, the distance between node starts. A
    // length of 100000 would give 131072.
    const uint64_t stride = (length + 65535) / 65536 * 65536;
    TestIndex idx(dir / "index.db", {dir / "a.bin", dir / "b.bin"}, 3, length);

    for (const char* name : {"a.bin", "b.bin"}) {
        struct stat st {};
        ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(static_cast<uint64_t>(st.st_size), 3 * stride);
        // st_blocks counts units of 512 bytes. A sparse file would pass the size check above but
        // fail this one.
        EXPECT_GE(static_cast<uint64_t>(st.st_blocks) * 512, 3 * stride) << "blocks must be allocated";
    }
    // Two containers with three nodes each give six rows, all free.
    EXPECT_EQ(idx.Text("select count(*) from FileNodeIndexTbl where state = 0 and startTime = '' and endTime = '' "
                       "and length = " + std::to_string(length) + " and offset % 65536 = 0;"),
              "6");
    // Offsets begin again at 0 in the second container.
    EXPECT_EQ(idx.Text("select group_concat(offset) from FileNodeIndexTbl where fileId = 2;"),
              "0," + std::to_string(stride) + "," + std::to_string(2 * stride));
    // The index holds the resolved path, and the temporary directory may itself be reached through
    // a link.
    EXPECT_EQ(idx.Text("select filename from FileTbl where Id = 1;"), fs::canonical(dir.path()).string() + "/a.bin");
    // The table itself must refuse this row, which has Id 0 and repeats offset 0 of file 1.
    EXPECT_FALSE(idx.Exec("insert into FileNodeIndexTbl (Id, fileId, offset, length) values (0, 1, 0, 1);"));
}

// Existing files are never overwritten, and a refused run leaves nothing behind.
TEST(MkStore, NeverOverwritesExistingFiles)
{
    const std::string length = std::to_string(RecordStore::kIndexSize + 65536);
    // One case for each kind of file that the run would create.
    const struct {
        const char* name;
        const char* existing;
    } cases[] = {{"existing index", "index.db"}, {"existing container", "c.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::ofstream(dir / c.existing) << "keep me";
        EXPECT_EQ(ChildProcess::Run({TestIndex::Tool(), "create", dir / "index.db", "--nodes", "1", "--node-length",
                                     length, dir / "c.bin"}),
                  1);
        EXPECT_EQ(FileText(dir / c.existing), "keep me");
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
            ++entries;
        // Only the file put there beforehand remains: no c.bin in the first case, no index.db in
        // the second.
        EXPECT_EQ(entries, 1u);
    }
}

// Two seconds at 25 fps make 50 frames, and the expected count, rate and end time follow from
// that.
TEST(MkStore, AddClipWritesAnEncodedClipIntoAClosedNode)
{
    TempDir dir;
    const std::string clip = dir / "clip.h264";
    ASSERT_EQ(ChildProcess::Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                 "testsrc=size=640x360:rate=25", "-t", "2", "-c:v", "libx264", "-g", "25", "-bsf:v",
                                 "h264_mp4toannexb", "-f", "h264", clip}),
              0);
    TestIndex idx(dir / "index.db", {dir / "c.bin"}, 2, RecordStore::kIndexSize + 4 * 1024 * 1024);
    ASSERT_EQ(ChildProcess::Run({TestIndex::Tool(), "add-clip", idx.path(), clip, "--dev", "4", "--size", "640x360",
                                 "--start", "2026-07-01 08:00:00"},
                                dir / "out.txt"),
              0);
    EXPECT_EQ(FileText(dir / "out.txt"), "1\n");
    // The last of the 50 frames begins 49 * 40 = 1960 ms after the start, which in whole seconds
    // is 08:00:01.
    EXPECT_EQ(idx.Text("select state || ' ' || devId || ' ' || startTime || ' ' || endTime from FileNodeIndexTbl where Id = 1;"),
              "3 4 2026-07-01 08:00:00 2026-07-01 08:00:01");

    RecordStore r;
    ASSERT_EQ(r.OpenReadOnly((dir / "c.bin").c_str(), RecordStore::kIndexSize + 4 * 1024 * 1024, 0), 0);
    EXPECT_EQ(r.FrameCount(), 50u);
    EXPECT_FLOAT_EQ(r.FrameRate(), 25.0f);
    const NodeFile node{dir / "c.bin", 0, RecordStore::kIndexSize + 4 * 1024 * 1024};
    RecordNodeHeader header{};
    // Used only to read: the callback copies the header out, and the same bytes are written back.
    node.PatchHeader([&](RecordNodeHeader& h) { header = h; });
    EXPECT_EQ(header.width, 640);
    EXPECT_EQ(header.height, 360);
    const uint8_t* data = nullptr;
    uint32_t size = 0, type = 0, ts = 0, delay = 0;
    ASSERT_EQ(r.ReadFrame(&data, &size, &type, &ts, &delay), 0);
    EXPECT_EQ(type, 5u);
    ASSERT_GT(size, 5u);
    // A start code and 0x67, a sequence parameter set, so decoding can begin with the node's first
    // frame.
    EXPECT_EQ(std::vector<uint8_t>(data, data + 5), (std::vector<uint8_t>{0, 0, 0, 1, 0x67}));
}

// recover: a written node is closed with its header's times, an empty one is free again, a damaged
// one is closed with the frames its damage leaves, and one with nothing readable is left for the operator.
TEST(MkStore, RecoverClosesWhatNodesHoldAndLeavesTheUnreadable)
{
    TempDir dir;
    const uint64_t length = RecordStore::kIndexSize + 1024 * 1024;
    TestIndex idx(dir / "index.db", {dir / "c.bin"}, 4, length);
    const uint64_t stride = (length + 65535) / 65536 * 65536;
    // Node 1 is skipped and so is the empty one; the others get one frame each.
    for (uint64_t node : {0, 2, 3}) {
        RecordStore w;
        ASSERT_EQ(w.OpenNode((dir / "c.bin").c_str(), length, node * stride), 0);
        const std::vector<uint8_t> unit = {0, 0, 0, 1, 0x65, 1, 2, 3};
        ASSERT_EQ(w.WriteFrame(unit.data(), 8, 0, 5, 640, 360), 0);
    }
    // Node 2 now claims 200000 frames while it holds one. Node 3 loses the size of its only entry,
    // which leaves nothing to read.
    NodeFile{dir / "c.bin", 2 * stride, length}.PatchHeader([](RecordNodeHeader& h) { h.frameCount = 200000; });
    NodeFile{dir / "c.bin", 3 * stride, length}.PatchEntry(0, [](FrameIndexEntry& e) { e.size = 0; });
    // Taken now, as the frames were written.
    ASSERT_TRUE(idx.Exec("update FileNodeIndexTbl set state = 1, startTime = datetime('now'), devId = 2;"));

    EXPECT_EQ(ChildProcess::Run({TestIndex::Tool(), "recover", idx.path()}), 1);  // one node left
    // Whole node 0 and damaged node 2 must end alike: closed, with the one frame that was written
    // and the times the store reads from it.
    for (uint64_t node : {0, 2}) {
        RecordStore r;
        ASSERT_EQ(r.OpenReadOnly((dir / "c.bin").c_str(), length, node * stride), 0);
        EXPECT_EQ(r.FrameCount(), 1u);
        EXPECT_EQ(idx.Text("select state || ' ' || startTime || ' ' || endTime from FileNodeIndexTbl where Id = " +
                           std::to_string(node + 1) + ";"),
                  "3 " + RecordTime::Format(r.StartTime()) + " " + RecordTime::Format(r.EndTime()));
    }
    EXPECT_EQ(idx.Text("select state || '|' || startTime || '|' || endTime from FileNodeIndexTbl where Id = 2;"), "0||");
    // Node 3 stays taken; it is the node behind the exit code 1 above.
    EXPECT_EQ(idx.State(4), 1);
}
