#pragma once
// Video recording of the main and assistant cameras, finished files and write failures told.
// Threads: the GUI thread, but for PushFrame, which the frame thread calls for a link that
// pushes its frames into the main recording. m_pushMutex guards that recording against a
// stop: the frame thread writes under it, so a stop never finishes the file under a write.
// Nothing is taken under it.
#include "CameraCommands.h"
#include "DeviceLink.h"
#include "HostPort.h"
#include "IRecordContext.h"
#include "RecordHandle.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <mutex>

class QTimer;

class Recorder : public QObject
{
    Q_OBJECT
public:
    // commands: the link's camera commands, null without them.
    Recorder(CameraCommands *commands, const DeviceLink::Capabilities &caps, HostPort &host);

    // Camera, sizes, rates and settings come through this seam (not owned).
    void SetContext(IRecordContext *context) { m_context = context; }
    IRecordContext *Context() const { return m_context; }
    // fps: the main camera's recording rate.
    bool StartRecord(const QString &path, int fps);
    // Shows where the file went; false (recording kept for a retry) when the file was not finished.
    bool StopRecord();
    bool StartAssistRecord(const QString &path);
    // Without a message, but for a file that could not be finished (told; the recording ends).
    bool StopAssistRecord();
    // Both recordings end and their files are finished, with no message.
    void FinishRecordings();
    bool IsMainRecording() const { return m_mainRecord.Get() != 0; }
    // Frames are pushed into the main recording (any thread).
    bool IsPushingFrames() const { return m_pushing.load(); }
    static int GetAudioDevCount();
    static QString GetAudioDevName(int n);
    // The recording size: the current size as the live view turns it, fitted into 1920x1080.
    void UpdateRecordSize();
    QSize RecordSize() const { return m_recordSize; }
    // Frame thread: the processed frame goes to the main recording while frames are pushed.
    void PushFrame(CamImage image);

signals:
    // The main recording ended by itself (its file could not be written); the user was told.
    void Ended();

private:
    // turns: quarter turns clockwise of the pictures; size is that of the turned pictures.
    bool PrepareAndStart(RecordHandle &record, const QString &path, CamDevice camera, QSize size, int fps,
                         int turns);
    // Ends the frame pushes; true when they were on.
    bool StopPushingFrames();
    // Polled while recording: a write failure ends the recording, says so and where.
    void CheckRecordWrite();
    void EndFailedRecord(int failure);
    // The recording at path could not begin: the library's start error (ovVideoCapGetStartError)
    // told as its cause.
    void TellCannotStart(const QString &path, int startError);
    // The recording cap at path ended by its write failure (ovVideoCapGetWriteError): told.
    void TellEnded(int failure, const QString &path, CamVideoCap cap);

    // ovVideoCapGetWriteError: a recording waiting for its first picture's size could not begin.
    static constexpr int kNotBegun = 4;

    CameraCommands *const m_commands;
    const DeviceLink::Capabilities &m_caps;
    HostPort &m_host;
    IRecordContext *m_context = nullptr;
    QString m_recordPath;
    QString m_assistPath;
    QSize m_cameraSize; // the camera's pictures, unturned
    QSize m_recordSize;
    std::mutex m_pushMutex;
    std::atomic<bool> m_pushing{false};
    QTimer *m_recordWatch = nullptr; // child of this
    // Last, so they go first: destroying a recorder finishes its file.
    RecordHandle m_mainRecord;
    RecordHandle m_assistRecord;
};
