#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The developer's stream test: copies the stream named by VISTREL_OPENRECORD_URL into "222.mp4" in the
// current folder until stopped. No camera address is built in; without the variable the thread ends at once.
class OpenRecordTest {
public:
    static OpenRecordTest& Instance();
    // 0, or -1 when the thread cannot be started.
    int Start();
    void Stop();
    // True once no copying thread runs (test seam).
    bool WaitIdle(std::chrono::milliseconds limit);
    // True once the copy started last holds that many pictures (test seam).
    bool WaitWritten(int pictures, std::chrono::milliseconds limit);

private:
    OpenRecordTest() = default;
    ~OpenRecordTest() = delete;
    void Run();
    static int Interrupt(void* opaque);

    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable idle_;
    std::condition_variable written_;
    int running_ = 0;
    int pictures_ = 0;
};
