// Device calls: cameras, previews, frame sizes, controls and buttons.
#include "ControlMapper.h"
#include "DeviceManager.h"
#include "TestControl.h"
#include "ov.h"

#include <cstring>

using namespace ov;

namespace {

// The device of a handle while its camera is still there.
std::shared_ptr<CameraDevice> present(CamDevice dev)
{
    // The returned shared_ptr keeps the device object alive to the end of the calling function,
    // even if the handle is released meanwhile. The removed flag is read only at this moment, so a
    // camera can still vanish right after the check.
    auto d = DeviceManager::instance().device(dev);
    return d && !d->source()->removed.load() ? d : nullptr;
}

// Shared by the two name getters. A null buf asks for the room needed, terminator included, so a
// 5-byte name gives 6 and the caller can allocate before a second call. A buffer without room for
// the terminator gives -1. A name cut to fit still returns 0, so only the size query tells a
// caller about truncation.
int copyText(const std::string &s, char *buf, int capacity)
{
    if (!buf)
        return int(s.size()) + 1;
    if (capacity <= 0)
        return -1;
    // One byte stays reserved for the terminator. s[n] is the first byte left out: if it continues
    // a character, n moves back to that character's lead byte. For "aé" (3 bytes) and capacity 3,
    // n starts at 2, s[2] is a continuation byte, and n ends at 1, so only "a" is copied.
    size_t n = std::min(s.size(), size_t(capacity - 1));
    // Never cut a UTF-8 sequence in half.
    if (n < s.size())
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return 0;
}

} // namespace

// Every device call is logged for tests and can be given a forced result.
#define OV_ENTRY(name, result, format, ...)                                                                            \
    TestControl::instance().record(#name, format, ##__VA_ARGS__);                                                      \
    if (const auto forcedResult = TestControl::instance().forced(#name))                                               \
        return static_cast<result>(*forcedResult);

extern "C" {

// As in the other calls here, OV_ENTRY has to come first: the call is recorded even when it later
// fails, and a forced result returns before DeviceManager is reached, so no real device work
// happens then.
int ovInitDevs(OvDevChangeCallback cb, void *reserved)
{
    OV_ENTRY(ovInitDevs, int, "%s, %p", cb ? "cb" : "0", reserved);
    return DeviceManager::instance().init(cb);
}

int ovDeinitDevs(void)
{
    OV_ENTRY(ovDeinitDevs, int, "%s", "");
    return DeviceManager::instance().deinit();
}

// Only class 1 has devices. Another class counts as empty rather than as an error, and
// ovCreateDevice answers it with the null handle 0.
int ovGetDevCount(int devClass)
{
    OV_ENTRY(ovGetDevCount, int, "%d", devClass);
    return devClass == 1 ? DeviceManager::instance().count() : 0;
}

CamDevice ovCreateDevice(int devClass, int index)
{
    OV_ENTRY(ovCreateDevice, CamDevice, "%d, %d", devClass, index);
    return devClass == 1 ? DeviceManager::instance().create(index) : 0;
}

int ovReleaseDevice(CamDevice dev)
{
    OV_ENTRY(ovReleaseDevice, int, "%u", dev);
    return DeviceManager::instance().release(dev);
}

// The index is looked up through the camera's source at each call and not remembered from
// ovCreateDevice. A removed camera gives -1 before the lookup.
int ovGetDevIndex(CamDevice dev)
{
    OV_ENTRY(ovGetDevIndex, int, "%u", dev);
    auto d = present(dev);
    return d ? DeviceManager::instance().indexOf(d->source().get()) : -1;
}

int ovGetDevOvardType(CamDevice dev)
{
    OV_ENTRY(ovGetDevOvardType, int, "%u", dev);
    auto d = present(dev);
    return d ? d->source()->info().type : -1;
}

int ovGetSubtype(CamDevice dev)
{
    OV_ENTRY(ovGetSubtype, int, "%u", dev);
    auto d = present(dev);
    return d ? d->source()->info().subtype() : -1;
}

// Follows copyText's contract: call with a null buf for the size, then again with a buffer. Since
// -1 also stands for a missing device, test for a negative result before using it as a size.
int ovGetDevFriendlyName(CamDevice dev, char *buf, int capacity)
{
    OV_ENTRY(ovGetDevFriendlyName, int, "%u, %s, %d", dev, buf ? "buf" : "0", capacity);
    auto d = present(dev);
    return d ? copyText(d->source()->info().friendlyName, buf, capacity) : -1;
}

int ovGetDevDisplayName(CamDevice dev, char *buf, int capacity)
{
    OV_ENTRY(ovGetDevDisplayName, int, "%u, %s, %d", dev, buf ? "buf" : "0", capacity);
    auto d = present(dev);
    return d ? copyText(d->source()->info().displayName, buf, capacity) : -1;
}

// Asks DeviceManager directly instead of going through present(), so a handle whose camera was
// removed still reports its state. Only an unknown handle gives -1.
int ovGetDevState(CamDevice dev)
{
    OV_ENTRY(ovGetDevState, int, "%u", dev);
    auto d = DeviceManager::instance().device(dev);
    return d ? d->state() : -1;
}

int ovStartPreview(CamDevice dev, OvFrameCallback frameCb, void *frameUser, OvCameraEventCallback eventCb,
                   void *eventUser, int sizeIndex, int outputType, int reserved1, int reserved2, int reserved3,
                   int reserved4)
{
    OV_ENTRY(ovStartPreview, int, "%u, %d, %d", dev, sizeIndex, outputType);
    return DeviceManager::instance().startPreview(dev, frameCb, eventCb, sizeIndex, outputType);
}

int ovStopPreview(CamDevice dev)
{
    OV_ENTRY(ovStopPreview, int, "%u", dev);
    return DeviceManager::instance().stopPreview(dev);
}

// Pausing and resuming are one setPaused call with opposite values, and both need the camera to be
// present. Starting and stopping go through DeviceManager instead.
int ovPausePreview(CamDevice dev)
{
    OV_ENTRY(ovPausePreview, int, "%u", dev);
    auto d = present(dev);
    return d ? d->setPaused(true) : -1;
}

int ovResumePreview(CamDevice dev)
{
    OV_ENTRY(ovResumePreview, int, "%u", dev);
    auto d = present(dev);
    return d ? d->setPaused(false) : -1;
}

// A missing device gives -1, while 0 means the device lists no sizes for this output type. Valid
// indexes for the width and height getters run from 0 to this count minus 1.
int ovGetResolutionCountEx(CamDevice dev, int outputType)
{
    OV_ENTRY(ovGetResolutionCountEx, int, "%u, %d", dev, outputType);
    auto d = present(dev);
    return d ? int(d->source()->info().sizes(outputType).size()) : -1;
}

int ovGetResolutionWidthEx(CamDevice dev, int outputType, int index)
{
    OV_ENTRY(ovGetResolutionWidthEx, int, "%u, %d, %d", dev, outputType, index);
    auto d = present(dev);
    if (!d)
        return 0;
    const auto &sizes = d->source()->info().sizes(outputType);
    // The sign is tested before the cast, because -1 as size_t would be a huge number. An index
    // outside the list gives 0, the same answer as a missing device, so 0 is never a usable width.
    return index >= 0 && size_t(index) < sizes.size() ? sizes[size_t(index)].width : 0;
}

int ovGetResolutionHeightEx(CamDevice dev, int outputType, int index)
{
    OV_ENTRY(ovGetResolutionHeightEx, int, "%u, %d, %d", dev, outputType, index);
    auto d = present(dev);
    if (!d)
        return 0;
    const auto &sizes = d->source()->info().sizes(outputType);
    return index >= 0 && size_t(index) < sizes.size() ? sizes[size_t(index)].height : 0;
}

// Both outputs are optional and are written only on success. On -1 the caller's variables keep
// their old values.
int ovHasResizeResolution(CamDevice dev, int *width, int *height)
{
    OV_ENTRY(ovHasResizeResolution, int, "%u", dev);
    auto d = present(dev);
    int w = 0, h = 0;
    if (!d || !d->source()->resizeResolution(w, h))
        return -1;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return 0;
}

// Failure is kUnsupported and not -1 as in most calls here, so callers have to compare with that
// constant. procAmp translates the id first, and ControlMapper then answers the query on the
// camera's source.
int ovGetVideoProcAmp(CamDevice dev, int id, int query)
{
    OV_ENTRY(ovGetVideoProcAmp, int, "%u, %d, %d", dev, id, query);
    auto d = present(dev);
    return d ? ControlMapper::get(*d->source(), ControlMapper::procAmp(id), query) : ControlMapper::kUnsupported;
}

int ovSetVideoProcAmp(CamDevice dev, int id, int value, int flags)
{
    OV_ENTRY(ovSetVideoProcAmp, int, "%u, %d, %d, %d", dev, id, value, flags);
    auto d = present(dev);
    // The last argument is -1 here, where ovSetCameraControl passes 0 or 1 for manual or
    // automatic.
    return d ? ControlMapper::set(*d->source(), ControlMapper::procAmp(id), value, -1) : -1;
}

int ovGetCameraControl(CamDevice dev, int id, int query)
{
    OV_ENTRY(ovGetCameraControl, int, "%u, %d, %d", dev, id, query);
    auto d = present(dev);
    return d ? ControlMapper::get(*d->source(), ControlMapper::cameraControl(id), query)
             : ControlMapper::kUnsupported;
}

int ovSetCameraControl(CamDevice dev, int id, int value, int automatic)
{
    OV_ENTRY(ovSetCameraControl, int, "%u, %d, %d, %d", dev, id, value, automatic);
    auto d = present(dev);
    // Any non-zero automatic becomes 1, so ControlMapper::set sees only 0 or 1 from this call.
    return d ? ControlMapper::set(*d->source(), ControlMapper::cameraControl(id), value, automatic ? 1 : 0) : -1;
}

// The && order matters: focusOnce is reached only with a device present. A missing device and a
// refused focus both give -1.
int ovSetAfactive(CamDevice dev)
{
    OV_ENTRY(ovSetAfactive, int, "%u", dev);
    auto d = present(dev);
    return d && d->source()->focusOnce() ? 0 : -1;
}

int ovGetFrameRate(CamDevice dev)
{
    OV_ENTRY(ovGetFrameRate, int, "%u", dev);
    auto d = present(dev);
    if (!d)
        return -1;
    // A preview knows its own rate, so it takes precedence. Without one, the answer is the rate of
    // the first size listed for output type 2, or 0 if that list is empty.
    if (auto p = d->preview())
        return p->fps();
    const auto &sizes = d->source()->info().sizes(2);
    return sizes.empty() ? 0 : sizes.front().fps;
}

int ovInitCtrlPanel(OvButtonCallback cb, void *user)
{
    OV_ENTRY(ovInitCtrlPanel, int, "%s", cb ? "cb" : "0");
    DeviceManager::instance().setButtonCallback(cb);
    return 0;
}

} // extern "C"
