/*
 * Passes each recording call straight to the Vidra library and returns its result unchanged; the
 * caller keeps the handle from Create and hands it back to the later calls.
 */
#include "VidraBackend.h"

int VidraBackend::Create()
{
    // Runs on every Create, ahead of the call that makes the handle.
    Vidra_Init();
    return Vidra_CreateVidra();
}

int VidraBackend::Destroy(int handle) { return Vidra_DestroyVidra(handle); }
int VidraBackend::GetAudioDevNum() { return Vidra_GetAudioDevNum(); }
int VidraBackend::PreCap(int handle, const ScreenRecParams &params) { return Vidra_PreCap(handle, &params); }
int VidraBackend::Start(int handle) { return Vidra_Start(handle); }
int VidraBackend::Stop(int handle) { return Vidra_Stop(handle); }
int VidraBackend::GetWriteError(int handle) { return Vidra_GetWriteError(handle); }
int VidraBackend::GetStartError(int handle) { return Vidra_GetStartError(handle); }
