#pragma once
#include "vistrel.h"
#include "window/MessageQueue.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

// The host windows known to the library: 32-bit ids standing for window handles, each bound to the
// thread that created it. SendMessage keeps the synchronous, owner-thread delivery hosts expect.
class HostWindowRegistry {
public:
    static constexpr std::chrono::milliseconds kSendLimit{10000};

    struct WindowInfo {
        unsigned long x11Window = 0;
        int width = 0;
        int height = 0;
        VistrelFrameTap tap = nullptr;
        void* tapUser = nullptr;
    };

    static HostWindowRegistry& Instance();

    HWND CreateWindow(unsigned long x11Window, int width, int height, VistrelWindowProc proc, void* user);
    int DestroyWindow(HWND hwnd);
    int SetWindowSize(HWND hwnd, int width, int height);
    int SetFrameTap(HWND hwnd, VistrelFrameTap tap, void* user);
    bool IsWindow(HWND hwnd) const;
    bool GetWindowInfo(HWND hwnd, WindowInfo& info) const;

    // Runs the window's procedure on its owner thread and returns its result; 0 when the window is
    // unknown, destroyed, its owner has ended, or the owner does not pump within kSendLimit.
    intptr_t SendMessage(HWND hwnd, unsigned int msg, uintptr_t wParam, intptr_t lParam);
    // Delivers the calling thread's waiting messages; returns how many procedures ran.
    int PumpMessages();
    int MessageFd();

    // The thread that owned queue has ended: its windows are gone.
    void ForgetQueue(const MessageQueue* queue);

private:
    HostWindowRegistry() = default;
    ~HostWindowRegistry() = delete;

    struct Window {
        unsigned long x11Window = 0;
        int width = 0;
        int height = 0;
        VistrelWindowProc proc = nullptr;
        void* user = nullptr;
        VistrelFrameTap tap = nullptr;
        void* tapUser = nullptr;
        std::shared_ptr<MessageQueue> owner;
    };

    mutable std::mutex mutex_;
    std::map<HWND, Window> windows_;
    uint64_t nextId_ = 1;
};
