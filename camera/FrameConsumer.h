#pragma once
// What a link hands its frames to: the device interface, as the link sees it. Called on the
// link's frame thread.
#include "CamImageHolder.h"

#include <QSize>
#include <QString>

class FrameConsumer
{
public:
    virtual ~FrameConsumer() = default;

    // One frame of the main camera, handed over; n counts the preview's frames from 1, and
    // modelId is the camera's model id on a preview's first frame, else empty.
    virtual void ProcessFrame(CamImageHolder frame, int n, const QString &modelId) = 0;
    // A frame decoded smaller than the camera's picture of cameraSize, only to be shown.
    virtual void ProcessShownFrame(CamImageHolder frame, QSize cameraSize, int n, const QString &modelId) = 0;
    // Whether the next frame is wanted at the camera's size (a snapshot or a recognition waits
    // for it, a recording or the auto scan takes every frame, thresholds and corner finding
    // depend on its pixels). Any thread.
    virtual bool NeedsWholeFrame() const = 0;
    // The link's picture is gone: captures still waiting for a frame are dropped, so none is
    // served by the picture that comes back later.
    virtual void DropWaitingCaptures() = 0;
};
