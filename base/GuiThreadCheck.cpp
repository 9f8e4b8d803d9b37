/*
 * Compares the calling thread with the application object's thread and, on a mismatch, either ends
 * the process through qFatal or returns false, as the action says.
 */
#include "GuiThreadCheck.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <atomic>

OffGuiThread OffGuiThreadAction()
{
#ifdef LUMARO_STRICT_THREAD_CHECK
    return OffGuiThread::Stop;
#else
    return OffGuiThread::LogOnce;
#endif
}

bool CheckGuiThread(const char *where, OffGuiThread action)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return true;
    if (action == OffGuiThread::Stop)
        qFatal("%s called off the GUI thread", where);
    // One flag serves all callers: after the first message, calls from other places are still
    // refused but not logged.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true))
        qCritical("%s called off the GUI thread; refused (logged once)", where);
    return false;
}
