#pragma once
// The main window's page state, published to its frame router: written on the GUI thread,
// read by the router on camera threads without a lock.
#include <atomic>

struct PageState
{
    // The pages exist: the router may reach their views.
    std::atomic<bool> pagesReady{false};
    // Set by ExitSoft(1); both routers drop frames from then on.
    std::atomic<bool> exiting{false};
    // 0 video, 1 snapshot, 2 directory, 3 comparison, 6 desktop or zoom viewer.
    std::atomic<int> m_CurViewType{0};
};
