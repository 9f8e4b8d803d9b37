#pragma once
// Where the device interface hands its frames: the main camera's processed pictures, the
// other cameras' pictures and the assistant window's snapshot that one of them serves.
// Called on camera threads only; an implementation touches no widget and waits for nothing
// on the GUI thread.
#include <QImage>
#include <QString>

class FrameSink
{
public:
    virtual ~FrameSink() = default;

    // A processed frame of the main camera; modelId is set on a preview's first frame.
    virtual void DispatchVideoFrame(const QImage &image, const QString &modelId) = 0;
    // A frame of another camera, by model id.
    virtual void DispatchDeviceFrame(const QImage &image, const QString &modelId) = 0;

    // True when the assistant window shows a camera of modelId and has a snapshot pending;
    // angle and path are filled.
    virtual bool PendingAssistSnapshot(const QString &modelId, float *angle, QString *path) = 0;
    // The pending snapshot was saved, or could not be: the mark clears and the window is told.
    virtual void AssistSnapshotSaved() = 0;
    virtual void AssistSnapshotFailed() = 0;
};
