#pragma once
// Where the device interface hands its frames: the main camera's processed pictures, the
// other cameras' pictures and the assistant window's snapshot that one of them serves; and
// the page's values the main camera's frames and captures are processed with.
// Called on camera threads only; an implementation touches no widget and waits for nothing
// on the GUI thread.
#include "ViewType.h"

#include <QImage>
#include <QRect>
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
    // taken: the path the picture took (the next free name when another file took the one asked).
    virtual void AssistSnapshotSaved(const QString &taken) = 0;
    virtual void AssistSnapshotFailed() = 0;

    // The page as the main window keeps it, read for every frame or capture; the names are
    // the window's own. What a capture of the live view takes:
    struct CaptureValues {
        bool rectSelect = false; // the live view is in rectangle-select mode
        QRect selection;         // the live view's selection, image pixels
        bool autoCrop = false;
        double viewAngle = 0;
    };
    virtual CaptureValues LiveCaptureValues() const = 0;
    // Both set: the shown picture is frozen and loses its background.
    virtual bool noBackground() const = 0;
    virtual bool paused() const = 0;
    // The page shown; the snapshot page's frames are turned by the view angle.
    virtual ViewType m_CurViewType() const = 0;
};
