// CPU time per frame: demo camera frames through the device interface's frame callback
// to the host's QImage, against the bare library steps that make the same picture; and a
// 1920x1080 JPEG payload through the Wi-Fi link (decode, colour mode, hand-over) against
// Qt's decode plus those bare steps, and decoded at the size the live view shows it.
#include "BenchMeasure.h"
#include "CamImageConvert.h"
#include "FakeOvHost.h"
#include "OvInterface.h"
#include "WifiDeviceLink.h"
#include "ov.h"
#include "ovtest.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

OvInterface *facade = nullptr;
FakeOvHost *frameHost = nullptr;
std::map<int, CamImage> frames; // by height
// The Wi-Fi facade replaces the USB one as the process's device interface, so it is made
// only when the Wi-Fi rows (registered last) run; main owns it.
std::unique_ptr<OvInterface> *wifiSlot = nullptr;
WifiDeviceLink *wifiLink = nullptr;
QByteArray jpeg1080;
QByteArray png1080; // the same picture as the simulated camera sends it when asked for PNG

void grab(CamDevice, CamImage image, int)
{
    const int h = ovGetImageProperty(image, 2);
    if (!frames.count(h))
        frames[h] = ovCloneImage(image);
}

// One decoded demo frame per size, taken from the camera before the runs; prints how long each
// took. False, with a line saying which, when a size's frame did not come within its bound.
bool renderFrames()
{
    // A 4K frame is rendered and decoded on a busy machine too: the bound only costs time when
    // the camera is broken.
    constexpr int kFrameBoundMs = 45000;
    const CamDevice dev = facade->GetMainDevice();
    const struct
    {
        int index, width, height;
    } sizes[] = {{0, 3840, 2160}, {1, 1920, 1080}};
    for (const auto &size : sizes) {
        ovTestSetManualDelivery(dev, 1);
        const auto started = std::chrono::steady_clock::now();
        const int previewStarted = ovStartPreview(dev, grab, nullptr, nullptr, nullptr, size.index, 2, 0, 0, 0, 2);
        // The demo camera gives up on a frame whose encoding takes over 5 s (a 4K one on a busy
        // machine) and waits for the next permit: the frame is asked for again until it comes.
        int delivered = 0, asked = 0;
        // The count, not the map: a callback may still be running when a wait ran out.
        while (delivered == 0 && std::chrono::steady_clock::now() - started < std::chrono::milliseconds(kFrameBoundMs)) {
            ++asked;
            delivered += std::max(0, ovTestDeliverFrames(dev, 1, 10000));
        }
        ovStopPreview(dev);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        if (!frames.count(size.height)) {
            std::fprintf(stderr,
                         "frame_pipeline: no %dx%d demo frame (preview start %d, frames delivered %d of %d asked, after "
                         "%.1f s of at most %d; load average %.1f)\n",
                         size.width, size.height, previewStarted, delivered, asked, took.count(), kFrameBoundMs / 1000,
                         benchmeasure::LoadAverage());
            return false;
        }
        std::printf("first %dx%d demo frame after %.2f s (%d asked)\n", size.width, size.height, took.count(), asked);
    }
    return true;
}

CamImage frameFor(const benchmark::State &state)
{
    return frames.at(int(state.range(0)));
}

void setMode(OvInterface &ov, int mode)
{
    mode == 3 ? ov.SetColorModeBinary() : ov.SetColorModeColor();
}

// The picture a colour mode makes of frame; the caller releases it.
CamImage modeImage(CamImage frame, int mode)
{
    CamImage work = 0;
    if (mode == 0) {
        work = ovCloneImage(frame);
    } else {
        ovCvtImageColor(frame, 6, &work);
        ovAdaptiveThresholdImage(work, 0, nullptr);
    }
    return work;
}

// The bare library steps of a colour mode, from the frame to the shown QImage.
void bareSteps(CamImage frame, int mode)
{
    const CamImage work = modeImage(frame, mode);
    QImage out;
    CamImageToQImage(work, out);
    benchmark::DoNotOptimize(out.constBits());
    ovReleaseImage(work);
}

void Pipeline(benchmark::State &state)
{
    const CamImage frame = frameFor(state);
    setMode(*facade, int(state.range(1)));
    for (auto _ : state)
        OvInterface::VideoFrameCallback(facade->GetMainDevice(), frame, 2);
}

void BareSteps(benchmark::State &state)
{
    const CamImage frame = frameFor(state);
    const int mode = int(state.range(1));
    for (auto _ : state)
        bareSteps(frame, mode);
}

// The conversion alone, of the picture the mode makes.
void Conversion(benchmark::State &state)
{
    const CamImage work = modeImage(frameFor(state), int(state.range(1)));
    for (auto _ : state) {
        QImage out;
        CamImageToQImage(work, out);
        benchmark::DoNotOptimize(out.constBits());
    }
    ovReleaseImage(work);
}

OvInterface &wifiFacade()
{
    if (!*wifiSlot) {
        auto link = std::make_unique<WifiDeviceLink>();
        wifiLink = link.get();
        *wifiSlot = std::make_unique<OvInterface>(std::move(link));
        (*wifiSlot)->AttachHost(frameHost);
        (*wifiSlot)->AttachFrameSink(frameHost);
    }
    return **wifiSlot;
}

void Payload(benchmark::State &state, const QByteArray &payload)
{
    OvInterface &ov = wifiFacade();
    setMode(ov, int(state.range(0)));
    const auto *bytes = reinterpret_cast<const unsigned char *>(payload.constData());
    for (auto _ : state)
        wifiLink->ProcessWifiFrame(bytes, int(payload.size()));
    if (frameHost->frame().size() != QSize(1920, 1080))
        state.SkipWithError("the payload did not reach the host");
}

void WifiPipeline(benchmark::State &state)
{
    Payload(state, jpeg1080);
}

// A PNG payload, its chunks walked as Qt's reader reads them.
void WifiPipelinePng(benchmark::State &state)
{
    Payload(state, png1080);
}

// The colour payload while the live view shows it at a width (16:9): 1920 decodes it whole as
// before; narrower, the decode takes the DCT scale that still covers it and only shows it.
void WifiPipelineShown(benchmark::State &state)
{
    OvInterface &ov = wifiFacade();
    setMode(ov, 0);
    const int width = int(state.range(0));
    wifiLink->SetShownSize(QSize(width, width * 9 / 16));
    const auto *bytes = reinterpret_cast<const unsigned char *>(jpeg1080.constData());
    for (auto _ : state)
        wifiLink->ProcessWifiFrame(bytes, int(jpeg1080.size()));
    const int decoded = frameHost->frame().width();
    wifiLink->SetShownSize(QSize());
    if (decoded < width || (width < 1920 && decoded >= 1920))
        state.SkipWithError("the payload was not decoded at the shown size");
    state.counters["decoded_width"] = decoded;
}

// What the payload costs at least: Qt's decode, then the bare steps on a picture of it.
void WifiBare(benchmark::State &state)
{
    const int mode = int(state.range(0));
    QImage decoded;
    decoded.loadFromData(jpeg1080);
    const CamImage picture = QImageToCamImage(decoded);
    for (auto _ : state) {
        QImage image;
        image.loadFromData(jpeg1080);
        benchmark::DoNotOptimize(image.constBits());
        bareSteps(picture, mode);
    }
    ovReleaseImage(picture);
}

// The link's own steps without the device interface: Qt's decode, the copy into the
// library's picture and the bare steps; what the pipeline adds beyond it is the hand-over.
void WifiSteps(benchmark::State &state)
{
    const int mode = int(state.range(0));
    for (auto _ : state) {
        QImage image;
        image.loadFromData(jpeg1080);
        const CamImage picture = QImageToCamImage(image);
        bareSteps(picture, mode);
        ovReleaseImage(picture);
    }
}

#define CASES                                                                                                          \
    ArgNames({"height", "mode"})->Args({1080, 0})->Args({1080, 3})->Args({2160, 0})->Args({2160, 3})->Unit(           \
        benchmark::kMillisecond)
BENCHMARK(Pipeline)->CASES;
BENCHMARK(BareSteps)->CASES;
BENCHMARK(Conversion)->CASES;
// Process CPU time: whatever the hand-over leaves to other threads is counted too.
#define WIFI_CASES ArgName("mode")->Arg(0)->Arg(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)
BENCHMARK(WifiBare)->WIFI_CASES;
BENCHMARK(WifiSteps)->WIFI_CASES;
BENCHMARK(WifiPipeline)->WIFI_CASES;
BENCHMARK(WifiPipelinePng)->ArgName("mode")->Arg(0)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WifiPipelineShown)->ArgName("shown_width")->Arg(1920)->Arg(960)->Arg(480)->MeasureProcessCPUTime()->Unit(
    benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setenv("OV_DEMO_CAMERAS", "1234:1", 1);
    QTemporaryDir dir;
    FakeOvHost host(dir.path());
    frameHost = &host;
    OvInterface ov;
    facade = &ov;
    ov.AttachHost(&host);
    ov.AttachFrameSink(&host);
    if (!renderFrames())
        return 1;
    {
        QImage picture;
        CamImageToQImage(frames.at(1080), picture);
        QBuffer buffer(&jpeg1080);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 85);
        QBuffer pngBuffer(&png1080);
        pngBuffer.open(QIODevice::WriteOnly);
        picture.save(&pngBuffer, "PNG");
    }
    std::unique_ptr<OvInterface> wifi; // goes before the USB facade
    wifiSlot = &wifi;

    benchmark::AddCustomContext("load average", std::to_string(benchmeasure::LoadAverage()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        std::fprintf(stderr, "frame_pipeline: unknown arguments (see --help)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &[h, f] : frames)
        ovReleaseImage(f);
    return 0;
}
