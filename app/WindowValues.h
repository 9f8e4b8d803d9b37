#pragma once
// The main window's values that its other windows and hosts read and write. The atomic
// ones are written on the GUI thread and read by capture on camera threads; those the frames
// are processed with (FrameValues) reach the camera threads through the frame router.
#include "FrameValues.h"

#include <QReadWriteLock>
#include <QString>

#include <array>
#include <atomic>

struct WindowValues : FrameValues
{
    int compression = 3;
    std::atomic<int> ocrLanguageMask{3};
    QString saveFolder;
    int imageFormat = 0;
    std::array<bool, 2> exposureUsable{false, false};
    bool scanTip = true;
    // Write-locked by the device interface while it saves a capture.
    QReadWriteLock captureLock;
};
