/*
 * Holds the registered callbacks, the view pointer, the calls waiting for the view and an origin,
 * all under one mutex. Callbacks are copied under the lock and run after it is released, so one
 * may call back into this object without deadlock. Work for the view goes through post into a
 * queue, a queued Qt call wakes the view, and takePosted hands the work over in batches.
 */
#include "ZelcorControl.h"

#include "ZelcorThumbView.h"

#include <QMetaObject>

void ZelcorControl::setDbClick(ZqcDbClickCallback callback, void* user)
{
    std::lock_guard lock(mutex_);
    dbClick_ = callback;
    dbClickUser_ = user;
}

void ZelcorControl::setClick(ZqcClickCallback callback, void*)
{
    std::lock_guard lock(mutex_);
    click_ = callback;
}

void ZelcorControl::setUpdate(ZqcUpdateCallback callback, void*)
{
    std::lock_guard lock(mutex_);
    update_ = callback;
}

void ZelcorControl::setEdit(ZqcPathCallback callback, void*)
{
    std::lock_guard lock(mutex_);
    edit_ = callback;
}

void ZelcorControl::setOcr(ZqcPathCallback callback, void*)
{
    std::lock_guard lock(mutex_);
    ocr_ = callback;
}

void ZelcorControl::callDbClick(const QByteArray& path, int mode) const
{
    // Both are copied under one lock, so a callback never gets another registration's user
    // pointer.
    ZqcDbClickCallback callback;
    void* user;
    {
        std::lock_guard lock(mutex_);
        callback = dbClick_;
        user = dbClickUser_;
    }
    if (callback)
        callback(path.constData(), mode, user);
}

void ZelcorControl::callClick(const QByteArray& path, int button) const
{
    ZqcClickCallback callback;
    {
        std::lock_guard lock(mutex_);
        callback = click_;
    }
    if (callback)
        callback(path.constData(), button);
}

void ZelcorControl::callUpdate() const
{
    ZqcUpdateCallback callback;
    {
        std::lock_guard lock(mutex_);
        callback = update_;
    }
    if (callback)
        callback(0);
}

void ZelcorControl::callEdit(const QByteArray& path) const
{
    ZqcPathCallback callback;
    {
        std::lock_guard lock(mutex_);
        callback = edit_;
    }
    if (callback)
        callback(path.constData());
}

void ZelcorControl::callOcr(const QByteArray& path) const
{
    ZqcPathCallback callback;
    {
        std::lock_guard lock(mutex_);
        callback = ocr_;
    }
    if (callback)
        callback(path.constData());
}

bool ZelcorControl::attachView(ZelcorThumbView* view)
{
    std::lock_guard lock(mutex_);
    // A second view is refused and the first stays attached.
    if (view_)
        return false;
    view_ = view;
    return true;
}

void ZelcorControl::detachView()
{
    // Declared before the lock, so the dropped calls and what they captured are destroyed after
    // the mutex is released.
    std::deque<Posted> dropped;
    std::lock_guard lock(mutex_);
    view_ = nullptr;
    dropped.swap(posted_);
}

ZelcorThumbView* ZelcorControl::viewOnGuiThread() const
{
    std::lock_guard lock(mutex_);
    return view_;
}

bool ZelcorControl::post(Posted fn)
{
    std::lock_guard lock(mutex_);
    if (!view_)
        return false;
    // Only the call that finds the queue empty wakes the view: three posts in a row cause one
    // wake-up.
    const bool nudge = posted_.empty();
    posted_.push_back(std::move(fn));
    // Queued, so runPosted never runs inside this call, where the mutex is still held.
    if (nudge)
        QMetaObject::invokeMethod(view_, "runPosted", Qt::QueuedConnection);
    return true;
}

std::vector<ZelcorControl::Posted> ZelcorControl::takePosted(size_t max)
{
    std::vector<Posted> batch;
    std::lock_guard lock(mutex_);
    while (!posted_.empty() && batch.size() < max) {
        batch.push_back(std::move(posted_.front()));
        posted_.pop_front();
    }
    // post stays silent while calls wait, so without this the rest would be stranded. With five
    // waiting and max 2, the batches are 2, 2 and 1, and the first two wake the view again.
    if (!posted_.empty() && view_)
        QMetaObject::invokeMethod(view_, "runPosted", Qt::QueuedConnection);
    return batch;
}

QPoint ZelcorControl::origin() const
{
    std::lock_guard lock(mutex_);
    return origin_;
}

void ZelcorControl::setOrigin(QPoint origin)
{
    std::lock_guard lock(mutex_);
    origin_ = origin;
}
