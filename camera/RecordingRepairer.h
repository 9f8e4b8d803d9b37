#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Recordings that a crash or a kill left without their length (AVI and WMV keep it only in
// headers written at the end) are repaired at start, in a folder and its subfolders, on a
// thread of its own, one file after another.
// Threads: m_mutex guards m_finished only; nothing else is shared but the stop flag.
class RecordingRepairer
{
public:
    explicit RecordingRepairer(const QString &folder);
    ~RecordingRepairer();
    RecordingRepairer(const RecordingRepairer &) = delete;
    RecordingRepairer &operator=(const RecordingRepairer &) = delete;

    // Calls the repair off (the file in hand stays as it was) and waits for the thread.
    void Stop();
    // True once every file was looked at, within the bound.
    bool WaitFinished(std::chrono::milliseconds bound);

private:
    void Run(const QString &folder);

    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_finished = false;
    std::thread m_thread;
};
