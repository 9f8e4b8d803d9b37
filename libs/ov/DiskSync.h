#pragma once
// Hands what was written to a file to the disk (fdatasync) on a thread of its own, so the
// thread that writes the file never waits for the disk: a power cut then loses only what
// came after the last sync.
// Threads: request() from the writer; m_mutex guards m_wanted and m_stop, and the sync runs
// without it.
#include "UniqueFd.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ov {

class DiskSync {
public:
    DiskSync() = default;
    ~DiskSync();
    DiskSync(const DiskSync &) = delete;
    DiskSync &operator=(const DiskSync &) = delete;

    // Syncs the file open as fd (a copy of it is kept) whenever asked; false without a thread.
    bool start(int fd);
    // Returns at once; a sync under way takes the new data with the next one.
    void request();
    // Ends the thread once a sync under way has returned.
    void stop();
    // The errno of the first failed sync, 0 while none failed.
    int error() const { return m_error.load(); }

private:
    void run();

    UniqueFd m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_wanted = false;
    bool m_stop = false;
    std::atomic<int> m_error{0};
    std::thread m_thread;
};

} // namespace ov
