/*
 * Forwards the camera roles to the ov library's C functions. The methods fetch the handle through
 * Device() at the time of the call, so after SetDevice the next call already goes to the new
 * device, and nothing but the atomic handle is kept here. The name texts take another path: the
 * static helpers receive a handle as a parameter, so they can also name a device that is not the
 * current one.
 */
#include "UsbDeviceLink.h"

#include "OvInterface.h"

#include <QByteArray>

namespace {

// Asks `get` twice: with a null buffer for the length, then with a buffer of that length. A zero
// handle, a length of 0 or less, or a non-zero second result gives an empty string.
QString readName(CamDevice device, int (*get)(CamDevice, char *, int), bool latin1)
{
    if (!device)
        return {};
    const int length = get(device, nullptr, 0);
    if (length <= 0)
        return {};
    QByteArray buf(length, '\0');
    if (get(device, buf.data(), length) != 0)
        return {};
    // Cuts at the first NUL so that padding stays out of the name: a length of 8 holding seven
    // characters and a terminator yields seven. The bound keeps the scan inside the buffer when
    // there is no terminator.
    buf.truncate(qstrnlen(buf.constData(), length));
    return latin1 ? QString::fromLatin1(buf) : QString::fromLocal8Bit(buf);
}

} // namespace

int UsbDeviceLink::StartPreview(int sizeIndex, int outputType)
{
    return ovStartPreview(Device(), &OvInterface::VideoFrameCallback, nullptr, &OvInterface::DelayedCaptureCallback,
                          nullptr, sizeIndex, outputType, 0, 0, 0, 2);
}

int UsbDeviceLink::StopPreview() { return ovStopPreview(Device()); }
int UsbDeviceLink::PausePreview() { return ovPausePreview(Device()); }
int UsbDeviceLink::ResumePreview() { return ovResumePreview(Device()); }
int UsbDeviceLink::GetState() const { return ovGetDevState(Device()); }
int UsbDeviceLink::GetSubtype() const { return ovGetSubtype(Device()); }
int UsbDeviceLink::GetFrameRate() const { return ovGetFrameRate(Device()); }
QString UsbDeviceLink::DisplayName() const { return DisplayNameOf(Device()); }
QString UsbDeviceLink::FriendlyName() const { return FriendlyNameOf(Device()); }

int UsbDeviceLink::ResolutionCount(int outputType) const { return ovGetResolutionCountEx(Device(), outputType); }

int UsbDeviceLink::ResolutionWidth(int outputType, int index) const
{
    return ovGetResolutionWidthEx(Device(), outputType, index);
}

int UsbDeviceLink::ResolutionHeight(int outputType, int index) const
{
    return ovGetResolutionHeightEx(Device(), outputType, index);
}

bool UsbDeviceLink::ResizeResolution(int *width, int *height) const
{
    // Only -1 counts as "no enlarged size"; any other result, 0 included, returns true.
    return ovHasResizeResolution(Device(), width, height) != -1;
}

int UsbDeviceLink::GetProcAmp(int id, int query) const { return ovGetVideoProcAmp(Device(), id, query); }
int UsbDeviceLink::SetProcAmp(int id, int value) { return ovSetVideoProcAmp(Device(), id, value, 0); }
int UsbDeviceLink::GetCameraControl(int id, int query) const { return ovGetCameraControl(Device(), id, query); }

int UsbDeviceLink::SetCameraControl(int id, int value, bool automatic)
{
    return ovSetCameraControl(Device(), id, value, automatic ? 1 : 0);
}

int UsbDeviceLink::FocusOnce() { return ovSetAfactive(Device()); }

QString UsbDeviceLink::DisplayNameOf(CamDevice device)
{
    return readName(device, &ovGetDevDisplayName, true);
}

QString UsbDeviceLink::FriendlyNameOf(CamDevice device)
{
    return readName(device, &ovGetDevFriendlyName, false);
}

QString UsbDeviceLink::PidOf(const QString &displayName)
{
    // The match is case-sensitive. The mark is five characters long, hence at + 5:
    // "vid_1234&pid_5678&mi" gives "5678", and a text that ends early gives fewer than four
    // characters.
    const int at = displayName.indexOf(QLatin1String("&pid_"));
    if (at < 0)
        return {};
    return displayName.mid(at + 5, 4);
}
