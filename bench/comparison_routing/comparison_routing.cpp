// Delivering one camera frame from a worker thread through an 18-pane comparison page
// with two active panes (the main camera's in the last place, another camera's before
// it), against converting the same frame from a camera image in the same run. The GUI
// thread runs its event loop meanwhile, so the repaint requests are consumed as in the
// program. The ratio route / convert is the figure of interest. The Wi-Fi program's binder
// is measured the same way: a frame through a four-pane page to its bound pane.
#include "BuildTraits.h"
#include "CamImageConvert.h"
#include "CompareHost.h"
#include "PaneBinding.h"
#include "ProgramPaths.h"
#include "QConstrastSigWidget.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"

#include <QDir>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "BenchFrame.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

Quorvel *window = nullptr;
QVisualizer *wifiPage = nullptr;
PaneBinding wifiBinding;

// Hands the frame to the view as the main window's router does.
class ViewSink : public PaneFrameSink
{
public:
    void PostPaneFrame(QVideoShowWidget *view, const QImage &image) override
    {
        std::lock_guard lock(m_postLock);
        view->setImage(image);
    }
    void PaneCameraStopped(int) override {}

private:
    std::mutex m_postLock;
};

void BM_MainFrameThrough18Panes(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    for (auto _ : state)
        window->DispatchVideoFrame(frame, QString());
    state.SetItemsProcessed(state.iterations());
}

void BM_DeviceFrameThrough18Panes(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    for (auto _ : state)
        window->DispatchDeviceFrame(frame, QStringLiteral("0585"));
    state.SetItemsProcessed(state.iterations());
}

void BM_FrameToTheBoundPaneOfFour(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    ViewSink sink;
    for (auto _ : state)
        wifiPage->DeliverToBoundPane(frame, wifiBinding, sink);
    state.SetItemsProcessed(state.iterations());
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

BENCHMARK(BM_MainFrameThrough18Panes)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeviceFrameThrough18Panes)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameToTheBoundPaneOfFour)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CamImageToQImage)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
    std::atomic<Quorvel *> slot{nullptr};
    Quorvel w(&slot);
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
    std::unique_ptr<QVisualizer> wifi;
    {
        const BuildTraits::TestGuard guard(BuildTraits::wifi());
        wifi = std::make_unique<QVisualizer>(nullptr);
        wifi->resize(1024, 768);
        wifi->show();
        std::unique_lock lock(wifi->PaneListLock());
        wifi->Panes()[2]->GetVideoShow()->SetActive(true);
    }
    wifiPage = wifi.get();

    benchmark::Initialize(&argc, argv);
    std::thread worker([&] {
        benchmark::RunSpecifiedBenchmarks();
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    worker.join();
    benchmark::Shutdown();
    return 0;
}
