#pragma once
// Widgets are the GUI thread's: a widget's frame entry checks that it runs there. Always on,
// cheap (one thread-local read), and loud: a widget touched from a camera thread is a race
// that would otherwise show only now and then.
#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

inline void CheckGuiThread(const char *where)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        qFatal("%s called off the GUI thread", where);
}
