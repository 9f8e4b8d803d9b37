#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Recordings of this user that a crash, a kill or a power cut cut off (AVI and WMV keep their
// length only in headers written at the end) are repaired at start, on a thread of its own, one
// after another: those the camera library noted as being written and never finished, wherever
// they were saved. No folder is searched.
// Threads: m_mutex guards m_finished only; nothing else is shared but the stop flag.
class RecordingRepairer
{
public:
    RecordingRepairer();
    ~RecordingRepairer();
    RecordingRepairer(const RecordingRepairer &) = delete;
    RecordingRepairer &operator=(const RecordingRepairer &) = delete;

    // Calls the repair off (the file in hand stays as it was) and waits for the thread.
    void Stop();
    // True once every cut recording was dealt with, within the bound.
    bool WaitFinished(std::chrono::milliseconds bound);

private:
    void Run();

    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_finished = false;
    std::thread m_thread;
};
