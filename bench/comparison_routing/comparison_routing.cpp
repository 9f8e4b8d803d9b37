// Delivering one camera frame from a worker thread through the main window's frame router
// to an 18-pane comparison page with two active panes (the main camera's in the last place,
// another camera's before it), against converting the same frame from a camera image in the
// same run. The GUI thread runs its event loop meanwhile, so the repaint requests are
// consumed as in the program. The ratio route / convert is the figure of interest. The Wi-Fi
// program's binder is measured the same way: a frame through the router of a window built
// with the Wi-Fi program's traits to the bound pane of its four-pane page.
#include "../common/BenchSmoke.h"
#include "BuildTraits.h"
#include "CamImageConvert.h"
#include "FrameRouter.h"
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QConstrastSigWidget.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"
#include "ViewType.h"

#include <QDir>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "BenchFrame.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

Quorvel *window = nullptr;
Quorvel *wifiWindow = nullptr;

// Runs f on the GUI thread and waits for it: the program's traits are swapped there, where
// the pages read them, never under a paint.
void RunOnGui(const std::function<void()> &f)
{
    std::promise<void> done;
    std::future<void> ran = done.get_future();
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            f();
            done.set_value();
        },
        Qt::QueuedConnection);
    if (ran.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "the GUI thread did not answer within 60 s\n");
        std::abort();
    }
}

// Frames the pane's view was offered per routed frame: 1 when every frame reached it.
void CountReached(benchmark::State &state, const QVideoShowWidget *view, int before)
{
    state.counters["reached"] = double(view->FrameCount() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

const QVideoShowWidget *PaneView(Quorvel *w, int i)
{
    return w->Pages()->presentPage->Panes()[i]->GetVideoShow();
}

void BM_MainFrameThrough18Panes(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    const int before = PaneView(window, 17)->FrameCount();
    for (auto _ : state)
        window->Router().DispatchVideoFrame(frame, QString());
    CountReached(state, PaneView(window, 17), before);
}

void BM_DeviceFrameThrough18Panes(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    const int before = PaneView(window, 16)->FrameCount();
    for (auto _ : state)
        window->Router().DispatchDeviceFrame(frame, QStringLiteral("0585"));
    CountReached(state, PaneView(window, 16), before);
}

void BM_FrameToTheBoundPaneOfFour(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    const int before = PaneView(wifiWindow, 2)->FrameCount();
    // The router binds panes only while the Wi-Fi program's traits are current.
    std::optional<BuildTraits::TestGuard> wifiTraits;
    RunOnGui([&] { wifiTraits.emplace(BuildTraits::wifi()); });
    for (auto _ : state)
        wifiWindow->Router().DispatchVideoFrame(frame, QString());
    RunOnGui([&] { wifiTraits.reset(); });
    CountReached(state, PaneView(wifiWindow, 2), before);
}

void BM_CamImageToQImage(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    CamImage image = QImageToCamImage(frame);
    QImage out;
    for (auto _ : state) {
        CamImageToQImage(image, out);
        benchmark::DoNotOptimize(out.constBits());
    }
    ovReleaseImage(image);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MainFrameThrough18Panes)->UseRealTime()->Repetitions(SmokeOr(5, 1))->ReportAggregatesOnly(true);
BENCHMARK(BM_DeviceFrameThrough18Panes)->UseRealTime()->Repetitions(SmokeOr(5, 1))->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameToTheBoundPaneOfFour)->UseRealTime()->Repetitions(SmokeOr(5, 1))->ReportAggregatesOnly(true);
BENCHMARK(BM_CamImageToQImage)->UseRealTime()->Repetitions(SmokeOr(5, 1))->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
    // Frames come from the bench, not from a camera: the windows share a device interface without one.
    OvInterface ov(std::make_unique<NoCameraLink>());
    std::atomic<Quorvel *> slot{nullptr};
    Quorvel w(ov, &slot);
    window = &w;
    w.show();
    w.switchToPresent();
    QVisualizer *page = w.Pages()->presentPage;
    page->SetPaneCount(18);
    page->ChangePaneCount();
    w.Pages()->videoPage->GetVideoShow()->SetDeviceName(QStringLiteral("MAIN"));
    {
        std::unique_lock lock(page->PaneListLock());
        QVideoShowWidget *other = page->Panes()[16]->GetVideoShow();
        other->SetDeviceName(QStringLiteral("0585"));
        other->SetActive(true);
        QVideoShowWidget *main = page->Panes()[17]->GetVideoShow();
        main->SetDeviceName(QStringLiteral("MAIN"));
        main->SetActive(true);
    }

    // The Wi-Fi program's page: four panes, the third offered to the camera and bound by
    // the first frame.
    std::atomic<Quorvel *> wifiSlot{nullptr};
    std::unique_ptr<Quorvel> wifi;
    {
        const BuildTraits::TestGuard guard(BuildTraits::wifi());
        wifi = std::make_unique<Quorvel>(ov, &wifiSlot);
        wifi->show();
        wifi->ShowPage(ViewType::Comparison);
        QVisualizer *four = wifi->Pages()->presentPage;
        four->SetPaneCount(4);
        four->ChangePaneCount();
        std::unique_lock lock(four->PaneListLock());
        four->Panes()[2]->GetVideoShow()->SetActive(true);
    }
    wifiWindow = wifi.get();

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
