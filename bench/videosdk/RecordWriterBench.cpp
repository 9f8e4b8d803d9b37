// Four recorders writing 1080p H.264 at 8 Mbit/s into containers on one disk.
//   record_writer_bench [--dir DIR] [--clip CLIP.h264] [--seconds N] [--flat-mib N]
// Real rate: N seconds at 25 fps per writer; frames lost and the longest WriteFrame stall.
// Flat out: N MiB per writer as fast as possible, against one plain sequential write() of the same bytes.

#include "AnnexBReader.h"
#include "BenchClip.h"
#include "store/RecordIndex.h"
#include "store/RecordStore.h"
#include "store/RecordWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Both the number of recorder threads and the number of .bin files MakeIndex asks for. Writer i
// records as device i + 1, so no two threads share a device id.
constexpr int kWriters = 4;

struct Unit {
    std::vector<uint8_t> data;
    uint32_t type;
};

std::vector<Unit> LoadClip(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. The whole clip sits in memory, so no clip reads fall into the timed writes.
    AnnexBReader reader(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    std::vector<Unit> units;
    Unit unit;
    while (reader.NextAccessUnit(unit.data, unit.type))
        units.push_back(unit);
    return units;
}

// Has the store tool make one index database and one .bin file per writer, then returns the
// database path for Record and RecordedFrames. A failed tool run ends the whole process, as
// neither measurement can go on without a store.
std::string MakeIndex(const std::string& dir, const std::string& name, int nodes, uint64_t dataBytes)
{
    const std::string db = dir + "/" + name + ".db";
    std::vector<std::string> args{VISTREL_MKSTORE, "create", db, "--nodes", std::to_string(nodes), "--node-length",
                                  std::to_string(RecordStore::kIndexSize + dataBytes)};
    for (int i = 0; i < kWriters; ++i)
        args.push_back(dir + "/" + name + "-" + std::to_string(i) + ".bin");
    if (benchclip::Run(args) != 0) {
        std::fprintf(stderr, "vistrel-mkstore create failed\n");
        std::exit(1);
    }
    return db;
}

// Counts the frames that can be read back through the index, independently of what WriteFrame
// returned. Call it after Record has closed the device's node. An index that does not open or a
// failed search gives 0, and a row whose store does not open adds nothing.
uint64_t RecordedFrames(const std::string& db, int devId)
{
    auto index = RecordIndex::Open(db);
    std::vector<RecordNodeRow> rows;
    // The range is a century wide so that the wall clock at recording time does not matter; only
    // devId narrows the result.
    if (!index || !index->Search("2000-01-01 00:00:00", "2100-01-01 00:00:00", devId, rows))
        return 0;
    uint64_t frames = 0;
    for (const auto& row : rows) {
        RecordStore store;
        if (store.OpenReadOnly(row.fileName.c_str(), row.length, row.offset) == 0)
            frames += store.FrameCount();
    }
    return frames;
}

// fed counts every WriteFrame call, while written and bytes grow only when the call returned 0. If
// the writer does not start, all fields stay zero.
struct WriterResult {
    uint64_t fed = 0, written = 0, bytes = 0, late = 0;
    double maxStallMs = 0;
};

// Feeds the clip in a loop to one RecordWriter. A limit of 0 is switched off: the real-rate run
// limits frames, the flat-out run limits accepted bytes. units must not be empty, because its size
// is the divisor that wraps the clip around.
WriterResult Record(const std::string& db, int devId, const std::vector<Unit>& units, uint64_t frames,
                    uint64_t byteLimit, bool realRate)
{
    WriterResult r;
    RecordWriter writer;
    if (writer.Start(db.c_str(), devId) != 0)
        return r;
    const auto period = std::chrono::microseconds(40000);
    auto next = Clock::now();
    for (uint64_t f = 0; (frames == 0 || f < frames) && (byteLimit == 0 || r.bytes < byteLimit); ++f) {
        const Unit& u = units[f % units.size()];
        if (realRate) {
            // Sleeps to an absolute schedule, so the time spent in WriteFrame does not add up as
            // drift. After a long stall the due times are already past and the following frames go
            // out without a pause until the schedule is caught up.
            std::this_thread::sleep_until(next);
            next += period;
        }
        const auto t0 = Clock::now();
        // Timestamps are in microseconds, 40000 per frame at 25 fps. The 32-bit value wraps after
        // 107374 frames, about 71 minutes of video.
        const int rc = writer.WriteFrame(u.data.data(), static_cast<uint32_t>(u.data.size()),
                                         static_cast<uint32_t>(f * 40000), u.type, 1920, 1080);
        const auto t1 = Clock::now();
        r.maxStallMs = std::max(r.maxStallMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
        // next has already moved on by one period, so a frame is late when its write returns more
        // than two periods after it was due: a frame due at 0 ms counts from 80 ms on.
        if (realRate && t1 > next + period)
            ++r.late;
        ++r.fed;
        if (rc == 0) {
            ++r.written;
            r.bytes += u.data.size();
        }
    }
    writer.CloseNode();
    return r;
}

// The baseline: one thread writes the same units to one file and returns decimal MB/s. It returns
// 0 if the file cannot be created, and O_EXCL makes an existing file such a case.
double PlainWrite(const std::string& path, const std::vector<Unit>& units, uint64_t bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return 0;
    const auto t0 = Clock::now();
    uint64_t done = 0;
    // Whole units are written, so the total may pass bytes by part of a unit. A short or failed
    // write ends the loop, and the rate then covers what was written before it.
    for (uint64_t f = 0; done < bytes; ++f) {
        const Unit& u = units[f % units.size()];
        if (::write(fd, u.data.data(), u.data.size()) != static_cast<ssize_t>(u.data.size()))
            break;
        done += u.data.size();
    }
    // Inside the timed span, so the rate includes getting the data to the disk and not just into
    // the page cache.
    fdatasync(fd);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ::close(fd);
    return done / seconds / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir, clip;
    int seconds = 20;
    uint64_t flatMiB = 512;
    // Options are read as pairs. An unknown name is skipped together with its value, and a last
    // option without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--clip")
            clip = argv[i + 1];
        else if (a == "--seconds")
            seconds = std::atoi(argv[i + 1]);
        else if (a == "--flat-mib")
            flatMiB = std::strtoull(argv[i + 1], nullptr, 10);
    }
    bool ownDir = false;
    if (dir.empty()) {
        std::string pattern = "/tmp/record-bench-XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern holds the real directory name
        // afterwards.
        if (!mkdtemp(pattern.data()))
            return 1;
        dir = pattern;
        // Only a directory made here is removed at the end; one given with --dir keeps its files.
        ownDir = true;
    }
    if (clip.empty()) {
        clip = dir + "/clip.h264";
        // Constant 8 Mbit/s with filler, so the units have the sizes such a camera sends.
        if (!benchclip::MakeClip(clip, "1920x1080", 25, 10,
                                 {"-preset", "veryfast", "-b:v", "8M", "-minrate", "8M", "-maxrate", "8M", "-bufsize",
                                  "4M", "-x264-params", "nal-hrd=cbr", "-g", "50", "-bsf:v", "h264_mp4toannexb"})) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
    }
    const std::vector<Unit> units = LoadClip(clip);
    if (units.empty())
        return 1;
    uint64_t clipBytes = 0;
    for (const auto& u : units)
        clipBytes += u.data.size();
    // Average rate if each unit lasts 1/25 s: 250 units with 10,000,000 bytes give 8.00 Mbit/s.
    std::printf("clip: %zu units, %.2f Mbit/s at 25 fps\n", units.size(), clipBytes * 8.0 * 25 / units.size() / 1e6);

    // Real rate.
    {
        const std::string db = MakeIndex(dir, "real", 1, 256ull << 20);
        std::vector<WriterResult> results(kWriters);
        std::vector<std::thread> threads;
        for (int i = 0; i < kWriters; ++i)
            threads.emplace_back([&, i] {
                // Each thread writes only its own element of a vector that is already at full
                // size, so no lock is needed; the results are read after the joins.
                results[i] = Record(db, i + 1, units, static_cast<uint64_t>(seconds) * 25, 0, true);
            });
        for (auto& t : threads)
            t.join();
        uint64_t fed = 0, recorded = 0, late = 0;
        double stall = 0;
        for (int i = 0; i < kWriters; ++i) {
            fed += results[i].fed;
            recorded += RecordedFrames(db, i + 1);
            late += results[i].late;
            stall = std::max(stall, results[i].maxStallMs);
        }
        // Lost is fed minus the frames found in the store, so it covers refused frames as well as
        // accepted ones that cannot be read back.
        std::printf("real rate, %d writers x %d s: fed %llu, recorded %llu, lost %llu, late %llu, longest stall %.1f ms\n",
                    kWriters, seconds, static_cast<unsigned long long>(fed), static_cast<unsigned long long>(recorded),
                    static_cast<unsigned long long>(fed - recorded), static_cast<unsigned long long>(late), stall);
    }

    // Flat out.
    {
        const uint64_t perWriter = flatMiB << 20;
        // Each node gets 64 MiB more than one writer's payload: 512 MiB per writer makes 576 MiB
        // of data room.
        const std::string db = MakeIndex(dir, "flat", 2, perWriter + (64ull << 20));
        std::vector<WriterResult> results(kWriters);
        std::vector<std::thread> threads;
        // Taken after the store is made but before the threads start, so opening the writers and
        // closing their nodes count in the recorder's time.
        const auto t0 = Clock::now();
        for (int i = 0; i < kWriters; ++i)
            threads.emplace_back([&, i] { results[i] = Record(db, i + 1, units, 0, perWriter, false); });
        for (auto& t : threads)
            t.join();
        const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        uint64_t bytes = 0;
        double stall = 0;
        for (const auto& r : results) {
            bytes += r.bytes;
            stall = std::max(stall, r.maxStallMs);
        }
        const double recorderRate = bytes / elapsed / 1e6;
        // Runs once the recorders have finished, so the two do not compete for the disk, and
        // writes the sum of all writers' accepted bytes.
        const double plainRate = PlainWrite(dir + "/plain.bin", units, bytes);
        std::printf("flat out, %d writers: %.1f MB/s (%.0f MB in %.2f s, longest stall %.1f ms); plain write(): %.1f MB/s; "
                    "ratio %.2f\n",
                    kWriters, recorderRate, bytes / 1e6, elapsed, stall, plainRate,
                    plainRate > 0 ? recorderRate / plainRate : 0.0);
    }
    if (ownDir) {
        // The error_code overload keeps a failed cleanup from throwing after the figures are
        // printed.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    return 0;
}
