// The C entry points: look the handle up, then act on the view. The view is a
// widget, so calls from other threads are posted to the GUI thread.
#include "zelcor.h"

#include "ZelcorControl.h"
#include "ZelcorHandleTable.h"
#include "ZelcorThumbView.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <functional>

namespace {

bool onGuiThread()
{
    // No application object yet also counts as "not the GUI thread", so zqcInitLib then refuses.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::shared_ptr<ZelcorControl> lookUp(int handle)
{
    return ZelcorHandleTable::instance().find(handle);
}

// -1 without a view. Off the GUI thread the call is posted and reports 0.
int withView(int handle, const std::function<int(ZelcorThumbView*)>& fn)
{
    // This shared pointer keeps the control alive until the call returns, whatever fn does to the
    // view.
    const auto control = lookUp(handle);
    if (!control)
        return -1;
    if (onGuiThread()) {
        ZelcorThumbView* view = control->viewOnGuiThread();
        return view ? fn(view) : -1;
    }
    // fn is captured by value: the caller's reference is gone by the time the posted call runs.
    // Its result is dropped, so 0 here means only that the call was queued.
    return control->post([fn](ZelcorThumbView* view) { fn(view); }) ? 0 : -1;
}

} // namespace

extern "C" {

int zqcCreateThumbnail(void)
{
    const auto control = ZelcorHandleTable::instance().create();
    return control ? control->handle() : -1;
}

int zqcInitLib(int handle, uintptr_t host, int, int originX, int originY)
{
    const auto control = lookUp(handle);
    // The thread test must come before viewOnGuiThread(), which the short circuit then never
    // reaches from another thread. A handle that already has a view is refused, so it never gets a
    // second one.
    if (!control || host == 0 || !onGuiThread() || control->viewOnGuiThread())
        return -1;
    // Finds only widgets of this Qt application; another process's window id yields null and so
    // -1.
    QWidget* widget = QWidget::find(static_cast<WId>(host));
    if (!widget)
        return -1;
    control->setOrigin(QPoint(originX, originY));
    // Owned by the host: it dies with it and frees the handle then.
    new ZelcorThumbView(control, widget);
    return 0;
}

int zqcSetDbClick(int handle, ZqcDbClickCallback callback, void* user)
{
    const auto control = lookUp(handle);
    if (!control)
        return -1;
    // Kept in the control, not the view, so a callback can be registered before zqcInitLib and no
    // call is posted for it.
    control->setDbClick(callback, user);
    return 0;
}

int zqcSetLclk(int handle, ZqcClickCallback callback, void* user)
{
    const auto control = lookUp(handle);
    if (!control)
        return -1;
    control->setClick(callback, user);
    return 0;
}

int zqcSetUpdate(int handle, ZqcUpdateCallback callback, void* user)
{
    const auto control = lookUp(handle);
    if (!control)
        return -1;
    control->setUpdate(callback, user);
    return 0;
}

int zqcSetEdit(int handle, ZqcPathCallback callback, void* user)
{
    const auto control = lookUp(handle);
    if (!control)
        return -1;
    control->setEdit(callback, user);
    return 0;
}

int zqcSetOcr(int handle, ZqcPathCallback callback, void* user)
{
    const auto control = lookUp(handle);
    if (!control)
        return -1;
    control->setOcr(callback, user);
    return 0;
}

int zqcReSizes(int handle, int originX, int originY)
{
    const auto control = lookUp(handle);
    if (!control)
        return -1;
    // Stored at once on the calling thread, even when there is no view and the call goes on to
    // return -1; only followHost() may be posted.
    control->setOrigin(QPoint(originX, originY));
    return withView(handle, [](ZelcorThumbView* view) {
        view->followHost();
        return 0;
    });
}

int zqcSetLanguage(int handle, int code)
{
    // Nothing is kept for later: on the GUI thread, a call before zqcInitLib returns -1 and the
    // code is lost.
    return withView(handle, [code](ZelcorThumbView* view) {
        view->setLanguage(code);
        return 0;
    });
}

int zqcRclk(int handle, int x, int y)
{
    return withView(handle, [x, y](ZelcorThumbView* view) {
        view->rightPress(QPoint(x, y));
        return 0;
    });
}

int zqcStopAddimage(int handle)
{
    return withView(handle, [](ZelcorThumbView* view) {
        view->stopAdding();
        return 0;
    });
}

int zqcRemoveAll(int handle, int)
{
    return withView(handle, [](ZelcorThumbView* view) {
        view->removeAllItems();
        return 0;
    });
}

int zqcRestartThread(int handle)
{
    return withView(handle, [](ZelcorThumbView* view) {
        view->restart();
        return 0;
    });
}

int zqcAddImages(int handle, const char* path)
{
    if (!path || !*path)
        return -1;
    // A deep copy, because a posted call may run after the caller has freed or reused its buffer.
    const QByteArray bytes(path);
    return withView(handle, [bytes](ZelcorThumbView* view) { return view->addPath(bytes); });
}

} // extern "C"
