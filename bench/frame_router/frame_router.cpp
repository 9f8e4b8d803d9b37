// Routing one camera frame from a worker thread into the video page (the device interface's
// frame sink, the main window's frame router: routing lock, the view's frame slot) against one
// deep copy of the same QImage, in the same run. The GUI thread runs its event loop meanwhile,
// so the repaint requests are consumed as in the program. The Wi-Fi rows route into a window
// whose bottom bar has a resolution stepper: the route then also posts the label refresh
// (coalesced, one pending at most); they report that route's time over the USB route's, taken
// alternately in the same run, and the GUI events posted per frame.
#include "../common/BenchSmoke.h"
#include "FrameRouter.h"
#include "FrameSlot.h"
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "Quorvel.h"
#include "ResolutionStepper.h"

#include <QDir>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "BenchFrame.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

Quorvel *window = nullptr;
Quorvel *wifiWindow = nullptr;

// A stepper whose label refresh formats the size text as the Wi-Fi bar does.
class LabelStepper : public ResolutionStepper
{
public:
    int ResolutionCount() const override { return 3; }
    void SetResolutionCount(int) override {}
    void SetCurIndex(int) override {}
    void UpdateResolutionLabel() override
    {
        label = QStringLiteral("%1*%2").arg(1920).arg(1080);
        refreshes.fetch_add(1);
    }
    void SetEnable(bool) override {}

    QString label;
    std::atomic<long> refreshes{0};
};
LabelStepper stepper;

// Where the device interface hands a window's frames.
FrameSink &Sink(Quorvel *w)
{
    return w->Router();
}

void BM_RouteWifiOverUsb(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const QImage frame = MakeBenchFrame();
    Clock::duration usb{}, wifi{};
    // The repaint requests the Wi-Fi window's view was sent (one waits at most, however many
    // frames come); counted where they are sent.
    std::atomic<long> viewPosts{0};
    const QMetaObject::Connection counting = QObject::connect(
        &wifiWindow->Pages()->videoPage->GetVideoShow()->Feed(), &FrameSlot::FrameReady, [&] { ++viewPosts; });
    const long refreshesBefore = stepper.refreshes.load();
    bool usbFirst = true;
    for (auto _ : state) {
        // Taken in turns, so neither route always finds the caches warmed by the other.
        Quorvel *first = usbFirst ? window : wifiWindow;
        Quorvel *second = usbFirst ? wifiWindow : window;
        const auto t0 = Clock::now();
        Sink(first).DispatchVideoFrame(frame, QString());
        const auto t1 = Clock::now();
        Sink(second).DispatchVideoFrame(frame, QString());
        const auto t2 = Clock::now();
        (usbFirst ? usb : wifi) += t1 - t0;
        (usbFirst ? wifi : usb) += t2 - t1;
        usbFirst = !usbFirst;
    }
    const double frames = double(state.iterations());
    state.counters["wifi_over_usb"] = double(wifi.count()) / double(usb.count());
    QObject::disconnect(counting);
    // The view's repaint requests and the label refreshes that ran (the GUI thread may still
    // hold the last pending one).
    state.counters["gui_events_per_frame"] = (double(viewPosts.load()) + double(stepper.refreshes.load() - refreshesBefore)) / frames;
}

void BM_RouteToVideoPage(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    FrameSink &sink = Sink(window);
    for (auto _ : state)
        sink.DispatchVideoFrame(frame, QString());
    benchmark::DoNotOptimize(window->Pages()->videoPage->GetVideoShow()->FrameCount());
    state.SetBytesProcessed(int64_t(state.iterations()) * frame.sizeInBytes());
}

void BM_DeepCopy(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    for (auto _ : state) {
        QImage copy = frame.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * frame.sizeInBytes());
}

BENCHMARK(BM_RouteToVideoPage)->UseRealTime()->Repetitions(SmokeOr(5, 1))->ReportAggregatesOnly(true);
BENCHMARK(BM_DeepCopy)->UseRealTime()->Repetitions(SmokeOr(5, 1))->ReportAggregatesOnly(true);
BENCHMARK(BM_RouteWifiOverUsb)->UseRealTime()->Repetitions(SmokeOr(5, 1))->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    // Frames come from the bench, not from a camera: the windows share a device interface without one.
    OvInterface ov(std::make_unique<NoCameraLink>());
    std::atomic<Quorvel *> slot{nullptr};
    Quorvel w(ov, &slot);
    window = &w;
    w.show();
    std::atomic<Quorvel *> wifiSlot{nullptr};
    Quorvel wifi(ov, &wifiSlot);
    wifi.SetResolutionStepper(&stepper);
    wifiWindow = &wifi;
    wifi.show();

    benchmark::Initialize(&argc, argv);
    std::thread worker([&] {
        benchmark::RunSpecifiedBenchmarks();
        // exit, not quit: quit first closes every window (the main window's close starts the
        // program's shutdown), and a run now and then stayed in the loop after it.
        QMetaObject::invokeMethod(&app, [&app] { app.exit(0); }, Qt::QueuedConnection);
    });
    app.exec();
    worker.join();
    benchmark::Shutdown();
    return 0;
}
