/*
 * Passes the video page's device calls on to one OvInterface and re-emits that object's signals as
 * its own, so a page can listen to this object alone. The constructor makes the signal links once.
 * Most calls go straight through with their arguments unchanged. The resolution change may add a
 * signal, and the first-frame and document-corner answers are worked out here from what the
 * interface returns.
 */
#include "OvVideoDevice.h"

#include "OvInterface.h"

OvVideoDevice::OvVideoDevice(OvInterface *ov, QObject *parent) : VideoDevice(parent), m_ov(ov)
{
    // Both come from camera threads; the page's slots run queued on the GUI thread.
    connect(m_ov, &OvInterface::ScanFinished, this, &VideoDevice::ScanFinished);
    // All the links use the default connection type: a signal emitted on another thread is queued
    // to the thread this object lives in, while one from the same thread is re-emitted at once,
    // inside the interface's own emit.
    connect(m_ov, &OvInterface::ScanFailed, this, &VideoDevice::ScanFailed);
    connect(m_ov, &OvInterface::CaptureRefused, this, &VideoDevice::CaptureRefused);
    connect(m_ov, &OvInterface::CaptureDone, this, &VideoDevice::CaptureDone);
    connect(m_ov, &OvInterface::ChangeRusoluSpliteOnDraw, this, &VideoDevice::ChangeRusoluSpliteOnDraw);
    connect(m_ov, &OvInterface::ChangedResolut, this, &VideoDevice::ChangedResolut);
}

QString OvVideoDevice::GetModelPid() { return m_ov->GetModelPid(); }
bool OvVideoDevice::IsPortraitModel() { return m_ov->IsPortraitModel(); }
void OvVideoDevice::RequestCapture(const QString &path, bool crop, QRect rect, bool deskew, int angle)
{
    m_ov->RequestCapture(path, crop, rect, deskew, angle);
}
void OvVideoDevice::RequestCaptureFor(int tag, const QString &path, bool crop, QRect rect, bool deskew, int angle)
{
    m_ov->RequestCaptureFor(tag, path, crop, rect, deskew, angle);
}
// The outcome is the return value here, while the two Request calls return nothing. The tag comes
// last in this call but first in RequestCaptureFor.
CaptureOutcome OvVideoDevice::CaptureToFile(const QString &path, bool crop, QRect rect, bool deskew, int angle,
                                            int tag)
{
    return m_ov->CaptureToFile(path, crop, rect, deskew, angle, tag);
}
void OvVideoDevice::SetFrameProcessing(bool on) { m_ov->SetFrameProcessingOn(on); }
void OvVideoDevice::SetShownSize(QSize size) { m_ov->SetShownSize(size); }
void OvVideoDevice::SetColorModeColor() { m_ov->SetColorModeColor(); }
void OvVideoDevice::SetColorModeInverse() { m_ov->SetColorModeInverse(); }
void OvVideoDevice::SetColorModeGray() { m_ov->SetColorModeGray(); }
void OvVideoDevice::SetColorModeBinary() { m_ov->SetColorModeBinary(); }
void OvVideoDevice::SetThresholdOn(bool on) { m_ov->SetThresholdOn(on); }
void OvVideoDevice::SetAutoScan(bool on) { m_ov->SetAutoScan(on); }
void OvVideoDevice::StopPreview() { m_ov->StopPreview(); }
void OvVideoDevice::StartPreview() { m_ov->StartPreview(); }
void OvVideoDevice::StartPreviewSize1() { m_ov->StartPreviewSize1(0); } // the restart begins at the first size
void OvVideoDevice::ReopenDevice() { m_ov->ReopenDevice(); }
void OvVideoDevice::SetOutputType(int type) { m_ov->SetOutputType(type); }
bool OvVideoDevice::SetResolution(int index)
{
    // Kept so that a refused change emits nothing here. After a successful one on a USB camera,
    // directly connected slots run inside this call, before the caller sees true.
    const bool ok = m_ov->SetResolution(index);
    // A USB camera has switched when the call returns; a command link reports it later.
    if (ok && m_ov->HasUsbCamera())
        emit ChangedResolut();
    return ok;
}
int OvVideoDevice::QueryResolutionCount() { return m_ov->QueryResolutionCount(); }
QSize OvVideoDevice::GetResolutionSize(int index) { return m_ov->GetResolutionSize(index); }
int OvVideoDevice::GetResolutionPosition() { return m_ov->GetResolutionPosition(); }
// A size is empty when either side is zero or less, so 640 x 0 still counts as no first frame.
bool OvVideoDevice::HasFirstFrame() { return !m_ov->GetFirstFrameSize().isEmpty(); }
// True means the main camera is open; being plugged in is not enough.
bool OvVideoDevice::HasMainCamera() { return m_ov->IsMainCameraOpen(); }
bool OvVideoDevice::SelectModelPreset(int mode) { return m_ov->SelectModelPreset(mode); }
void OvVideoDevice::ApplyModelPreset() { m_ov->ApplyModelPreset(); }
void OvVideoDevice::RecognizeAhead(const QString &picture, bool crop, QRect rect)
{
    m_ov->RecognizeAhead(picture, crop, rect);
}

// No picture is passed, here or in DropRecognition, so the call itself does not say which
// RecognizeAhead it concerns.
void OvVideoDevice::NameRecognition(const QString &output)
{
    m_ov->NameRecognition(output);
}

void OvVideoDevice::DropRecognition()
{
    m_ov->DropRecognition();
}
QPolygon OvVideoDevice::GetDocumentCorners()
{
    // The corners keep the order the interface gives them. With none the polygon is empty, so a
    // caller must check its size before indexing.
    QPolygon out;
    for (const QPoint &p : m_ov->GetDocumentCorners())
        out << p;
    return out;
}
