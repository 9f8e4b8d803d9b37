// The screen recorder's calls.
#include "AudioDeviceList.h"
#include "HandleTable.h"
#include "ov.h"
#include "VidraRecorder.h"
#include "vidra.h"

using vidra::VidraRecorder;

namespace {

std::shared_ptr<VidraRecorder> recorder(int handle)
{
    return handle > 0 ? ov::HandleTable::instance().get<VidraRecorder>(uint32_t(handle)) : nullptr;
}

} // namespace

extern "C" {

int Vidra_Init(void)
{
    // Nothing to make ready: the screen grabber loads FFmpeg's device library when it first opens
    // a grab, not when the program makes its one recorder at start.
    return 0;
}

int Vidra_CreateVidra(void)
{
    Vidra_Init();
    return int(ov::HandleTable::instance().add(std::make_shared<VidraRecorder>()));
}

int Vidra_DestroyVidra(int handle)
{
    return handle > 0 && ov::HandleTable::instance().remove<VidraRecorder>(uint32_t(handle)) ? 0 : -1;
}

int Vidra_GetAudioDevNum(void)
{
    return int(ov::AudioDeviceList::devices().size());
}

int Vidra_PreCap(int handle, const ScreenRecParams *params)
{
    if (!params)
        return VIDRA_ERR_PARAMS;
    auto r = recorder(handle);
    return r ? r->preCap(*params) : VIDRA_ERR_HANDLE;
}

int Vidra_Start(int handle)
{
    auto r = recorder(handle);
    return r ? r->start() : -1;
}

int Vidra_Stop(int handle)
{
    auto r = recorder(handle);
    return r ? r->stop() : -1;
}

int Vidra_GetWriteError(int handle)
{
    auto r = recorder(handle);
    return r ? r->writeFailure() : -1;
}

int Vidra_GetStartError(int handle)
{
    auto r = recorder(handle);
    return r ? r->startFailure() : -1;
}

} // extern "C"
