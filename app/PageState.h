#pragma once
// The main window's page state, published to its frame router: written on the GUI thread,
// read by the router on camera threads without a lock.
#include "ViewType.h"

#include <atomic>

struct PageState
{
    // The pages exist: the router may reach their views.
    std::atomic<bool> pagesReady{false};
    // Set by ExitSoft(1); both routers drop frames from then on.
    std::atomic<bool> exiting{false};
    // The desktop page also while the zoom viewer is up.
    std::atomic<ViewType> m_CurViewType{ViewType::Video};
};
