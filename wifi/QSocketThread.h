#pragma once
// The camera library keeps its own sockets; this thread has nothing to do and is never started.
#include <QThread>

class QSocketThread : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;

protected:
    void run() override {}
};
