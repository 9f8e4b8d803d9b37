/*
 * Runs a piece of work once, on the first painted picture or the timer, whichever comes first.
 */
#include "FirstPictureWork.h"

#include "QVideoShowWidget.h"

FirstPictureWork::FirstPictureWork(QVideoShowWidget *view, std::chrono::milliseconds bound,
                                   std::function<void()> work, QObject *parent)
    : QObject(parent)
    , m_work(std::move(work))
{
    // Queued: after the paint that drew it.
    if (view)
        m_shown = connect(view, &QVideoShowWidget::FirstPicturePainted, this, &FirstPictureWork::Run,
                          Qt::QueuedConnection);
    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, &FirstPictureWork::Run);
    m_bound.start(bound);
}

void FirstPictureWork::Run()
{
    if (!m_work)
        return;
    m_bound.stop();
    disconnect(m_shown);
    // Emptied before the call: a queued signal still arriving, or an event loop inside the work,
    // finds nothing left to run.
    const std::function<void()> work = std::move(m_work);
    m_work = nullptr;
    work();
}
