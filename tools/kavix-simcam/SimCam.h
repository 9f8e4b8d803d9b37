#pragma once
// The simulated Wi-Fi camera as an object: its server runs on a thread of its
// own, so a test can start it in-process and call the blocking library
// against it. The program kavix-simcam wraps the same class.
//
// Threads: the server and everything it owns live on the camera's thread;
// the calls below post to it and wait a bounded time.
#include "SimCamOptions.h"

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QThread;
class SimCamServer;

class SimCam {
public:
    static constexpr std::chrono::seconds callBound{10};

    explicit SimCam(SimCamOptions options);
    ~SimCam();
    SimCam(const SimCam &) = delete;
    SimCam &operator=(const SimCam &) = delete;

    // Binds 127.0.0.1 at the options' port; false with a reason when it cannot.
    bool start(QString *error = nullptr);
    quint16 port() const { return m_port; }
    void stop();
    // What GET /sim/state answers; empty when the camera is not running.
    QJsonObject state();
    // Set before start: sees every part's sequence number and bytes as it goes out.
    void setPartObserver(std::function<void(qint64, const QByteArray &)> observer);

private:
    bool runOnCameraThread(const std::function<void()> &job);

    SimCamOptions m_options;
    std::function<void(qint64, const QByteArray &)> m_observer;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<SimCamServer> m_server;
    quint16 m_port = 0;
};
