#include "QuorvelRecordContext.h"

#include "OvInterface.h"
#include "QAssisDevWidget.h"
#include "Quorvel.h"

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

int QuorvelRecordContext::MainViewAngle() const { return int(m_window.viewAngle.load()); }

int QuorvelRecordContext::AudioIndex() const { return m_window.audioSel; }
int QuorvelRecordContext::Compression() const { return m_window.compression; }

QSize QuorvelRecordContext::AssistFrameSize() const
{
    return m_window.m_assisWidget ? m_window.m_assisWidget->GetFrameSize() : QSize();
}

QString QuorvelRecordContext::AssistModelId() const
{
    return m_window.m_assisWidget ? m_window.m_assisWidget->GetDevPid() : QString();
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
