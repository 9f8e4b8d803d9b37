#pragma once
// What the device interface needs from the main window. The window implements it and
// attaches itself; the camera threads reach it only while it is attached. Frames, and the
// page's values they are processed with, go through the frame sink instead (FrameSink).
#include "RecordStartCause.h"

#include <QString>

class QCamaraDevice;
class QReadWriteLock;

class OvHost
{
public:
    virtual ~OvHost() = default;

    // A new snapshot file name. Called on library threads: must be thread-safe and must
    // never answer a file that already exists.
    virtual QString NewSaveFileName() = 0;
    // A picture saved under such a name took the next free one (another file took that
    // meanwhile); any thread.
    virtual void PictureTookName(const QString &asked, const QString &taken) = 0;

    virtual int ocrLanguageMask() const = 0;

    // Held for writing while a snapshot file is written.
    virtual QReadWriteLock &captureLock() = 0;

    // Cameras arriving and leaving (GUI thread), by model id. A camera that left is already
    // out of the device list; recordingGoesOn: it was the main camera of a running
    // recording, which keeps its last picture until the camera comes back.
    virtual void HandleAddDev(const QString &modelId) = 0;
    virtual void HandleDeleteDve(const QString &modelId, bool recordingGoesOn) = 0;

    // The settings fields of the size index and output type.
    virtual void SetVideoSizeField(int sizeIndex) = 0;
    virtual void SetVideoOutPicField(int outputType) = 0;

    // A hardware button's command; the host posts it to the GUI thread's toolbar handler.
    virtual void PostBtClick(int commandId) = 0;

    // The assistant window's camera (GUI thread): the camera it shows, or null.
    virtual QCamaraDevice *AssistCamera() const = 0;
    virtual void SetAssistCamera(QCamaraDevice *device) = 0;

    // What recording tells the user (GUI thread); the host words it and shows it. The
    // recording at path could not start, and why; it ended by the recorder's write failure (1:
    // the disk is full); it was saved.
    virtual void RecordCannotStart(const QString &path, RecordStartCause cause) = 0;
    virtual void RecordStopped(int failure, const QString &path) = 0;
    virtual void RecordSaved(const QString &path) = 0;
};
