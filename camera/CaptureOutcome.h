#pragma once

// What a capture written while the caller waits came to. A picture that could not be
// written is the folder's fault (full disk, no rights), not the camera's: the user is
// told differently.
enum class CaptureOutcome
{
    Saved,
    NoPicture,
    NotSaved,
    // Not written because the disk holding the file is full.
    DiskFull,
};
