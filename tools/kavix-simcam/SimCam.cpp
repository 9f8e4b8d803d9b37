/*
 * Runs the camera's server on a thread of its own and gives callers a blocking interface to it.
 * start moves the server to the new thread and then has it listen there; state and stop post their
 * work the same way. Results travel in shared objects, so a job that runs after its caller stopped
 * waiting still writes to live memory.
 */
#include "SimCam.h"

#include "SimCamServer.h"

#include <QThread>

#include <future>

SimCam::SimCam(SimCamOptions options) : m_options(std::move(options)) {}

SimCam::~SimCam()
{
    stop();
}

// start copies the observer into the server, so one set later is not seen until the next start.
void SimCam::setPartObserver(std::function<void(qint64, const QByteArray &)> observer)
{
    m_observer = std::move(observer);
}

// Must not be called on the camera's own thread: the queued job could not run while that thread
// waits for it. False means the wait ran out, not that the job was cancelled; it may still run
// later.
bool SimCam::runOnCameraThread(const std::function<void()> &job)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    QMetaObject::invokeMethod(
        m_server.get(),
        [job, done] {
            job();
            done->set_value();
        },
        Qt::QueuedConnection);
    return finished.wait_for(callBound) == std::future_status::ready;
}

bool SimCam::start(QString *error)
{
    if (m_server)
        return true;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("simcam"));
    m_server = std::make_unique<SimCamServer>(m_options);
    m_server->partSent = m_observer;
    // Moved before listen is posted, so that listening begins on the thread whose event loop
    // serves it.
    m_server->moveToThread(m_thread.get());
    m_thread->start();
    auto result = std::make_shared<std::pair<bool, QString>>(false, QString());
    const bool answered = runOnCameraThread([this, result] {
        result->first = m_server->listen(result->second);
        m_port = m_server->port();
    });
    if (!answered || !result->first) {
        if (error)
            *error = answered ? result->second : QStringLiteral("the camera thread did not answer");
        stop();
        return false;
    }
    return true;
}

void SimCam::stop()
{
    if (!m_server)
        return;
    // Each wait has its own bound of 10 s, so stop can block for about 20 s: one for the shutdown,
    // one for the thread's end.
    runOnCameraThread([this] { m_server->shutdown(); });
    // Deleted on its own thread: the thread's end runs the deferred delete.
    m_server.release()->deleteLater();
    m_thread->quit();
    if (!m_thread->wait(QDeadlineTimer(std::chrono::duration_cast<std::chrono::milliseconds>(callBound)))) {
        qWarning("kavix-simcam: the camera thread did not end in time");
        (void)m_thread.release(); // still running: it must outlive its own run
        return;
    }
    m_thread.reset();
}

QJsonObject SimCam::state()
{
    if (!m_server)
        return {};
    auto result = std::make_shared<QJsonObject>();
    runOnCameraThread([this, result] { *result = m_server->state(); });
    return *result;
}
