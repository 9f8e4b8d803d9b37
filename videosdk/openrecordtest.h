#pragma once
#include <atomic>

// The developer's stream test: copies the stream named by VISTREL_OPENRECORD_URL into "222.mp4" in the
// current folder until stopped. No camera address is built in; without the variable the thread ends at once.
class OpenRecordTest {
public:
    static OpenRecordTest& Instance();
    // 0, or -1 when the thread cannot be started.
    int Start();
    void Stop();

private:
    OpenRecordTest() = default;
    ~OpenRecordTest() = delete;
    void Run();
    static int Interrupt(void* opaque);

    std::atomic<bool> stop_{false};
};
