// The exported C interface of the library.
#include "vistrel.h"

#include "command/SdkCommand.h"
#include "command/SdkCommandClient.h"
#include "common/TraceSink.h"
#include "export/ExportJob.h"
#include "live/LiveSessionRegistry.h"
#include "live/OpenRecordTest.h"
#include "playback/PlaybackList.h"
#include "store/RecordIndex.h"

#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

// C linkage keeps the names unmangled, and default visibility exports them even when the library
// is built with hidden symbols.
#define VISTREL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
LiveSessionRegistry& Registry()
{
    return LiveSessionRegistry::Instance();
}

// The command port of a listed session, or -1 for an unknown handle.
int CommandPortOf(int handle)
{
    // Held for the lookup and the read of the port, and released on return, so callers talk to the
    // session without it.
    std::lock_guard lock(LiveSession::LiveLock());
    auto session = Registry().FindLiveSession(handle);
    return session ? session->commandPort : -1;
}

// Starts from all zero bytes, so fields a command does not set go out as 0 and the path is an
// empty string. CopyPath depends on this.
SdkCommand MakeBlock(int32_t code)
{
    SdkCommand block;
    std::memset(&block, 0, sizeof block);
    block.code = code;
    return block;
}

// Copies at most one byte less than the field holds; the terminator is the zero left by MakeBlock.
// A null path leaves the field empty, and a longer one is cut.
void CopyPath(SdkCommand& block, const char* path)
{
    if (!path)
        return;
    size_t n = strnlen(path, sizeof block.path - 1);
    std::memcpy(block.path, path, n);
}

// Gives -1 for an unknown handle, otherwise the result of the exchange unchanged. Callers that
// promise only 0 or -1 reduce it themselves.
int SendWindowCommand(int handle, int32_t code, HWND hwnd)
{
    int port = CommandPortOf(handle);
    if (port < 0)
        return -1;
    SdkCommand block = MakeBlock(code);
    block.window = static_cast<int32_t>(hwnd);
    return SdkCommandClient::SendSessionCommand(port, block);
}
}

// A second call without a cleanup between them does nothing. The trace sink is reopened before the
// FFmpeg log route is installed and the network layer started, and the flag is set last.
VISTREL_EXPORT void SDK_VIDEO_Init(void)
{
    if (Registry().Initialised())
        return;
    TraceSink::Instance().Reopen();
    InstallFfmpegLogRoute();
    avformat_network_init();
    Registry().SetInitialised(true);
}

// Does nothing unless the library is initialised, so a repeated call is harmless. The flag is
// cleared first, then the export, the playbacks and the live sessions are stopped in that order.
VISTREL_EXPORT void SDK_VIDEO_Cleanup(void)
{
    if (!Registry().Initialised())
        return;
    Registry().SetInitialised(false);
    // Threads working on the library's state end before it is left behind.
    ExportJob::Instance().StopExport();
    PlaybackList::Instance().StopAll();
    Registry().StopAll();
}

VISTREL_EXPORT int SDK_RealPlay(const char* ip, unsigned short port, const char* user, const char* password,
                                int channel, HWND hwnd, BOOL useTcp)
{
    // Only the low byte of the flag counts: 1 selects TCP, while 0x100 does not.
    return Registry().RealPlay(ip, port, user, password, channel, hwnd, (useTcp & 0xFF) != 0);
}

VISTREL_EXPORT int SDK_StopRealPlay(int handle)
{
    return Registry().StopRealPlay(handle);
}

// The size, the function and its user pointer change together under the live lock, so code that
// takes the same lock never sees a new callback paired with an old size.
VISTREL_EXPORT int SDK_SetBMPCallBack(int handle, int width, int height, BmpCallback callback, void* user)
{
    std::lock_guard lock(LiveSession::LiveLock());
    auto session = Registry().FindLiveSession(handle);
    if (!session)
        return -1;
    session->callbackWidth = width;
    session->callbackHeight = height;
    session->callback = callback;
    session->callbackUser = user;
    return 0;
}

// The last two arguments are ignored. videoPosSet tells a position of 0, 0 that was asked for from
// one that was never given.
VISTREL_EXPORT int SDK_SetVideoPos(int handle, int x, int y, int, int)
{
    std::lock_guard lock(LiveSession::LiveLock());
    auto session = Registry().FindLiveSession(handle);
    if (!session)
        return -1;
    session->videoX = x;
    session->videoY = y;
    session->videoPosSet = true;
    return 0;
}

// Type 1 asks for a JPEG and any other value for a BMP; the quality is passed on only for a JPEG.
// The session does the work, and the call returns with the outcome of the exchange.
VISTREL_EXPORT int SDK_CapturePicture(int handle, int type, int quality, const char* path)
{
    int port = CommandPortOf(handle);
    if (port < 0)
        return -1;
    SdkCommand block = MakeBlock(type == 1 ? kCmdJpegPicture : kCmdBmpPicture);
    if (type == 1)
        block.param = quality;
    CopyPath(block, path);
    // A picture that was not written is a failure, whatever the session's reason.
    return SdkCommandClient::SendSessionCommand(port, block) == 0 ? 0 : -1;
}

VISTREL_EXPORT int SDK_SetMulitVideoHwnd(int handle, HWND hwnd)
{
    return SendWindowCommand(handle, kCmdAddWindow, hwnd) == 0 ? 0 : -1;
}

VISTREL_EXPORT int SDK_StopMulitVideoHwnd(int handle, HWND hwnd)
{
    return SendWindowCommand(handle, kCmdRemoveWindow, hwnd) == 0 ? 0 : -1;
}

// Unlike the calls that add and remove a window, this one hands on the session's own result code
// instead of reducing it to -1.
VISTREL_EXPORT int SDK_RedrawHwnd(int handle, HWND hwnd)
{
    // The lock is not held through the exchange: the session thread may need it to answer.
    return SendWindowCommand(handle, kCmdRedraw, hwnd);
}

// Returns 1 when the session accepted the command, 0 when it is already recording and -1 on
// failure. The inner block ends the lock's scope before the command is sent, for the same reason
// as in SDK_RedrawHwnd.
VISTREL_EXPORT int SDK_StartRecord(int handle, const char* dbPath, int devId)
{
    if (!dbPath)
        return -1;
    int port = -1;
    {
        std::lock_guard lock(LiveSession::LiveLock());
        auto session = Registry().FindLiveSession(handle);
        if (!session)
            return -1;
        if (session->recording)
            return 0;
        // The index must exist already with both tables: opened read-write, never created.
        if (!RecordIndex::Check(dbPath))
            return -1;
        // Stored before the command goes out, so the id is in place by the time the session
        // handles it.
        session->devId = devId;
        port = session->commandPort;
    }
    SdkCommand block = MakeBlock(kCmdStartRecord);
    CopyPath(block, dbPath);
    return SdkCommandClient::SendSessionCommand(port, block) == 0 ? 1 : -1;
}

// Success is 1 here, as in SDK_StartRecord, not 0. The command is sent whether or not the session
// is recording.
VISTREL_EXPORT int SDK_StopRecord(int handle)
{
    int port = CommandPortOf(handle);
    if (port < 0)
        return -1;
    return SdkCommandClient::SendSessionCommand(port, MakeBlock(kCmdStopRecord)) == 0 ? 1 : -1;
}

VISTREL_EXPORT int SDK_PlayBack(int devId, const char* start, const char* end, HWND hwnd, const char* dbPath)
{
    return PlaybackList::Instance().PlayBack(devId, start, end, hwnd, dbPath);
}
// This call and the pause, speed, position and redraw calls below differ only in the command
// number and the argument they pass; PlaybackList finds the playback by its handle and supplies
// the result.
VISTREL_EXPORT int SDK_StartPlayBack(int handle)
{
    return PlaybackList::Instance().Command(handle, 2);
}
VISTREL_EXPORT int SDK_PausePlayBack(int handle)
{
    return PlaybackList::Instance().Command(handle, 3);
}
VISTREL_EXPORT int SDK_SetPlayBackSpeed(int handle, float speed)
{
    return PlaybackList::Instance().Command(handle, 6, speed);
}
VISTREL_EXPORT int SDK_SetPlayBackPos(int handle, const char* time)
{
    // The 1.0f only fills the speed argument that stands before the time.
    return PlaybackList::Instance().Command(handle, 5, 1.0f, time);
}
VISTREL_EXPORT int SDK_RedrawPlayBack(int handle, int)
{
    return PlaybackList::Instance().Command(handle, 7);
}
VISTREL_EXPORT int SDK_StopPlayBack(int handle)
{
    return PlaybackList::Instance().Stop(handle);
}

VISTREL_EXPORT int SDK_ExportRecord(int devId, const char* start, const char* end, const char* outPath,
                                    const char* dbPath, HWND hwnd)
{
    return ExportJob::Instance().ExportRecord(devId, start, end, outPath, dbPath, hwnd);
}

// The handle is ignored: exports go through the single ExportJob instance, so there is nothing to
// choose between.
VISTREL_EXPORT int SDK_StopExport(int)
{
    return ExportJob::Instance().StopExport();
}

// Both arguments are ignored, and the result is that of starting the one OpenRecordTest instance.
VISTREL_EXPORT int SDK_OpenRecord(int, int)
{
    return OpenRecordTest::Instance().Start();
}

// Reports 0 whether or not a test was running.
VISTREL_EXPORT int SDK_CloseRecord(void)
{
    OpenRecordTest::Instance().Stop();
    return 0;
}
