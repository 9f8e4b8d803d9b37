#pragma once
// A camera frame decoded smaller than the camera's picture, only to be shown: it carries the
// camera's size with it, so the live view lays it out, maps selections and refits exactly as it
// would a whole frame, and the frame router keeps it from the pages that show the camera at
// another size. The size travels in the picture's own text, so it can never belong to another
// frame. Any thread (a frame is marked before it is shared).
#include <QImage>
#include <QSize>

class ReducedFrame
{
public:
    // The frame shown is image, decoded from a camera picture of cameraSize.
    static void Mark(QImage &image, QSize cameraSize);
    // The camera's size of the frame: the marked size, else the picture's own.
    static QSize CameraSize(const QImage &image);
};
