#include "QuorvelRecordContext.h"

#include "OvInterface.h"
#include "QAssisDevWidget.h"
#include "Quorvel.h"
#include "WindowParts.h"

CamDevice QuorvelRecordContext::MainCamera() const
{
    OvInterface *ov = GetOvInterface();
    return ov ? ov->GetMainDevice() : 0;
}

QSize QuorvelRecordContext::MainFrameSize() const
{
    OvInterface *ov = GetOvInterface();
    return ov ? ov->GetResolutionSize(ov->GetSizeIndex()) : QSize();
}

int QuorvelRecordContext::MainFrameRate() const
{
    OvInterface *ov = GetOvInterface();
    return ov ? ov->GetFrameRate() : 0;
}

int QuorvelRecordContext::MainViewAngle() const { return int(m_window.Values().viewAngle.load()); }

int QuorvelRecordContext::AudioIndex() const { return m_window.audioSel; }
int QuorvelRecordContext::Compression() const { return m_window.Values().compression; }

QSize QuorvelRecordContext::AssistFrameSize() const
{
    const QAssisDevWidget *assist = m_parts.AssistWindow();
    return assist ? assist->GetFrameSize() : QSize();
}

QString QuorvelRecordContext::AssistModelId() const
{
    const QAssisDevWidget *assist = m_parts.AssistWindow();
    return assist ? assist->GetDevPid() : QString();
}

int QuorvelRecordContext::CameraCount() const
{
    OvInterface *ov = GetOvInterface();
    const QList<QCamaraDevice *> *list = ov ? ov->GetDeviceList() : nullptr;
    return list ? int(list->size()) : 0;
}

QString QuorvelRecordContext::CameraModelId(int index) const
{
    OvInterface *ov = GetOvInterface();
    const QList<QCamaraDevice *> *list = ov ? ov->GetDeviceList() : nullptr;
    return list && index >= 0 && index < list->size() ? list->at(index)->GetModelId() : QString();
}

CamDevice QuorvelRecordContext::CameraHandle(int index) const
{
    OvInterface *ov = GetOvInterface();
    const QList<QCamaraDevice *> *list = ov ? ov->GetDeviceList() : nullptr;
    return list && index >= 0 && index < list->size() ? list->at(index)->GetHandle() : 0;
}
