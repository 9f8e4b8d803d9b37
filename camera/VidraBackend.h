/*
 * Implements ScreenRecBackend on the Vidra library; the class has no fields, so recording state is
 * reached only through the caller's handle.
 */
#pragma once

#include "ScreenRecBackend.h"

// The screen-recording library's own calls.
class VidraBackend : public ScreenRecBackend
{
public:
    int Create() override;
    int Destroy(int handle) override;
    int GetAudioDevNum() override;
    int PreCap(int handle, const ScreenRecParams &params) override;
    int Start(int handle) override;
    int Stop(int handle) override;
    int GetWriteError(int handle) override;
    int GetStartError(int handle) override;
};
