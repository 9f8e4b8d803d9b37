// Seek latency of a playback: from SDK_SetPlayBackPos to the picture at the target presented, in a store
// of 1000 nodes (one sparse container, a 3 s clip per node) against the same seeks in a one-node store,
// in the same run. Median and 95th percentile of each, and their ratio.
//   bench_vistrel_seek [benchmark flags]
// VISTREL_SEEK_BENCH_NODES: nodes of the large store (1000 by default).
// TMPDIR: where the stores go (their containers are sparse: a few MB really written).

#include "../common/BenchSmoke.h"
#include "BenchClip.h"
#include "store/RecordStore.h"
#include "store/RecordTime.h"
#include "vistrel.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <poll.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDev = 1;
constexpr int kClipSeconds = 3;  // a node's last, partial second cannot be sought: 0 s and 1 s can
const int64_t kBase = 1767225600;  // 2026-01-01 00:00:00 UTC: node k starts kClipSeconds * k later

struct Dir {
    std::string path;
    Dir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vseek-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Dir()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
};

Dir& TheDir()
{
    static Dir dir;
    return dir;
}

const std::string& TheClip()
{
    static const std::string clip = [] {
        const std::string path = TheDir().path + "/clip.h264";
        return benchclip::MakeClip(path, "640x360", 25, kClipSeconds, {"-preset", "ultrafast", "-g", "25", "-bf", "0"})
                   ? path
                   : std::string();
    }();
    return clip;
}

// An index of `nodes` free nodes in one sparse container, each then filled with the clip by
// vistrel-mkstore add-clip. The database path, or "" on failure.
std::string MakeStore(int nodes)
{
    const std::string& clip = TheClip();
    if (clip.empty())
        return {};
    const std::string name = TheDir().path + "/store" + std::to_string(nodes);
    const std::string db = name + ".db", container = name + ".bin";
    if (benchclip::Run({VISTREL_MKSTORE, "create", db}, true) != 0)
        return {};
    const uint64_t length = RecordStore::kIndexSize + std::filesystem::file_size(clip) + (64u << 10);
    const uint64_t stride =
        (length + RecordStore::kAllocationGranularity - 1) / RecordStore::kAllocationGranularity *
        RecordStore::kAllocationGranularity;
    {
        const int fd = ::open(container.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return {};
        const bool sized = ::ftruncate(fd, static_cast<off_t>(stride * nodes)) == 0;  // a hole, not allocated
        ::close(fd);
        if (!sized)
            return {};
    }
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(handle);
        return {};
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> conn(handle, &sqlite3_close_v2);
    sqlite3_stmt* file = nullptr;
    sqlite3_stmt* node = nullptr;
    bool ok = sqlite3_exec(conn.get(), "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(conn.get(), "insert into FileTbl (filename) values (?1);", -1, &file, nullptr) ==
                  SQLITE_OK &&
              sqlite3_prepare_v2(conn.get(),
                                 "insert into FileNodeIndexTbl (fileId, \"offset\", length) values (?1, ?2, ?3);", -1,
                                 &node, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(file, 1, container.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(file) == SQLITE_DONE;
        const int64_t fileId = sqlite3_last_insert_rowid(conn.get());
        for (int k = 0; ok && k < nodes; ++k) {
            sqlite3_bind_int64(node, 1, fileId);
            sqlite3_bind_int64(node, 2, static_cast<int64_t>(stride * k));
            sqlite3_bind_int64(node, 3, static_cast<int64_t>(length));
            ok = sqlite3_step(node) == SQLITE_DONE;
            sqlite3_reset(node);
        }
    }
    sqlite3_finalize(file);
    sqlite3_finalize(node);
    if (!ok || sqlite3_exec(conn.get(), "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    conn.reset();
    for (int k = 0; k < nodes; ++k) {
        const std::string start = RecordTime::Format(RecordTime::FromTime64(kBase + int64_t{kClipSeconds} * k));
        if (benchclip::Run({VISTREL_MKSTORE, "add-clip", db, clip, "--dev", std::to_string(kDev), "--size", "640x360",
                            "--fps", "25", "--start", start},
                           true) != 0)
            return {};
    }
    return db;
}

const std::string& Store(int nodes)
{
    static std::map<int, std::string> stores;
    auto it = stores.find(nodes);
    if (it == stores.end()) {
        const auto begin = Clock::now();
        it = stores.emplace(nodes, MakeStore(nodes)).first;
        std::fprintf(stderr, "store of %d node(s) made in %.1f s\n", nodes,
                     std::chrono::duration<double>(Clock::now() - begin).count());
    }
    return it->second;
}

// The bench thread's window: the playback's messages arrive when it pumps; the picture tap runs on
// the playback thread and notes when the picture was presented.
struct Window {
    std::atomic<int64_t> shownNs{0};
    std::atomic<int> shown{0};
    std::string position;
    HWND hwnd = 0;

    Window()
    {
        hwnd = VistrelHost_CreateWindow(0, 320, 180, &Window::Proc, this);
        VistrelHost_SetFrameTap(hwnd, &Window::Tap, this);
    }
    ~Window()
    {
        VistrelHost_SetFrameTap(hwnd, nullptr, nullptr);
        VistrelHost_DestroyWindow(hwnd);
    }
    static intptr_t Proc(HWND, unsigned int msg, uintptr_t, intptr_t lParam, void* user)
    {
        if (msg == VISTREL_MSG_PLAYBACK_TIME)
            static_cast<Window*>(user)->position = reinterpret_cast<const char*>(lParam);
        return 0;
    }
    static void Tap(HWND, const unsigned char*, int, int, int, void* user)
    {
        auto* self = static_cast<Window*>(user);
        self->shownNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        ++self->shown;
    }
    // Pumps until a picture after `before` was shown and the position text is `expected`; at most 5 s.
    bool WaitFor(int before, const std::string& expected)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (shown <= before || position != expected) {
            if (Clock::now() > deadline)
                return false;
            pollfd p{VistrelHost_MessageFd(), POLLIN, 0};
            if (::poll(&p, 1, 1) > 0)
                VistrelHost_PumpMessages();
        }
        return true;
    }
};

std::map<int, std::vector<double>> latencies;  // ms, per store

void BM_Seek(benchmark::State& state)
{
    const int nodes = static_cast<int>(state.range(0));
    const std::string& db = Store(nodes);
    if (db.empty()) {
        state.SkipWithError("store not made");
        return;
    }
    Window window;
    const int handle = SDK_PlayBack(kDev, "2025-12-31 00:00:00", "2026-12-31 00:00:00", window.hwnd, db.c_str());
    if (handle < 0) {
        state.SkipWithError("playback not started");
        return;
    }
    // Targets alternate between the key frames at 0 s and 1 s of a node: each lands in another second
    // than the one before, so each is reported.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, nodes - 1);
    auto target = [&](int i) {
        return RecordTime::Format(RecordTime::FromTime64(kBase + int64_t{kClipSeconds} * pick(random) + i % 2));
    };
    {
        const std::string first = target(1);
        const int before = window.shown;
        SDK_SetPlayBackPos(handle, first.c_str());
        if (!window.WaitFor(before, first)) {  // first picture: size message, presenter built
            state.SkipWithError("warm-up seek not shown");
            SDK_StopPlayBack(handle);
            return;
        }
    }
    std::vector<double>& samples = latencies[nodes];
    samples.clear();
    int i = 0;
    for (auto _ : state) {
        const std::string text = target(i++);
        const int before = window.shown;
        const auto begin = Clock::now();
        SDK_SetPlayBackPos(handle, text.c_str());
        if (!window.WaitFor(before, text)) {
            state.SkipWithError(("seek to " + text + " not shown").c_str());
            break;
        }
        const double seconds = (window.shownNs - std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                     begin.time_since_epoch()).count()) / 1e9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1e3);
    }
    SDK_StopPlayBack(handle);
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

int LargeNodes()
{
    const char* s = std::getenv("VISTREL_SEEK_BENCH_NODES");
    return s ? std::max(2, std::atoi(s)) : 1000;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SDK_VIDEO_Init();
    const int large = LargeNodes();
    benchmark::RegisterBenchmark("BM_Seek", BM_Seek)
        ->Arg(large)
        ->Arg(1)
        ->UseManualTime()
        ->Iterations(SmokeOr(300, 5))
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDK_VIDEO_Cleanup();
    const auto& many = latencies[large];
    const auto& one = latencies[1];
    if (!many.empty() && !one.empty()) {
        const double m1 = Percentile(many, 0.5), p1 = Percentile(many, 0.95);
        const double m0 = Percentile(one, 0.5), p0 = Percentile(one, 0.95);
        std::printf("seek to the picture, %d nodes: median %.2f ms, p95 %.2f ms; 1 node: median %.2f ms, p95 %.2f ms; "
                    "ratio median %.2f, p95 %.2f\n",
                    large, m1, p1, m0, p0, m1 / m0, p1 / p0);
    }
    return 0;
}
