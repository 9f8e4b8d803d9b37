#pragma once
// Text recognition of a picture file or of the main camera's next frame, one run at a time;
// the result is written to the file asked for when the run has ended.
// Threads: Recognize on the GUI thread; ServeFrame on the frame thread; Progress on the
// recognizer's thread; the rest on any thread. m_mutex guards the output file and region
// asked for (published before the frame's flag); the run's flags are atomics. Nothing is
// taken under m_mutex.
#include "HostPort.h"
#include "OcrSaveOutcome.h"
#include "ovr.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <atomic>
#include <mutex>

class Recognizer : public QObject
{
    Q_OBJECT
public:
    // progress: where the library reports the run (it calls Progress in turn).
    Recognizer(HostPort &host, OvrOcrCallback progress);

    // The text of the picture at imagePath, or of the next frame when it is empty, goes to
    // outPath; refused while a run is on.
    void Recognize(const QString &outPath, const QString &imagePath, bool crop, QRect rect);
    // Frame thread: starts the recognition of this frame when one was asked for.
    void ServeFrame(CamImage frame);
    // A recognition waits for the next frame.
    bool FrameWanted() const { return m_frameWanted.load(); }
    // type 2: the percentage done; type 1: the run ended with value.
    void Progress(int type, int value);
    // Writes the last recognition to the output file.
    OcrSaveOutcome SaveResult();
    QString OutputPath() const;
    bool IsRunning() const { return m_running.load(); }
    int DialogShown() const { return m_dialogShown.load(); }
    void SetDialogShown(int shown) { m_dialogShown.store(shown); }

signals:
    void Finished(int result);
    void PercentChanged(int flag, int percent);

private:
    // With the run claimed: sets the host's languages and starts on image, which stays the caller's.
    void Start(CamImage image, bool crop, QRect rect);

    HostPort &m_host;
    const OvrOcrCallback m_progress;
    mutable std::mutex m_mutex;
    QString m_outPath;
    bool m_crop = false;
    QRect m_rect;
    std::atomic<bool> m_frameWanted{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_dialogShown{0};
    std::atomic<int> m_lastPercent{0};
};
