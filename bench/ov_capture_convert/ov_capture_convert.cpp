// YUYV -> BGR and MJPEG -> BGR of demo-scene frames, with libswscale and
// TurboJPEG as the references; and the demo camera's cost per frame.
// Like with like: YuyvToBgr_ov_oneThread against YuyvToBgr_swscale (one thread each), and
// YuyvToBgr_ov (OpenCV's threads) against YuyvToBgr_swscale_threads (as many slice threads);
// the counter "threads" says how many each used. The MJPEG decoders run on one thread each.
#include "DemoCamera.h"
#include "DemoScene.h"
#include "DemoEncoder.h"
#include "DemoStream.h"
#include "MjpegDecoder.h"
#include "YuyvConverter.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <turbojpeg.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <map>
#include <vector>

namespace {

struct Frames {
    int width, height;
    std::vector<uint8_t> yuyv;
    std::vector<uint8_t> mjpeg;     // as the demo camera sends it: no Huffman tables
    std::vector<uint8_t> mjpegFull; // the same with the tables, for TurboJPEG alone
};

const Frames &frames(int w, int h)
{
    static std::map<int, Frames> cache;
    auto it = cache.find(w);
    if (it != cache.end())
        return it->second;
    Frames f{w, h, {}, {}, {}};
    cv::Mat scene = ov::DemoScene::render(w, h, {});
    f.yuyv.resize(size_t(w) * 2 * h);
    ov::YuyvConverter::fromBgr(scene.data, int(scene.step), w, h, f.yuyv.data(), w * 2);
    ov::DemoEncoder encoder(2, w, h);
    encoder.produce({}, 1, 12 * 3600, f.mjpeg);
    f.mjpegFull = ov::MjpegDecoder::withTables(f.mjpeg.data(), f.mjpeg.size());
    return cache.emplace(w, std::move(f)).first->second;
}

void sizeArgs(benchmark::internal::Benchmark *b)
{
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_YuyvToBgr_ov(benchmark::State &state)
{
    state.counters["threads"] = cv::getNumThreads();
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    std::vector<uint8_t> bgr(size_t(f.width) * 3 * f.height);
    for (auto _ : state) {
        ov::YuyvConverter::toBgr(f.yuyv.data(), f.width * 2, f.width, f.height, bgr.data(), f.width * 3);
        benchmark::DoNotOptimize(bgr.data());
    }
}

void BM_YuyvToBgr_ov_oneThread(benchmark::State &state)
{
    const int before = cv::getNumThreads();
    cv::setNumThreads(1);
    BM_YuyvToBgr_ov(state);
    cv::setNumThreads(before);
}

// flags: the default path, or the full-precision one the tests compare with.
void yuyvSwscale(benchmark::State &state, int flags)
{
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    std::vector<uint8_t> bgr(size_t(f.width) * 3 * f.height);
    SwsContext *ctx = sws_getContext(f.width, f.height, AV_PIX_FMT_YUYV422, f.width, f.height, AV_PIX_FMT_BGR24,
                                     flags, nullptr, nullptr, nullptr);
    const uint8_t *src[4] = {f.yuyv.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {f.width * 2, 0, 0, 0};
    uint8_t *dst[4] = {bgr.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {f.width * 3, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(ctx, src, srcStride, 0, f.height, dst, dstStride);
        benchmark::DoNotOptimize(bgr.data());
    }
    sws_freeContext(ctx);
}

void BM_YuyvToBgr_swscale(benchmark::State &state)
{
    state.counters["threads"] = 1;
    yuyvSwscale(state, SWS_BILINEAR);
}

// libswscale's slice threads (sws_scale_frame), as many as OpenCV gives ov's converter.
void BM_YuyvToBgr_swscale_threads(benchmark::State &state)
{
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    const int threads = cv::getNumThreads();
    state.counters["threads"] = threads;
    SwsContext *ctx = sws_alloc_context();
    av_opt_set_int(ctx, "srcw", f.width, 0);
    av_opt_set_int(ctx, "srch", f.height, 0);
    av_opt_set_int(ctx, "src_format", AV_PIX_FMT_YUYV422, 0);
    av_opt_set_int(ctx, "dstw", f.width, 0);
    av_opt_set_int(ctx, "dsth", f.height, 0);
    av_opt_set_int(ctx, "dst_format", AV_PIX_FMT_BGR24, 0);
    av_opt_set_int(ctx, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(ctx, "threads", threads, 0);
    AVFrame *src = av_frame_alloc();
    AVFrame *dst = av_frame_alloc();
    if (sws_init_context(ctx, nullptr, nullptr) < 0 || !src || !dst) {
        state.SkipWithError("no threaded scaler");
    } else {
        src->format = AV_PIX_FMT_YUYV422;
        src->width = f.width;
        src->height = f.height;
        src->data[0] = const_cast<uint8_t *>(f.yuyv.data());
        src->linesize[0] = f.width * 2;
        dst->format = AV_PIX_FMT_BGR24;
        dst->width = f.width;
        dst->height = f.height;
        av_frame_get_buffer(dst, 0);
        for (auto _ : state) {
            if (sws_scale_frame(ctx, dst, src) < 0)
                state.SkipWithError("scale failed");
            benchmark::DoNotOptimize(dst->data[0]);
        }
    }
    src->data[0] = nullptr; // not the frame's to free
    av_frame_free(&src);
    av_frame_free(&dst);
    sws_freeContext(ctx);
}

void BM_YuyvToBgr_swscale_exact(benchmark::State &state)
{
    yuyvSwscale(state, SWS_POINT | SWS_FULL_CHR_H_INT);
}

void BM_MjpegToBgr_ov(benchmark::State &state)
{
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    std::vector<uint8_t> bgr(size_t(f.width) * 3 * f.height);
    ov::MjpegDecoder decoder;
    for (auto _ : state) {
        if (!decoder.decode(f.mjpeg.data(), f.mjpeg.size(), f.width, f.height, bgr.data(), f.width * 3))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(bgr.data());
    }
}

void BM_MjpegToBgr_turbojpeg(benchmark::State &state)
{
    const Frames &f = frames(int(state.range(0)), int(state.range(1)));
    std::vector<uint8_t> bgr(size_t(f.width) * 3 * f.height);
    tjhandle tj = tjInitDecompress();
    for (auto _ : state) {
        if (tjDecompress2(tj, f.mjpegFull.data(), f.mjpegFull.size(), bgr.data(), f.width, f.width * 3, f.height,
                          TJPF_BGR, 0) != 0)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(bgr.data());
    }
    tjDestroy(tj);
}

// The demo camera at its largest size (MJPEG 3840 x 2160, advertised at 15 fps).
// Argument 0: the camera's side alone (noise, clock, JPEG encoding).
// Argument 1: frames as the library gets them, unpaced: the stream encodes the
// next frame on its worker while this thread decodes the current one to BGR.
void BM_DemoFrame_4k_mjpeg(benchmark::State &state)
{
    std::vector<uint8_t> bgr(size_t(3840) * 3 * 2160);
    if (state.range(0) == 0) {
        ov::DemoEncoder encoder(2, 3840, 2160);
        std::vector<uint8_t> out;
        encoder.produce({}, 0, 0, out); // the scene is rendered once, before timing
        unsigned n = 1;
        for (auto _ : state) {
            encoder.produce({}, n, n / 15, out);
            ++n;
        }
    } else {
        auto cam = ov::DemoCamera::create("de01", 1, 1);
        ov::DemoStream stream(cam, 2, {3840, 2160, 1000});
        ov::MjpegDecoder decoder;
        ov::RawFrame raw;
        while (stream.read(raw, 5000) != ov::FrameStream::Read::Frame) {
        }
        for (auto _ : state) {
            if (stream.read(raw, 5000) != ov::FrameStream::Read::Frame ||
                !decoder.decode(raw.data, raw.bytes, 3840, 2160, bgr.data(), 3840 * 3))
                state.SkipWithError("no frame");
            stream.done(raw);
        }
    }
    state.counters["period_ms"] = 1000.0 / 15;
}

} // namespace

BENCHMARK(BM_YuyvToBgr_ov)->Apply(sizeArgs);
BENCHMARK(BM_YuyvToBgr_ov_oneThread)->Apply(sizeArgs);
BENCHMARK(BM_YuyvToBgr_swscale)->Apply(sizeArgs);
BENCHMARK(BM_YuyvToBgr_swscale_threads)->Apply(sizeArgs);
BENCHMARK(BM_YuyvToBgr_swscale_exact)->Apply(sizeArgs);
BENCHMARK(BM_MjpegToBgr_ov)->Apply(sizeArgs);
BENCHMARK(BM_MjpegToBgr_turbojpeg)->Apply(sizeArgs);
BENCHMARK(BM_DemoFrame_4k_mjpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
