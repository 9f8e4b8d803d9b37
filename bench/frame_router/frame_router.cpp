// Routing one camera frame from a worker thread into the video page (routing lock, view
// lock, one copy) against one deep copy of the same QImage, in the same run. The GUI
// thread runs its event loop meanwhile, so the repaint requests are consumed as in the
// program.
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "Quorvel.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

Quorvel *window = nullptr;

QImage makeFrame()
{
    QImage frame(1920, 1080, QImage::Format_RGB888);
    for (int y = 0; y < frame.height(); ++y) {
        uchar *row = frame.scanLine(y);
        for (int x = 0; x < frame.bytesPerLine(); ++x)
            row[x] = uchar((x * 7 + y * 3) & 0xff);
    }
    return frame;
}

void BM_RouteToVideoPage(benchmark::State &state)
{
    const QImage frame = makeFrame();
    for (auto _ : state)
        window->DispatchVideoFrame(frame, QString());
    benchmark::DoNotOptimize(window->mainWidget->videoPage->GetVideoShow()->FrameCount());
    state.SetBytesProcessed(int64_t(state.iterations()) * frame.sizeInBytes());
}

void BM_DeepCopy(benchmark::State &state)
{
    const QImage frame = makeFrame();
    for (auto _ : state) {
        QImage copy = frame.copy();
        benchmark::DoNotOptimize(copy.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * frame.sizeInBytes());
}

BENCHMARK(BM_RouteToVideoPage)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeepCopy)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    std::atomic<Quorvel *> slot{nullptr};
    Quorvel w(&slot);
    window = &w;
    w.show();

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
