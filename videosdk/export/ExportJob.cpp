#include "export/ExportJob.h"

#include "common/TraceSink.h"
#include "export/ExportEngine.h"
#include "store/RecordTime.h"
#include "window/HostWindowRegistry.h"
#include "window/PumpingWait.h"

#include <cstring>
#include <optional>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace {
void SendExportMessage(HWND window, int wParam, int lParam)
{
    HostWindowRegistry::Instance().SendMessage(window, VISTREL_MSG_EXPORT, static_cast<uintptr_t>(wParam),
                                               static_cast<intptr_t>(lParam));
}

// The range texts as times; a form other than "YYYY-MM-DD HH:MM:SS" (or with 'T') trims nothing.
std::optional<SYSTEMTIME> ParseRangeText(const std::string& text)
{
    std::string normal = text;
    if (normal.size() > 10 && normal[10] == 'T')
        normal[10] = ' ';
    SYSTEMTIME t{};
    if (!RecordTime::Parse(normal.c_str(), t))
        return std::nullopt;
    return t;
}
}

ExportJob& ExportJob::Instance()
{
    // Kept for the life of the process: an export thread may end after SDK_VIDEO_Cleanup.
    static ExportJob& job = *new ExportJob();
    return job;
}

int ExportJob::ExportRecord(int devId, const char* start, const char* end, const char* outPath, const char* dbPath,
                            HWND hwnd)
{
    if (!start || !end || !outPath || !dbPath)
        return -1;
    // A longer path would be cut to another name: refused instead.
    const size_t pathLength = strnlen(outPath, kPathLimit + 1);
    if (pathLength == 0 || pathLength > kPathLimit)
        return -1;

    std::lock_guard lock(mutex_);
    // Set before the thread starts: a thread that ends at once clears it again itself.
    bool idle = false;
    if (!busy_.compare_exchange_strong(idle, true))
        return -1;

    auto run = std::make_shared<Run>();
    run->devId = devId;
    run->start.assign(start, strnlen(start, kTextLimit));
    run->end.assign(end, strnlen(end, kTextLimit));
    run->outPath.assign(outPath, pathLength);
    run->window = hwnd;
    run->index = RecordIndex::Open(dbPath);
    run->doneFd.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!run->index || !run->doneFd.Valid()) {
        busy_ = false;
        return -1;
    }
    {
        std::lock_guard threads(threadsMutex_);
        ++threads_;
    }
    try {
        // Detached: it owns its state and ends by itself; stops wait for its done signal.
        std::thread(&ExportJob::ExportThread, this, run).detach();
    } catch (const std::system_error&) {
        busy_ = false;
        std::lock_guard threads(threadsMutex_);
        --threads_;
        return -1;
    }
    run_ = std::move(run);
    return 1;
}

int ExportJob::StopExport()
{
    std::shared_ptr<Run> run;
    {
        std::lock_guard lock(mutex_);
        if (!busy_.load() || !run_)
            return -1;
        run = run_;
    }
    run->stop = true;
    // The export's messages to the caller's windows are delivered while waiting.
    if (!PumpingWait::Wait(run->doneFd.Get())) {
        // Stuck (a hung file system, say): not forced, but no longer the job's export.
        vtrace("TerminateThread\n");
        std::lock_guard lock(mutex_);
        if (run_ == run) {
            run->abandoned = true;
            busy_ = false;
        }
    }
    vtrace("Thread end ...\n");
    return 0;
}

void ExportJob::ExportThread(ExportJob* job, std::shared_ptr<Run> run)
{
    std::pair<int, int> last{-1, 0};
    try {
        last = Export(*run);
    } catch (...) {
        vtrace("export failed.\n");
    }
    run->index.reset(); // the database connection ends with the export
    bool abandoned = false;
    {
        std::lock_guard lock(job->mutex_);
        abandoned = run->abandoned;
        // Cleared before the last message: a host told the export has ended may start the next one at once.
        if (!abandoned)
            job->busy_ = false;
    }
    if (!abandoned)
        SendExportMessage(run->window, last.first, last.second);
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(run->doneFd.Get(), &one, sizeof one);
    {
        std::lock_guard threads(job->threadsMutex_);
        --job->threads_;
    }
    job->threadsEnded_.notify_all();
}

bool ExportJob::WaitThreadsEnded(std::chrono::milliseconds limit)
{
    std::unique_lock lock(threadsMutex_);
    return threadsEnded_.wait_for(lock, limit, [this] { return threads_ == 0; });
}

std::pair<int, int> ExportJob::Export(Run& run)
{
    std::vector<RecordNodeRow> rows;
    if (!run.index->Search(run.start.c_str(), run.end.c_str(), run.devId, rows) || rows.empty()) {
        return {-1, 0};
    }
    const std::optional<SYSTEMTIME> start = ParseRangeText(run.start);
    const std::optional<SYSTEMTIME> end = ParseRangeText(run.end);
    const HWND window = run.window;
    ExportEngine engine(run.stop, [window](int percent) { SendExportMessage(window, 0, percent); });

    int64_t total = 0;
    for (const RecordNodeRow& row : rows) {
        if (engine.OpenNode(row) == 0)
            total += engine.CountFrames(start, end);
    }

    bool begun = false;
    bool failed = false;
    for (const RecordNodeRow& row : rows) {
        if (run.stop.load())
            break;
        if (engine.OpenNode(row) != 0)
            continue; // skipped: neither counted nor written
        if (!begun) {
            begun = true;
            if (engine.BeginExport(run.outPath) != 0) {
                vtrace("export failed.\n");
                failed = true;
                break;
            }
        }
        if (engine.ExportNode(start, end, total) < 0) {
            vtrace("export failed.\n");
            if (engine.WriterFailed()) {
                failed = true;
                break;
            }
        }
    }
    const bool complete = begun && !failed && engine.EndExport() == 0;
    if (begun && !complete && !engine.WroteSamples() && !failed)
        ::unlink(run.outPath.c_str()); // opened, but no key frame ever came: no file
    return complete ? std::pair{0, 100} : std::pair{-1, 0};
}
