#pragma once

#include <map>
#include <memory>
#include <mutex>

class ZelcorControl;

// Handles 1, 2, ... for the controls of this process, guarded by a mutex.
// A stale or unknown handle finds nothing.
class ZelcorHandleTable {
public:
    static ZelcorHandleTable& instance();

    // A new control, or null when every id is taken.
    std::shared_ptr<ZelcorControl> create();
    std::shared_ptr<ZelcorControl> find(int handle) const;
    void remove(int handle);

private:
    ZelcorHandleTable() = default;

    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<ZelcorControl>> controls_;
    int next_ = 1;
};
