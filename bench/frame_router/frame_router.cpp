// Routing one camera frame from a worker thread into the video page (routing lock, view
// lock, one copy) against one deep copy of the same QImage, in the same run. The GUI
// thread runs its event loop meanwhile, so the repaint requests are consumed as in the
// program.
#include "ProgramPaths.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "Quorvel.h"

#include <QDir>
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include "BenchFrame.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

Quorvel *window = nullptr;

void BM_RouteToVideoPage(benchmark::State &state)
{
    const QImage frame = MakeBenchFrame();
    for (auto _ : state)
        window->DispatchVideoFrame(frame, QString());
    benchmark::DoNotOptimize(window->mainWidget->videoPage->GetVideoShow()->FrameCount());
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

BENCHMARK(BM_RouteToVideoPage)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeepCopy)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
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
