/*
 * Lets the video page work through VideoDevice while a borrowed OvInterface does the work. The
 * pointer is the only member, so nothing is cached and answers are asked for anew at each call.
 */
#pragma once

#include "VideoDevice.h"

class OvInterface;

// The video page's device seam over the program's device interface.
class OvVideoDevice : public VideoDevice
{
    Q_OBJECT
public:
    // ov must not be null: the constructor connects to its signals and no method checks it. A
    // parent deletes this object, but never ov.
    explicit OvVideoDevice(OvInterface *ov, QObject *parent = nullptr);

    QString GetModelPid() override;
    bool IsPortraitModel() override;
    void RequestCapture(const QString &path, bool crop, QRect rect, bool deskew, int angle) override;
    void RequestCaptureFor(int tag, const QString &path, bool crop, QRect rect, bool deskew, int angle) override;
    CaptureOutcome CaptureToFile(const QString &path, bool crop, QRect rect, bool deskew, int angle, int tag) override;
    void SetFrameProcessing(bool on) override;
    void SetShownSize(QSize size) override;
    void SetColorModeColor() override;
    void SetColorModeInverse() override;
    void SetColorModeGray() override;
    void SetColorModeBinary() override;
    void SetThresholdOn(bool on) override;
    void SetAutoScan(bool on) override;
    void StopPreview() override;
    void StartPreview() override;
    void StartPreviewSize1() override;
    void ReopenDevice() override;
    void SetOutputType(int type) override;
    // False means the change was refused. After true, ChangedResolut may already have been emitted
    // or may still be to come, so a caller should connect before calling.
    bool SetResolution(int index) override;
    int QueryResolutionCount() override;
    QSize GetResolutionSize(int index) override;
    int GetResolutionPosition() override;
    bool HasFirstFrame() override;
    bool HasMainCamera() override;
    bool SelectModelPreset(int mode) override;
    void ApplyModelPreset() override;
    void RecognizeAhead(const QString &picture, bool crop, QRect rect) override;
    void NameRecognition(const QString &output) override;
    void DropRecognition() override;
    QPolygon GetDocumentCorners() override;

private:
    OvInterface *m_ov; // not owned; outlives the page
};
