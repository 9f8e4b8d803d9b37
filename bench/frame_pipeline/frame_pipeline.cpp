// CPU time per frame: demo camera frames through the device interface's frame callback
// to the host's QImage, against the bare library steps that make the same picture.
#include "CamImageConvert.h"
#include "FakeOvHost.h"
#include "OvInterface.h"
#include "ov.h"
#include "ovtest.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

OvInterface *facade = nullptr;
std::map<int, CamImage> frames; // by height

void grab(CamDevice, CamImage image, int)
{
    const int h = ovGetImageProperty(image, 2);
    if (!frames.count(h))
        frames[h] = ovCloneImage(image);
}

// One decoded demo frame per size, taken from the camera before the runs.
void renderFrames()
{
    const CamDevice dev = facade->GetMainDevice();
    for (int sizeIndex : {0, 1}) { // 3840x2160 and 1920x1080
        ovTestSetManualDelivery(dev, 1);
        ovStartPreview(dev, grab, nullptr, nullptr, nullptr, sizeIndex, 2, 0, 0, 0, 2);
        ovTestDeliverFrames(dev, 1, 10000);
        ovStopPreview(dev);
    }
}

CamImage frameFor(const benchmark::State &state)
{
    return frames.at(int(state.range(0)));
}

void setMode(int mode)
{
    mode == 3 ? facade->SetColorModeBinary() : facade->SetColorModeColor();
}

void Pipeline(benchmark::State &state)
{
    const CamImage frame = frameFor(state);
    setMode(int(state.range(1)));
    for (auto _ : state)
        OvInterface::VideoFrameCallback(facade->GetMainDevice(), frame, 2);
}

void BareSteps(benchmark::State &state)
{
    const CamImage frame = frameFor(state);
    const int mode = int(state.range(1));
    for (auto _ : state) {
        CamImage work = 0;
        if (mode == 0) {
            work = ovCloneImage(frame);
        } else {
            ovCvtImageColor(frame, 6, &work);
            ovAdaptiveThresholdImage(work, 0, nullptr);
        }
        QImage out;
        CamImageToQImage(work, out);
        benchmark::DoNotOptimize(out.constBits());
        ovReleaseImage(work);
    }
}

// The conversion alone, of the picture the mode makes.
void Conversion(benchmark::State &state)
{
    const CamImage frame = frameFor(state);
    CamImage work = 0;
    if (state.range(1) == 0) {
        work = ovCloneImage(frame);
    } else {
        ovCvtImageColor(frame, 6, &work);
        ovAdaptiveThresholdImage(work, 0, nullptr);
    }
    for (auto _ : state) {
        QImage out;
        CamImageToQImage(work, out);
        benchmark::DoNotOptimize(out.constBits());
    }
    ovReleaseImage(work);
}

#define CASES                                                                                                          \
    ArgNames({"height", "mode"})->Args({1080, 0})->Args({1080, 3})->Args({2160, 0})->Args({2160, 3})->Unit(           \
        benchmark::kMillisecond)
BENCHMARK(Pipeline)->CASES;
BENCHMARK(BareSteps)->CASES;
BENCHMARK(Conversion)->CASES;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setenv("OV_DEMO_CAMERAS", "1234:1", 1);
    QTemporaryDir dir;
    FakeOvHost host(dir.path());
    OvInterface ov;
    facade = &ov;
    ov.AttachHost(&host);
    renderFrames();
    if (frames.size() != 2)
        return 1;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &[h, f] : frames)
        ovReleaseImage(f);
    return 0;
}
