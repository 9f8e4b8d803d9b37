// The directory page opening a folder of large JPEGs through the thumbnail library, as a
// click in its folder tree does, against decoding the same files one after another with
// QImageReader::setScaledSize at the library's thumbnail size, measured before each page run.
// Environment: LUMARO_BENCH_COUNT (default 200) JPEGs of 1 to 12 megapixels, made once
// under the cache folder; ZELCOR_LIB overrides the built library. The view makes thumbnails for
// the rows around those in sight (ZelcorThumbView::kWantedRows): a larger count is timed until
// those show.
// LUMARO_BENCH_LOAD=N starts a load generator of the bench's own: a child process with N
// spinning threads (niceness 0), for the whole run, stopped by its pid.
// Counters: page_ms (folder change until every item shows its decoded thumbnail),
// sequential_ms, ratio (goal below 1), longest_stall_ms of a 5 ms GUI timer (goal <= 50 at load
// average <= 16 on 8 cores), stall_gui_cpu_ms (CPU the GUI thread itself used within that longest
// gap: near the gap, the stall is work on our GUI thread; near 0, the thread was not scheduled),
// idle_stall_ms (the same probe over 2 s with the page idle), load_before and load_after (1-minute
// load average around the timed runs), cores and cores_used (process CPU time over wall time while
// the page worked).

#include "../common/BenchSmoke.h"
#include "AllocatorArenas.h"
#include "BenchGui.h"
#include "LangPackage.h"
#include "LargeJpegs.h"
#include "LumaroMain.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QDirTreeWidget.h"
#include "QDirectoryWidget.h"
#include "StillImageEditor.h"
#include "QThumbItemWidget.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"
#include "ZelcorThumbItem.h"
#include "ZelcorThumbView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QListView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <csignal>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

int JpegCount()
{
    const int n = qEnvironmentVariableIntValue("LUMARO_BENCH_COUNT");
    return n > 0 ? n : SmokeOr(200, 10);
}

int Cores()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : QThread::idealThreadCount();
}

// CPU time of the whole process, every thread, in ms.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// A child process of `threads` spinning threads, ended by its pid (and with this process).
class LoadGenerator
{
public:
    explicit LoadGenerator(int threads)
    {
        if (threads <= 0)
            return;
        m_pid = fork();
        if (m_pid != 0)
            return;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::vector<std::thread> spinners;
        for (int i = 0; i < threads; ++i)
            spinners.emplace_back([] {
                volatile unsigned long n = 0;
                for (;;)
                    n = n + 1;
            });
        for (;;)
            pause();
    }
    ~LoadGenerator()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0); // SIGKILL cannot be ignored
    }
    LoadGenerator(const LoadGenerator &) = delete;
    LoadGenerator &operator=(const LoadGenerator &) = delete;

private:
    pid_t m_pid = -1;
};

using benchgui::RunUntil;

double SequentialMs(const QStringList &files)
{
    const QSize box(ZelcorThumbView::kThumbSide, ZelcorThumbView::kThumbSide);
    QElapsedTimer clock;
    clock.start();
    int decoded = 0;
    for (const QString &f : files) {
        QImageReader reader(f);
        reader.setScaledSize(reader.size().scaled(box, Qt::KeepAspectRatio));
        decoded += reader.read().isNull() ? 0 : 1;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    return decoded == files.size() ? ms : -1;
}

// A main window whose work folder holds the folder of JPEGs, and its directory page over
// the built thumbnail library.
class PageRig
{
public:
    PageRig(const QString &workFolder, const QString &library)
    {
        ProgramPaths::SetProgramFolderOverride(m_program.path());
        ProgramPaths::SetConfigFolderOverride(QDir(m_program.path()).filePath(QStringLiteral("config")));
        QFile::copy(QStringLiteral(LUMARO_SOURCE_DIR "/res/lang/lang.xml"), m_program.filePath(QStringLiteral("lang.xml")));
        LoadLanguage(QStringLiteral("1"));
        m_window = std::make_unique<Quorvel>(m_ov, MainWndSlot());
        m_window->resize(1024, 768);
        m_window->picturePath = workFolder;
        QDirectoryWidget::SetLibraryPath(library);
        m_page = std::make_unique<QDirectoryWidget>(m_window->GetBrowserHost(), m_editor, m_window.get());
        m_page->resize(1024, 740);
        m_window->show();
        m_page->show();
    }
    ~PageRig()
    {
        m_page.reset();
        m_window.reset();
        QDirectoryWidget::SetLibraryPath(QString());
        ProgramPaths::SetProgramFolderOverride(QString());
        ProgramPaths::SetConfigFolderOverride(QString());
    }

    QDirectoryWidget &page() const { return *m_page; }
    QListView *view() const { return m_page->host()->findChild<QListView *>(QStringLiteral("zelcorThumbView")); }

    // The folder is shown and each of its count items the view wants holds its decoded thumbnail.
    bool allDecoded(int count) const
    {
        QListView *v = view();
        if (!v || v->model()->rowCount() != count)
            return false;
        for (int i = 0; i < std::min(count, ZelcorThumbView::kWantedRows); ++i)
            if (v->model()->index(i, 0).data(ZelcorThumbItem::StateRole).toInt() != ZelcorThumbItem::Decoded)
                return false;
        return true;
    }

private:
    QTemporaryDir m_program;
    OvInterface m_ov;
    StillImageEditor m_editor;
    std::unique_ptr<Quorvel> m_window;
    std::unique_ptr<QDirectoryWidget> m_page;
};

void PageOpensFolderOfLargeJpegs(benchmark::State &state)
{
    const int count = JpegCount();
    const QString root = LargeJpegs::cacheRoot();
    const QString folder = QStringLiteral("%1/%2").arg(root).arg(count);
    const QStringList files = LargeJpegs::make(folder, count);
    LargeJpegs::warm(files);

    const QByteArray library = qgetenv("ZELCOR_LIB");
    PageRig rig(root, library.isEmpty() ? QStringLiteral(ZELCOR_LIB_PATH) : QString::fromLocal8Bit(library));
    if (!rig.page().hasLibrary()) {
        state.SkipWithError("the page did not load the thumbnail library");
        return;
    }
    const int rootEntries =
        QDir(root).entryList(QDir::Dirs | QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot).size();

    // The longest gap between ticks of a 5 ms timer on the GUI thread, over the timed part.
    QElapsedTimer probeClock;
    qint64 lastTick = -1;
    qint64 longestGap = 0;
    double lastCpu = 0;
    double gapCpu = 0; // the GUI thread's own CPU within the longest gap
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = probeClock.nsecsElapsed();
        const double cpuNow = ThreadCpuMs();
        if (lastTick >= 0 && now - lastTick > longestGap) {
            longestGap = now - lastTick;
            gapCpu = cpuNow - lastCpu;
        }
        lastTick = now;
        lastCpu = cpuNow;
    });

    // The same probe with the page idle: what the machine's scheduling alone costs.
    probeClock.restart();
    lastTick = -1;
    probe.start(5);
    RunUntil([&] { return probeClock.elapsed() >= 2000; }, 3000);
    probe.stop();
    const double idleStall = longestGap / 1e6;
    longestGap = 0;
    gapCpu = 0;
    const double loadBefore = LoadAverage();

    double total = 0;
    double sequential = 0;
    double cpu = 0;
    for (auto _ : state) {
        // Measured next to each page run, so both see the same machine load.
        const double one = SequentialMs(files);
        if (one < 0) {
            state.SkipWithError("a JPEG does not decode");
            break;
        }
        sequential += one;
        // From the work folder, holding only folders, into the folder of JPEGs.
        emit rig.page().tree()->CurFolderChangedSignal(root);
        if (!RunUntil([&] { return rig.allDecoded(rootEntries); }, 60000)) {
            state.SkipWithError("the work folder did not show");
            break;
        }
        probeClock.restart();
        lastTick = -1;
        probe.start(5);
        QApplication::processEvents();

        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = ProcessCpuMs();
        emit rig.page().tree()->CurFolderChangedSignal(folder);
        // Polled off a timer, like the probe, so the check is part of the event loop's work.
        bool done = false;
        double ms = 0;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (!done && rig.allDecoded(count)) {
                done = true;
                ms = clock.nsecsElapsed() / 1e6;
            }
        });
        check.start(2);
        const bool shown = RunUntil([&] { return done; }, 600000);
        check.stop();
        probe.stop();
        if (!shown) {
            state.SkipWithError("not every thumbnail showed within 10 minutes");
            break;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
        cpu += ProcessCpuMs() - cpuBefore;
    }
    const double runs = state.iterations() ? double(state.iterations()) : 1;
    state.counters["page_ms"] = total / runs;
    state.counters["sequential_ms"] = sequential / runs;
    state.counters["ratio"] = sequential > 0 ? total / sequential : 0;
    state.counters["longest_stall_ms"] = longestGap / 1e6;
    state.counters["stall_gui_cpu_ms"] = gapCpu;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = LoadAverage();
    state.counters["idle_stall_ms"] = idleStall;
    state.counters["cores"] = Cores();
    // Cores the process got while the page worked: on a shared machine the scheduler may
    // give it less than its threads could use, and the ratio tells little then.
    state.counters["cores_used"] = total > 0 ? cpu / total : 0;
    state.counters["jpegs"] = count;
}
BENCHMARK(PageOpensFolderOfLargeJpegs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(SmokeOr(3, 1));

} // namespace

int main(int argc, char **argv)
{
    // As the programs do.
    LimitAllocatorArenas();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before Qt starts any thread: the generator is a fork of this process.
    LoadGenerator load(qEnvironmentVariableIntValue("LUMARO_BENCH_LOAD"));
    QApplication app(argc, argv);
    InitImageAllocationLimit();
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
