// The screen recorder's calls.
#include "AudioDeviceList.h"
#include "HandleTable.h"
#include "ov.h"
#include "VidraRecorder.h"
#include "vidra.h"

extern "C" {
#include <libavdevice/version_major.h>
}

#include <dlfcn.h>

#include <mutex>

using vidra::VidraRecorder;

namespace {

std::shared_ptr<VidraRecorder> recorder(int handle)
{
    return handle > 0 ? ov::HandleTable::instance().get<VidraRecorder>(uint32_t(handle)) : nullptr;
}

// FFmpeg's device library (x11grab) is loaded when the first screen recorder is made, not at the
// program's start: it brings some eighty shared libraries of its own (players, filters, sound
// servers) that nothing before a recording uses, and loading them was a good part of the start.
void RegisterDevices()
{
#define VIDRA_STRINGIZE(x) #x
#define VIDRA_SONAME(major) "libavdevice.so." VIDRA_STRINGIZE(major)
    // Kept for the process's life: the formats it registers are FFmpeg's from now on.
    void *library = dlopen(VIDRA_SONAME(LIBAVDEVICE_VERSION_MAJOR), RTLD_NOW | RTLD_GLOBAL);
#undef VIDRA_SONAME
#undef VIDRA_STRINGIZE
    using Register = void (*)();
    const auto registerAll = library ? reinterpret_cast<Register>(dlsym(library, "avdevice_register_all")) : nullptr;
    if (!registerAll) {
        ovWriteInfo(1, "vidra: FFmpeg's device library did not load (%s): no screen grabbing", dlerror());
        return;
    }
    registerAll();
}

} // namespace

extern "C" {

int Vidra_Init(void)
{
    static std::once_flag once;
    std::call_once(once, RegisterDevices);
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

} // extern "C"
