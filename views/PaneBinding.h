#pragma once
// Which comparison pane shows the one camera when panes bind by position (Wi-Fi program):
// the first pane found active binds, and stays bound until it lets the camera go.
// Threads: written by the frame router under the page's pane-list read lock and cleared on
// the GUI thread; both fields are atomics, and the index is checked against the list on
// every frame.
#include <atomic>

struct PaneBinding
{
    std::atomic<bool> bound{false};
    std::atomic<int> index{-1};

    void Clear()
    {
        bound = false;
        index = -1;
    }
};
