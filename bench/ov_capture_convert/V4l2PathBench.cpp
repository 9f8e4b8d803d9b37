// The whole V4L2 path over the scripted camera (tools/fake-v4l2): per-frame CPU from DQBUF
// through the conversion to BGR to the frame callback, for 1920x1080 at 30 fps, divided by
// TurboJPEG or libswscale converting the same bytes alone on one thread. The path's CPU is that
// of every thread of the process but the bench's own and the scripted camera's (named
// fake-v4l2-*): the preview thread and the workers the YUYV conversion spreads its rows over.
// The iteration time is the preview thread's own CPU per frame.
// Run with the camera preloaded, e.g.
//   FAKE_V4L2_LIB=build-bench/bin/libfake_v4l2.so tools/fake-v4l2/run-with-fake-camera \
//       build-bench/bin/ov_capture_convert --benchmark_filter=V4l2Path
#include "../common/BenchSmoke.h"
#include "FakeScene.h"
#include "ov.h"

#include <benchmark/benchmark.h>
#include <linux/videodev2.h>
#include <turbojpeg.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// CPU seconds of every thread of this process but the caller and the scripted camera's.
double pathCpuSeconds()
{
    const std::string self = std::to_string(gettid());
    unsigned long long ns = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self)
            continue;
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind("fake-v4l2", 0) == 0)
            continue;
        unsigned long long onCpu = 0;
        std::ifstream(task.path() / "schedstat") >> onCpu; // nanoseconds on a core
        ns += onCpu;
    }
    return double(ns) * 1e-9;
}

// CPU the preview thread spends between two frame callbacks: waiting costs none.
struct PathCost {
    std::mutex mutex;
    std::condition_variable cv;
    double last = 0;
    std::vector<double> perFrame;

    static PathCost &instance()
    {
        static PathCost c;
        return c;
    }
    static void onFrame(CamDevice, CamImage, int)
    {
        const double now = threadCpuSeconds();
        auto &c = instance();
        std::lock_guard lock(c.mutex);
        if (c.last > 0)
            c.perFrame.push_back(now - c.last);
        c.last = now;
        c.cv.notify_all();
    }
};

// CPU of the reference converting the camera's own frames, per frame.
double referenceCost(int type, int w, int h, int frames)
{
    const auto bytes = fakev4l2::FakeScene::frames(type == 1 ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG, w, h);
    std::vector<uint8_t> bgr(size_t(w) * 3 * h);
    tjhandle tj = tjInitDecompress();
    SwsContext *sws = sws_getContext(w, h, AV_PIX_FMT_YUYV422, w, h, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
    const double t0 = threadCpuSeconds();
    for (int i = 0; i < frames; ++i) {
        const auto &f = (*bytes)[size_t(i) % bytes->size()];
        if (type == 1) {
            const uint8_t *src[4] = {f.data()};
            const int srcStride[4] = {w * 2};
            uint8_t *dst[4] = {bgr.data()};
            const int dstStride[4] = {w * 3};
            sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
        } else {
            tjDecompress2(tj, f.data(), f.size(), bgr.data(), w, w * 3, h, TJPF_BGR, 0);
        }
        benchmark::DoNotOptimize(bgr.data());
    }
    const double cost = (threadCpuSeconds() - t0) / frames;
    sws_freeContext(sws);
    tjDestroy(tj);
    return cost;
}

// range(0): 1 YUYV, 2 MJPG; range(1): the camera's size index of 1920x1080.
void BM_V4l2Path_1080p30(benchmark::State &state)
{
    if (!std::getenv("FAKE_V4L2_DIR")) {
        state.SkipWithError("needs the scripted camera preloaded: see tools/fake-v4l2/run-with-fake-camera");
        return;
    }
    const int type = int(state.range(0)), index = int(state.range(1));
    if (ovInitDevs(nullptr, nullptr) != 0) {
        state.SkipWithError("ovInitDevs failed");
        return;
    }
    const CamDevice dev = ovCreateDevice(1, 0);
    auto &cost = PathCost::instance();
    {
        std::lock_guard lock(cost.mutex);
        cost.last = 0;
        cost.perFrame.clear();
    }
    if (!dev || ovGetResolutionWidthEx(dev, type, index) != 1920 ||
        ovStartPreview(dev, PathCost::onFrame, nullptr, nullptr, nullptr, index, type, 0, 0, 0, 0) != 0) {
        state.SkipWithError("no 1920x1080 preview on the scripted camera");
        ovDeinitDevs();
        return;
    }
    size_t seen = 0, startFrames = 0;
    double startCpu = 0;
    for (auto _ : state) {
        std::unique_lock lock(cost.mutex);
        cost.cv.wait_for(lock, std::chrono::seconds(2), [&] { return cost.perFrame.size() > seen; });
        if (cost.perFrame.size() <= seen) {
            state.SkipWithError("the camera stopped delivering");
            break;
        }
        if (seen == 0) { // from the first frames on: the start-up left out
            startCpu = pathCpuSeconds();
            startFrames = cost.perFrame.size();
        }
        state.SetIterationTime(cost.perFrame[seen++]);
    }
    double allThreads = 0;
    {
        std::lock_guard lock(cost.mutex);
        if (cost.perFrame.size() > startFrames)
            allThreads = (pathCpuSeconds() - startCpu) / double(cost.perFrame.size() - startFrames);
    }
    ovStopPreview(dev);
    ovReleaseDevice(dev);
    ovDeinitDevs();
    double path = 0;
    for (double c : cost.perFrame)
        path += c;
    path /= double(std::max<size_t>(1, cost.perFrame.size()));
    const double ref = referenceCost(type, 1920, 1080, int(state.iterations())); // as many frames as the path
    state.counters["preview_thread_ms"] = path * 1e3;
    state.counters["path_ms"] = allThreads * 1e3;
    state.counters["reference_ms"] = ref * 1e3;
    state.counters["ratio"] = ref > 0 ? allThreads / ref : 0;
}

} // namespace

BENCHMARK(BM_V4l2Path_1080p30)
    ->ArgNames({"type", "index"})
    ->Args({2, 2})
    ->Args({1, 0})
    ->Iterations(SmokeOr(150, 10))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
