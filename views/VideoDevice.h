#pragma once

#include "CaptureOutcome.h"

#include <QObject>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

// What the video page and its live view ask of the device interface. The program
// adapts the device interface to it; tests give a recording fake.
class VideoDevice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoDevice() override;

    virtual QString GetModelPid() = 0;
    virtual bool IsPortraitModel() = 0;

    // Snapshot of the live picture, written by the camera thread; ScanFinished follows.
    virtual void RequestCapture(const QString &path, bool crop, QRect rect, bool deskew, int angle) = 0;
    // The next frame's picture written to path by the camera thread, as a snapshot is;
    // CaptureDone(tag, ...) follows whatever becomes of it (tag not 0).
    virtual void RequestCaptureFor(int tag, const QString &path, bool crop, QRect rect, bool deskew, int angle) = 0;
    // The current picture written to path before the call returns.
    virtual CaptureOutcome CaptureToFile(const QString &path, bool crop, QRect rect, bool deskew, int angle,
                                         int tag) = 0;
    // The frame-processing switch: off holds the picture still.
    virtual void SetFrameProcessing(bool on) = 0;
    // The size the live view draws the camera's picture at, along the picture's own axes;
    // invalid while it shows none. A device may decode its pictures no larger for showing.
    virtual void SetShownSize(QSize) {}

    virtual void SetColorModeColor() = 0;
    virtual void SetColorModeInverse() = 0;
    virtual void SetColorModeGray() = 0;
    virtual void SetColorModeBinary() = 0;
    virtual void SetThresholdOn(bool on) = 0;
    virtual void SetAutoScan(bool on) = 0;

    virtual void StopPreview() = 0;
    virtual void StartPreview() = 0;
    virtual void StartPreviewSize1() = 0;
    virtual void ReopenDevice() = 0;
    virtual void SetOutputType(int type) = 0;
    // True when the main camera switched to frame size index.
    virtual bool SetResolution(int index) = 0;
    virtual int QueryResolutionCount() = 0;
    virtual QSize GetResolutionSize(int index) = 0;
    // The camera's place in its own size list: -1 until known, or without one.
    virtual int GetResolutionPosition() = 0;
    // The camera's first picture has come.
    virtual bool HasFirstFrame() = 0;
    virtual bool HasMainCamera() = 0;

    virtual bool SelectModelPreset(int mode) = 0;
    virtual void ApplyModelPreset() = 0;

    // Text recognition of picture, started while its document is being named; then the
    // document named (its text written there) or dropped (no document, no report).
    virtual void RecognizeAhead(const QString &picture, bool crop, QRect rect) = 0;
    virtual void NameRecognition(const QString &output) = 0;
    virtual void DropRecognition() = 0;
    // The document's detected corners in image pixels.
    virtual QPolygon GetDocumentCorners() = 0;

signals:
    // Emitted on the camera thread when a requested snapshot is on disk.
    void ScanFinished();
    // Emitted on the camera thread when a requested snapshot could not be written at path.
    // why: a SaveRefusal.
    void ScanFailed(const QString &path, int why);
    // A requested snapshot found no picture: refused at once, or dropped when the picture went.
    void CaptureRefused();
    // The end of a RequestCaptureFor; outcome is a CaptureOutcome (any thread).
    void CaptureDone(int tag, int outcome);
    void ChangeRusoluSpliteOnDraw(int count);
    // The camera now delivers the size last asked for (from the camera's command thread, or at
    // once where the switch is synchronous).
    void ChangedResolut();
};
