#include "AbruptExitGuard.h"

#include <utility>

namespace {
// The thread's armed shutdown. Thread-local, since exit() reaches no object of ours: this is
// the process-level hook the display's C libraries leave as the only way in.
struct ArmedShutdown {
    std::function<void()> shutdown;
    ~ArmedShutdown()
    {
        if (auto run = std::exchange(shutdown, nullptr))
            run();
    }
};

ArmedShutdown &armed()
{
    thread_local ArmedShutdown slot;
    return slot;
}
} // namespace

AbruptExitGuard::AbruptExitGuard(std::function<void()> shutdown)
{
    armed().shutdown = std::move(shutdown);
}

AbruptExitGuard::~AbruptExitGuard()
{
    armed().shutdown = nullptr;
}
