#pragma once
#include "common/UniqueFd.h"
#include "store/RecordIndex.h"
#include "store/SYSTEMTIME.h"
#include "vistrel.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

// One playback: the host's commands reach its thread through the command code and the condition.
struct PlaybackContext {
    SYSTEMTIME seekTime{};
    std::string start;
    std::string end;
    int handle = -1;
    int devId = 0;
    HWND window = 0;
    std::unique_ptr<RecordIndex> index;  // the thread's; closed when it ends
    UniqueFd doneFd;                     // readable once the thread has sent its last message

    // Under mutex.
    std::mutex mutex;
    std::condition_variable event;
    int stop = 0;
    int command = 1;
    float speed = 1.0f;
    bool signalled = false;
};
