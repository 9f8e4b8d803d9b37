#pragma once
// The screen-recording library as the recording frame uses it. The program uses the
// library itself (VidraBackend); tests put a recording fake in its place.
#include "vidra.h"

class ScreenRecBackend
{
public:
    virtual ~ScreenRecBackend() = default;

    // Initialises the library and makes a recorder: its handle, 0 for none.
    virtual int Create() = 0;
    virtual int Destroy(int handle) = 0;
    virtual int GetAudioDevNum() = 0;
    virtual int PreCap(int handle, const ScreenRecParams &params) = 0;
    virtual int Start(int handle) = 0;
    virtual int Stop(int handle) = 0;
    virtual int GetWriteError(int handle) = 0;
    // Why the last PreCap or Start failed for the file or the encoders (Vidra_GetStartError).
    virtual int GetStartError(int handle) = 0;
};
