#pragma once
#include "common/UniqueFd.h"
#include "store/RecordIndex.h"
#include "vistrel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

// The one export of the process: copies the recorded pictures of a camera over a time range into a
// file on a thread of its own and reports progress to a host window.
class ExportJob {
public:
    static constexpr size_t kPathLimit = 255;
    static constexpr size_t kTextLimit = 19;

    static ExportJob& Instance();

    // 1 started; -1 busy, bad arguments, database not opened or no thread.
    int ExportRecord(int devId, const char* start, const char* end, const char* outPath, const char* dbPath,
                     HWND hwnd);
    // 0 after the export has ended (or 2 s passed without a message from it: the export is then given up,
    // so the next one can start); -1 when none runs.
    int StopExport();
    // True once no export thread runs, a given-up one included (test seam).
    bool WaitThreadsEnded(std::chrono::milliseconds limit);

private:
    // Owned by the export thread; the host side keeps a reference only to stop it and wait.
    struct Run {
        int devId = 0;
        std::string start;
        std::string end;
        std::string outPath;
        HWND window = 0;
        std::atomic<bool> stop{false};
        // Set under the job's mutex when a stop gave up waiting: the thread, should it ever end, then
        // leaves the busy flag and the host's window alone.
        bool abandoned = false;
        std::unique_ptr<RecordIndex> index;
        UniqueFd doneFd; // readable once the export has sent its last message
    };

    ExportJob() = default;
    ~ExportJob() = delete;

    static void ExportThread(ExportJob* job, std::shared_ptr<Run> run);
    // The export itself; returns its last message (wParam, lParam).
    static std::pair<int, int> Export(Run& run);

    std::mutex mutex_; // host calls
    std::atomic<bool> busy_{false};
    std::shared_ptr<Run> run_; // the latest export
    std::mutex threadsMutex_; // the count of export threads only
    std::condition_variable threadsEnded_;
    int threads_ = 0;
};
