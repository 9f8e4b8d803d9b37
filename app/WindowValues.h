#pragma once
// The main window's values that its other windows and hosts read and write. The atomic
// ones are written on the GUI thread and read by capture on camera threads.
#include <QReadWriteLock>
#include <QString>

#include <array>
#include <atomic>

struct WindowValues
{
    int compression = 3;
    std::atomic<int> ocrLanguageMask{3};
    QString saveFolder;
    // Degrees.
    std::atomic<float> viewAngle{0};
    int imageFormat = 0;
    std::atomic<bool> autoCrop{false};
    std::array<bool, 2> exposureUsable{false, false};
    std::atomic<bool> paused{false};
    std::atomic<bool> noBackground{true};
    bool scanTip = true;
    // Write-locked by the device interface while it saves a capture.
    QReadWriteLock captureLock;
};
