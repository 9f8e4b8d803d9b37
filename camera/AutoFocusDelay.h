#pragma once
// A preview's first frame asks for the camera's auto focus a while later, on the GUI thread.
// Threads: Request on the frame thread; Schedule and the timer on the GUI thread.
// m_postMutex guards nothing but the order of the frame thread's post and its slot: Qt's event
// queue is not built for the thread checker, this lock shows it the order. Nothing is taken
// under it.
#include <QObject>

#include <mutex>

class AutoFocusDelay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Frame thread: Due follows on the GUI thread after the delay.
    void Request();

signals:
    void Due();

private slots:
    void Schedule();

private:
    std::mutex m_postMutex;
};
