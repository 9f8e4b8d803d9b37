/*
 * Hands out controls under integer handles from one process-wide map, guarding the map and the
 * next id with a single mutex. Callers share ownership, so a control found just before its removal
 * lives on until they let go of it.
 */
#include "ZelcorHandleTable.h"

#include "ZelcorControl.h"

#include <climits>

ZelcorHandleTable& ZelcorHandleTable::instance()
{
    static ZelcorHandleTable table;
    return table;
}

std::shared_ptr<ZelcorControl> ZelcorHandleTable::create()
{
    std::lock_guard lock(mutex_);
    if (controls_.size() >= static_cast<size_t>(INT_MAX - 1))
        return nullptr;
    // Ids are not reused until the counter wraps, so a stale handle stays unknown.
    while (controls_.count(next_))
        next_ = next_ == INT_MAX ? 1 : next_ + 1;
    const int handle = next_;
    next_ = next_ == INT_MAX ? 1 : next_ + 1;
    auto control = std::make_shared<ZelcorControl>(handle);
    controls_.emplace(handle, control);
    return control;
}

std::shared_ptr<ZelcorControl> ZelcorHandleTable::find(int handle) const
{
    std::lock_guard lock(mutex_);
    const auto it = controls_.find(handle);
    return it == controls_.end() ? nullptr : it->second;
}

void ZelcorHandleTable::remove(int handle)
{
    // Declared outside the locked scope: when this is the last reference, the control is destroyed
    // after the mutex is released, so its destructor can call the table without a deadlock.
    std::shared_ptr<ZelcorControl> released;
    {
        std::lock_guard lock(mutex_);
        const auto it = controls_.find(handle);
        if (it == controls_.end())
            return;
        released = std::move(it->second);
        controls_.erase(it);
    }
}
