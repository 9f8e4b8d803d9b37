#pragma once
#include "FrameTap.h"
#include "MessageLog.h"
#include "vistrel.h"

// A virtual window on the calling thread with its frame tap (keeping the last `keep` frames).
struct TapWindow {
    MessageLog log;
    FrameTap tap;
    HWND hwnd = 0;
    TapWindow(int width, int height, size_t keep = 4) : tap(keep)
    {
        hwnd = VistrelHost_CreateWindow(0, width, height, &MessageLog::Proc, &log);
        VistrelHost_SetFrameTap(hwnd, &FrameTap::Tap, &tap);
    }
    ~TapWindow() { VistrelHost_DestroyWindow(hwnd); }
    TapWindow(const TapWindow&) = delete;
    TapWindow& operator=(const TapWindow&) = delete;
};
