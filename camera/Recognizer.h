#pragma once
// Text recognition of a picture file, one run at a time; the result is written to the file
// asked for when the run has ended. A run may start before its document is named (the picture
// is read while the teacher types the name): its reports are held until the name comes, and a
// run whose name never comes ends without a word.
// Threads: Recognize on the GUI thread; Progress on the recognizer's thread (the library's
// callback, which reaches this object through its user pointer); the rest on any thread.
// m_mutex guards the output file asked for and whether the run is named, dropped or ended
// unheard; m_running and the percentage are atomics. Nothing is taken or emitted under m_mutex.
#include "HostPort.h"
#include "OcrSaveOutcome.h"
#include "ScratchPicture.h"
#include "ovr.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

class Recognizer : public QObject
{
    Q_OBJECT
public:
    // scratch: a capture's picture kept beside its file, read in place of the file while it is that file.
    Recognizer(HostPort &host, ScratchPicture &scratch);

    // The text of the picture at imagePath goes to outPath; refused while a run is on. A
    // picture that cannot be read ends the run at once as a failure.
    void Recognize(const QString &outPath, const QString &imagePath, bool crop, QRect rect);
    // The same before the document is named; Name or Drop follows (GUI thread).
    void RecognizeAhead(const QString &imagePath, bool crop, QRect rect);
    // The run started ahead writes to outPath: its reports go out from now on, its end at once
    // when it has ended already.
    void Name(const QString &outPath);
    // The run started ahead is not wanted: it ends without a report.
    void Drop();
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
    void Run(const QString &outPath, bool named, const QString &imagePath, bool crop, QRect rect);
    // With the run claimed: sets the host's languages and starts on image, which stays the caller's.
    void Start(CamImage image, bool crop, QRect rect);
    // The run ended with result: told when named, kept until named, forgotten when dropped.
    void End(int result);

    HostPort &m_host;
    ScratchPicture &m_scratch;
    mutable std::mutex m_mutex;
    QString m_outPath;
    bool m_named = true;
    bool m_dropped = false;
    std::optional<int> m_endedUnheard;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_dialogShown{0};
    std::atomic<int> m_lastPercent{0};
};
