// Export of a recorded 1080p span to MP4 against `ffmpeg -c copy` of the same units (an Annex B file)
// into MP4, in the same run.
//   bench_vistrel_export [benchmark flags]
// VISTREL_EXPORT_BENCH_SECONDS: recorded length (600 by default, whole minutes are made from one minute).
// TMPDIR: where the store, the clip and the outputs go (about 32 MB per recorded minute, three times).

#include "../common/BenchSmoke.h"
#include "BenchClip.h"
#include "vistrel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The recorded store both benchmarks share, with the joined Annex B clip it was filled from. ok
// turns true only after every step has succeeded; the benchmarks check it and skip otherwise.
struct Store {
    std::string dir, clip, db;
    int seconds = 600;
    bool ok = false;

    Store()
    {
        const char* s = std::getenv("VISTREL_EXPORT_BENCH_SECONDS");
        // The environment variable takes precedence over the smoke run's 10 s. Text that is not a
        // number reads as 0 and is raised to 1.
        seconds = s ? std::max(1, std::atoi(s)) : SmokeOr(600, 10);
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexport-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        dir = pattern;
        const int piece = std::min(seconds, 60);
        const std::string one = dir + "/one.h264";
        if (!benchclip::MakeClip(one, "1920x1080", 25, piece,
                                 {"-preset", "ultrafast", "-b:v", "4M", "-g", "50", "-bf", "0"}))
            return;
        // Each copy starts with its parameter sets and a key frame: the joined file is one valid stream.
        clip = dir + "/clip.h264";
        {
            std::ifstream in(one, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::ofstream out(clip, std::ios::binary);
            // The number of pieces is rounded up: 600 s takes ten copies of a 60 s piece, 10 s
            // takes one copy of a 10 s piece.
            for (int t = 0; t < (seconds + piece - 1) / piece; ++t)
                out << bytes;
        }
        // The block above has closed the output stream by now; before that, buffered bytes could
        // be missing from the size.
        const uint64_t clipBytes = std::filesystem::file_size(clip);
        db = dir + "/index.db";
        // The division rounds down to a multiple of 65536, but the 64 MiB added first keep the
        // room above the clip's size. A clip of 100,000 bytes gets 1025 x 65536 = 67,174,400 bytes
        // plus the fixed part.
        const uint64_t nodeLength = 1769472ull + (clipBytes + (64ull << 20)) / 65536 * 65536;
        ok = benchclip::Run({VISTREL_MKSTORE, "create", db, "--nodes", "1", "--node-length", std::to_string(nodeLength),
                  dir + "/store.bin"}) == 0 &&
             benchclip::Run({VISTREL_MKSTORE, "add-clip", db, clip, "--dev", "1", "--size", "1920x1080", "--fps", "25",
                  "--start", "2026-01-01 00:00:00"}) == 0;
        std::filesystem::remove(one);
    }
    ~Store()
    {
        // dir is still empty when mkdtemp failed, and then there is nothing to remove.
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
};

// Built on the first call, which the benchmarks make before their timed loops, so encoding and
// filling the store are not measured. It lives until the process exits, so main can still read
// seconds.
Store& TheStore()
{
    static Store store;
    return store;
}

// Turns export messages into the int behind user: -1 when wParam is -1, 1 when lParam reaches 100.
// Other messages leave it at 0, which keeps the waiting loop going.
intptr_t Proc(HWND, unsigned int msg, uintptr_t wParam, intptr_t lParam, void* user)
{
    if (msg == VISTREL_MSG_EXPORT && (static_cast<intptr_t>(wParam) == -1 || lParam == 100))
        *static_cast<int*>(user) = static_cast<intptr_t>(wParam) == -1 ? -1 : 1;
    return 0;
}

// Mean seconds per iteration, left here by the two benchmarks for the ratio main prints; 0 means
// no time was recorded.
double exportSeconds = 0, copySeconds = 0;

void BM_VistrelExport(benchmark::State& state)
{
    Store& store = TheStore();
    if (!store.ok) {
        state.SkipWithError("store not made");
        return;
    }
    int result = 0;
    const HWND window = VistrelHost_CreateWindow(0, 16, 16, &Proc, &result);
    const std::string out = store.dir + "/export.mp4";
    double total = 0;
    for (auto _ : state) {
        // The previous iteration left 1 here, which would end the wait below at once.
        result = 0;
        const auto begin = Clock::now();
        // The range starts an hour before the clip's start time and ends two hours after it, so up
        // to two hours of recording lie wholly inside.
        if (SDK_ExportRecord(1, "2025-12-31 23:00:00", "2026-01-01 02:00:00", out.c_str(), store.db.c_str(),
                             window) != 1) {
            state.SkipWithError("export not started");
            break;
        }
        pollfd p{VistrelHost_MessageFd(), POLLIN, 0};
        // The 60 s limit applies to each wait for a message, not to the whole export. A timeout
        // leaves result at 0, which is reported as a failed export.
        while (result == 0 && ::poll(&p, 1, 60000) > 0)
            VistrelHost_PumpMessages();
        total += std::chrono::duration<double>(Clock::now() - begin).count();
        if (result != 1) {
            state.SkipWithError("export failed");
            break;
        }
    }
    exportSeconds = total / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(store.clip)) / 1e6;
    VistrelHost_DestroyWindow(window);
}

void BM_FfmpegCopy(benchmark::State& state)
{
    Store& store = TheStore();
    if (!store.ok) {
        state.SkipWithError("store not made");
        return;
    }
    const std::string out = store.dir + "/copy.mp4";
    double total = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        // A raw H.264 file has no container timestamps, so the frame rate is given for the input.
        // The time includes starting the ffmpeg process, and -y lets each iteration overwrite the
        // last copy.
        if (benchclip::Run({"ffmpeg", "-v", "error", "-y", "-framerate", "25", "-f", "h264", "-i", store.clip, "-c", "copy",
                 out}) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        total += std::chrono::duration<double>(Clock::now() - begin).count();
    }
    copySeconds = total / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// Wall time is what counts: the benchmark thread mostly waits in poll here, or for a child process
// in the copy, so its own CPU time would miss the work.
BENCHMARK(BM_VistrelExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(SmokeOr(3, 1));
BENCHMARK(BM_FfmpegCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(SmokeOr(3, 1));

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter can leave one of the two unrun; the check then avoids a division by zero
    // and does not build the store just for this line.
    if (exportSeconds > 0 && copySeconds > 0)
        std::printf("recorded %d s of 1080p: export %.3f s, ffmpeg -c copy %.3f s, ratio %.2f\n",
                    TheStore().seconds, exportSeconds, copySeconds, exportSeconds / copySeconds);
    return 0;
}
