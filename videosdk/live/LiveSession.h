#pragma once
#include "common/UniqueFd.h"
#include "vistrel.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Why a session's event loop ends; 0 while it runs.
enum SessionStopCode : int8_t {
    kStopNone = 0,
    kStopStreamEnded = 1,
    kStopByHost = 2,
    kStopRecvTimeout = 102,
    kStopDescribeFailed = 103,
    kStopException = 104,
};

enum LiveSessionStatus : int {
    kStatusCreated = 0,
    kStatusRunning = 101,
    kStatusEnded = 105,
};

// One live view opened by SDK_RealPlay. Shared by the registry's list, the session thread and a stopping
// caller; fields other than the atomics are read and written under the live lock.
struct LiveSession {
    // The live lock: guards every session's plain fields and the registry's list; kept for the life of
    // the process, since session threads may end after SDK_VIDEO_Cleanup or exit().
    static std::mutex& LiveLock();

    static constexpr int kWindowSlots = 4;
    static constexpr size_t kUrlSize = 64;
    static constexpr size_t kTextSize = 256;

    int devId = 0;
    char url[kUrlSize] = {};             // never carries credentials
    std::atomic<int> status{kStatusCreated};
    int commandPort = 0;                 // 0 when the session has no command channel
    UniqueFd listenSocket;               // owned by the session thread once it runs
    std::atomic<int8_t> stopFlag{kStopNone};
    HWND windows[kWindowSlots] = {};
    bool windowsChanged = false;
    int handle = 0;
    int portSlot = 0;
    int callbackWidth = 0;
    int callbackHeight = 0;
    int videoX = 0;
    int videoY = 0;
    bool videoPosSet = false;
    BmpCallback callback = nullptr;
    void* callbackUser = nullptr;
    bool recording = false;
    bool useTcp = false;
    bool stopRecording = false;
    char indexPath[kTextSize] = {};
    char user[kTextSize] = {};
    char password[kTextSize] = {};

    // Sends the status message to every window slot, with no lock held while it is delivered.
    void NotifyWindows(int code);

    // Set by the session thread as its last act, so a stop can wait for it without touching a freed record.
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
};
