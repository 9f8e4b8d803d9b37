// Recording calls: recorders, their sources and the audio device list.
#include "AudioDeviceList.h"
#include "HandleTable.h"
#include "RecordingRepair.h"
#include "TestControl.h"
#include "VideoRecorder.h"
#include "ov.h"

#include <cstring>

using namespace ov;

namespace {

// Returns shared ownership, so the recorder stays alive for the whole call even if another thread
// destroys its handle meanwhile. The entry points below turn an empty pointer into -1.
std::shared_ptr<VideoRecorder> recorder(CamVideoCap cap)
{
    return HandleTable::instance().get<VideoRecorder>(cap);
}

} // namespace

// Logged for tests and open to a forced result, like the device calls.
#define OV_RECORD_ENTRY(name, format, ...)                                                                             \
    TestControl::instance().record(#name, format, ##__VA_ARGS__);                                                      \
    if (const auto forcedResult = TestControl::instance().forced(#name))                                               \
        return static_cast<int>(*forcedResult);

extern "C" {

int ovVideoCapInit(void)
{
    return 0;
}

CamVideoCap ovCreatVideoCap(void)
{
    return HandleTable::instance().add(VideoRecorder::create());
}

int ovDestroyVideoCap(CamVideoCap cap)
{
    const auto r = HandleTable::instance().take<VideoRecorder>(cap);
    if (!r)
        return -1;
    // Another thread inside a call (a pushed frame) may hold the recorder a while longer;
    // the file is finished before this returns all the same, not when that thread lets go.
    if (r->running())
        r->stop();
    return 0;
}

int ovVideoCapRemoveAllVideoSrc(CamVideoCap cap)
{
    auto r = recorder(cap);
    return r ? r->removeAllSources() : -1;
}

// The last two arguments are unnamed and have no effect; only the position and size reach the
// recorder.
int ovVideoCapAddVideoSrc(CamVideoCap cap, CamDevice dev, int x, int y, int width, int height, int, int)
{
    auto r = recorder(cap);
    return r ? r->addCameraSource(dev, x, y, width, height) : -1;
}

int ovVideoCapAddVideoSrcWIFI(CamVideoCap cap, int x, int y, int width, int height, int, int)
{
    auto r = recorder(cap);
    return r ? r->addPushedSource(x, y, width, height) : -1;
}

int ovVideoCapSetRotation(CamVideoCap cap, int degrees)
{
    auto r = recorder(cap);
    return r ? r->setRotation(degrees) : -1;
}

int ovVideoCapPreCap(CamVideoCap cap, const VideoCapParams *params)
{
    auto r = recorder(cap);
    if (!r || !params)
        return -1;
    // The path must end inside its field.
    const void *end = std::memchr(params->path, '\0', sizeof params->path);
    // A field filled to its last byte has no terminator, and building the std::string below would
    // read on past it. Such a path is refused before the recorder sees it.
    if (!end)
        return -1;
    const auto prep = r->prepare(std::string(params->path), params->audioDevice, params->frameRate,
                                 params->compression, params->width, params->height);
    // The reason for a refusal goes to the log only; the caller gets -1 for each of them, as for a
    // bad handle.
    if (prep != VideoRecorder::Prep::Ok)
        ovWriteInfo(3, "ovVideoCapPreCap: refused (%d)", int(prep));
    return prep == VideoRecorder::Prep::Ok ? 0 : -1;
}

int ovVideoCapStart(CamVideoCap cap)
{
    // Comes before the lookup, so a call with a bad handle is logged too, and a forced result
    // returns without touching the recorder.
    OV_RECORD_ENTRY(ovVideoCapStart, "%u", cap);
    auto r = recorder(cap);
    return r ? r->start() : -1;
}

int ovVideoCapStop(CamVideoCap cap)
{
    OV_RECORD_ENTRY(ovVideoCapStop, "%u", cap);
    auto r = recorder(cap);
    return r ? r->stop() : -1;
}

int ovVideoCapGetWriteError(CamVideoCap cap)
{
    auto r = recorder(cap);
    return r ? r->writeFailure() : -1;
}

int ovVideoCapGetStartError(CamVideoCap cap)
{
    auto r = recorder(cap);
    return r ? r->startFailure() : -1;
}

int ovVideoCapGetPath(CamVideoCap cap, char *buffer, int capacity)
{
    auto r = recorder(cap);
    if (!r || !buffer || capacity <= 0)
        return -1;
    const std::string path = r->path();
    // The terminator needs a byte of its own: a path of 10 bytes fits capacity 11, while capacity
    // 10 gives -1. A path is never cut short, because a shortened one would name another file.
    if (path.empty() || path.size() >= size_t(capacity))
        return -1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

int ovVideoCapWriteVideoFrameWIFI(CamVideoCap cap, const void *rows, int bytes, int stride, int channels)
{
    auto r = recorder(cap);
    return r ? r->push(rows, bytes, stride, channels, true) : -1;
}

int ovVideoCapRepairCutRecordings(int (*cancelled)(void *user), void *user)
{
    // A null callback counts as never cancelled; otherwise any non-zero answer means cancel.
    return RecordingRepair::repairCut([cancelled, user] { return cancelled && cancelled(user); });
}

int ovVideoCapGetAudioDevNum(void)
{
    return int(AudioDeviceList::devices().size());
}

int ovVideoCapGetAudioDevName(int n, char *buf, int capacity)
{
    // The index is checked against the same list the name is read from, not against a count the
    // caller got earlier, since the two calls ask for the list separately.
    const auto devices = AudioDeviceList::devices();
    if (n < 0 || n >= int(devices.size()))
        return -1;
    const std::string &s = devices[size_t(n)].name;
    // A null buffer asks for the size needed, terminator included: a name of 5 bytes gives 6. The
    // index was checked first, so a bad one gives -1 here too.
    if (!buf)
        return int(s.size()) + 1;
    if (capacity <= 0)
        return -1;
    // One byte is kept for the terminator. With the bytes 61 C3 A9 and capacity 3, len starts at
    // 2; s[2] is the continuation byte A9, so len drops to 1 and only the first letter is copied.
    size_t len = std::min(s.size(), size_t(capacity - 1));
    // Never cut a UTF-8 sequence in half.
    if (len < s.size())
        while (len > 0 && (static_cast<unsigned char>(s[len]) & 0xC0) == 0x80)
            --len;
    std::memcpy(buf, s.data(), len);
    buf[len] = '\0';
    return 0;
}

} // extern "C"
