/*
 * Wraps one library camera and passes calls on to it through an atomic handle, which is 0 once
 * released. Types, count and model id are read on construction. Reopening swaps the handle for a
 * new one and starts a preview, whose frames go through OvInterface, and the outcome is told by
 * OpenFinished.
 */
#include "QCamaraDevice.h"

#include "OvInterface.h"
#include "UsbDeviceLink.h"

QCamaraDevice::QCamaraDevice(QObject *parent, CamDevice handle, int index)
    : QObject(parent)
    , m_handle(handle)
    , m_index(index)
{
    m_subtype = ovGetSubtype(handle);
    m_type = ovGetDevOvardType(handle);
    m_count = ovGetResolutionCountEx(handle, m_subtype < 2 ? 1 : 2);
    m_modelId = GetPid();
}

QCamaraDevice::~QCamaraDevice()
{
    const CamDevice handle = GetHandle();
    if (handle && ovGetDevState(handle) != 0)
        ovStopPreview(handle);
}

int QCamaraDevice::ReleaseDevice()
{
    // The handle is cleared in the same step that reads it, so the destructor finds 0 and does not
    // stop a released camera.
    return ovReleaseDevice(m_handle.exchange(0));
}

int QCamaraDevice::GetState() const
{
    return ovGetDevState(GetHandle());
}

QString QCamaraDevice::GetFriendlyName() const
{
    return UsbDeviceLink::FriendlyNameOf(GetHandle());
}

QString QCamaraDevice::GetPid() const
{
    return UsbDeviceLink::PidOf(UsbDeviceLink::DisplayNameOf(GetHandle()));
}

int QCamaraDevice::GetResolutionCountFor(int type) const
{
    return type == m_subtype ? m_count : ovGetResolutionCountEx(GetHandle(), type);
}

QSize QCamaraDevice::GetResolutionSize(int index, int type) const
{
    const CamDevice handle = GetHandle();
    return {ovGetResolutionWidthEx(handle, type, index), ovGetResolutionHeightEx(handle, type, index)};
}

int QCamaraDevice::Reopen(int sizeIndex)
{
    // Subtype 3 is previewed with output type 2. The 0 returned says nothing of success;
    // OpenFinished does.
    ReopenWith(m_subtype == 3 ? 2 : m_subtype, sizeIndex);
    return 0;
}

void QCamaraDevice::ReopenWith(int outputType, int sizeIndex)
{
    const CamDevice old = GetHandle();
    // Read before the release, while the old handle still stands for a camera. A negative index
    // leaves the handle 0 and keeps the former index and model id.
    const int index = ovGetDevIndex(old);
    ovReleaseDevice(old);
    m_handle.store(index >= 0 ? ovCreateDevice(1, index) : 0);
    if (index >= 0) {
        m_index = index;
        m_modelId = GetPid();
    }
    if (OvInterface *ov = GetOvInterface())
        ov->TakeListPlace(this);
    const int r = ovStartPreview(GetHandle(), &OvInterface::AssistFrameThunk, nullptr, nullptr, nullptr, sizeIndex,
                                 outputType, 0, 0, 0, 2);
    // Results other than 0 and -1 are not signalled.
    if (r == 0 || r == -1)
        emit OpenFinished(r);
}

int QCamaraDevice::Pause()
{
    // Pausing needs state 2 and resuming state 3; otherwise -1 comes back without a library call.
    return GetState() == 2 ? ovPausePreview(GetHandle()) : -1;
}

int QCamaraDevice::Resume()
{
    return GetState() == 3 ? ovResumePreview(GetHandle()) : -1;
}

int QCamaraDevice::StopPreview()
{
    return ovStopPreview(GetHandle());
}

void QCamaraDevice::AssistFrameCallback(CamDevice device, CamImage frame)
{
    if (OvInterface *ov = GetOvInterface())
        ov->ProcessAssistFrame(device, frame);
}
