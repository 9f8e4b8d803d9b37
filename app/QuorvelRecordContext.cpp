/*
 * Collects the facts a recording needs from the device interface, the main window's values and the
 * assistant window. Nothing is cached, so each call gives the state of that moment, and an absent
 * assistant window or camera list gives an empty value in place of an error.
 */
#include "QuorvelRecordContext.h"

#include "OvInterface.h"
#include "QAssisDevWidget.h"
#include "Quorvel.h"
#include "WindowParts.h"

CamDevice QuorvelRecordContext::MainCamera() const
{
    return m_ov.GetMainDevice();
}

QSize QuorvelRecordContext::MainFrameSize() const
{
    // The device interface keeps the chosen size as an index, which is turned into width and
    // height here.
    return m_ov.GetResolutionSize(m_ov.GetSizeIndex());
}

int QuorvelRecordContext::MainFrameRate() const
{
    return m_ov.GetFrameRate();
}

int QuorvelRecordContext::MainViewAngle() const { return m_window.Values().viewAngle.Whole(); }

int QuorvelRecordContext::AudioIndex() const { return m_window.audioSel; }
int QuorvelRecordContext::Compression() const { return m_window.Values().compression; }

QSize QuorvelRecordContext::AssistFrameSize() const
{
    const QAssisDevWidget *assist = m_parts.AssistWindow();
    // A default QSize is -1 by -1, so isValid() tells a missing assistant window from a real
    // frame.
    return assist ? assist->GetFrameSize() : QSize();
}

QString QuorvelRecordContext::AssistModelId() const
{
    const QAssisDevWidget *assist = m_parts.AssistWindow();
    return assist ? assist->GetDevPid() : QString();
}

int QuorvelRecordContext::CameraCount() const
{
    const QList<QCamaraDevice *> *list = m_ov.GetDeviceList();
    return list ? int(list->size()) : 0;
}

QString QuorvelRecordContext::CameraModelId(int index) const
{
    const QList<QCamaraDevice *> *list = m_ov.GetDeviceList();
    // With two cameras, indexes 0 and 1 give an id; -1, 2 or a missing list gives an empty string.
    return list && index >= 0 && index < list->size() ? list->at(index)->GetModelId() : QString();
}

CamDevice QuorvelRecordContext::CameraHandle(int index) const
{
    const QList<QCamaraDevice *> *list = m_ov.GetDeviceList();
    // Same bounds as CameraModelId, with 0 standing for no camera.
    return list && index >= 0 && index < list->size() ? list->at(index)->GetHandle() : 0;
}
