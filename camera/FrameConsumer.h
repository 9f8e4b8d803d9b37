#pragma once
// What a link hands its frames to: the device interface, as the link sees it. Called on the
// link's frame thread.
#include "CamImageHolder.h"

#include <QImage>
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
    // A frame only shown, as it was decoded (in the view's own pixel format): of the camera's
    // size or smaller than its picture of cameraSize.
    virtual void ProcessShownPicture(QImage picture, QSize cameraSize, int n, const QString &modelId) = 0;
    // Whether a frame only shown is shown as it was decoded (no library step changes its
    // pixels). Any thread.
    virtual bool ShowsDecodedPicture() const = 0;
    // Whether the next frame is wanted at the camera's size (a snapshot or a recognition waits
    // for it, a recording or the auto scan takes every frame, thresholds and corner finding
    // depend on its pixels). Any thread.
    virtual bool NeedsWholeFrame() const = 0;
    // The link's picture is gone: captures still waiting for a frame are dropped, so none is
    // served by the picture that comes back later.
    virtual void DropWaitingCaptures() = 0;
};
