#include "AutoFocusDelay.h"

#include <QTimer>

namespace {
constexpr int kAutoFocusDelayMs = 2000;
} // namespace

void AutoFocusDelay::Request()
{
    // By name, so no functor object is shared with the GUI thread; the event is made under
    // the lock the slot takes before Qt frees it there.
    std::lock_guard lock(m_postMutex);
    QMetaObject::invokeMethod(this, "Schedule", Qt::QueuedConnection);
}

void AutoFocusDelay::Schedule()
{
    {
        std::lock_guard lock(m_postMutex);
    }
    QTimer::singleShot(kAutoFocusDelayMs, this, &AutoFocusDelay::Due);
}
