#pragma once
// Text recognition of a picture file, one run at a time; the result is written to the file
// asked for when the run has ended.
// Threads: Recognize on the GUI thread; Progress on the recognizer's thread (the library's
// callback, which reaches this object through its user pointer); the rest on any thread.
// m_mutex guards the output file asked for; the run's flags are atomics. Nothing is taken
// under m_mutex.
#include "HostPort.h"
#include "OcrSaveOutcome.h"
#include "ScratchPicture.h"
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
    // scratch: a capture's picture kept beside its file, read in place of the file while it is that file.
    Recognizer(HostPort &host, ScratchPicture &scratch);

    // The text of the picture at imagePath goes to outPath; refused while a run is on. A
    // picture that cannot be read ends the run at once as a failure.
    void Recognize(const QString &outPath, const QString &imagePath, bool crop, QRect rect);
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
    // The library's progress callback; user is the recognizer that started the run.
    static void ProgressCallback(int type, int value, void *user);
    // With the run claimed: sets the host's languages and starts on image, which stays the caller's.
    void Start(CamImage image, bool crop, QRect rect);

    HostPort &m_host;
    ScratchPicture &m_scratch;
    mutable std::mutex m_mutex;
    QString m_outPath;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_dialogShown{0};
    std::atomic<int> m_lastPercent{0};
};
