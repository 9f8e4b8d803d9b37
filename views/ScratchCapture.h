#pragma once
// A picture of the live camera written into the scratch folder for a command that goes on
// with it (text recognition): asked of the next frame as snapshots are, and waited for without
// holding the GUI thread, at most a bound. Whatever becomes of it is told once: Ready with the
// picture, or Failed with what to tell the user.
// Threads: GUI thread; the device's report arrives queued.
#include "CaptureOutcome.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <chrono>

class VideoDevice;

class ScratchCapture : public QObject
{
    Q_OBJECT
public:
    ScratchCapture(VideoDevice *device, QObject *parent);

    // Asks the next frame for the picture at path. False, and nothing asked, while an earlier
    // picture is still waited for.
    bool Request(const QString &path, bool crop, QRect rect, bool deskew, int angle);
    bool Waiting() const { return m_waiting != 0; }
    // How long a picture is waited for (tests shorten it).
    void SetBound(std::chrono::milliseconds bound) { m_bound = bound; }

    // What the user is told of a scratch picture at path that was not written: the folder is
    // full, cannot take it, or no picture came. Empty for a saved one.
    static QString FailureText(CaptureOutcome outcome, const QString &path);

signals:
    void Ready(const QString &path);
    void Failed(const QString &text);

private:
    void OnDone(int tag, int outcome);
    void OnTimeout();

    VideoDevice *m_device;
    QTimer m_timer;
    std::chrono::milliseconds m_bound{20000};
    int m_serial = 0;
    int m_waiting = 0; // the tag waited for; 0: none
    QString m_path;
};
