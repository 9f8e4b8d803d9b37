#pragma once
// What a snapshot of the live view takes: the view's mode and its selection in image pixels.
// The live view keeps it current on the GUI thread and publishes it to the frame router, where
// camera threads read it.
#include "ViewMode.h"

#include <QRect>

struct CaptureRegion
{
    ViewMode mode = ViewMode::Move;
    QRect selection; // image pixels

    bool operator==(const CaptureRegion &) const = default;
};
