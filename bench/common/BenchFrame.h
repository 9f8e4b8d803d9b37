#pragma once
// A 1920 x 1080 RGB frame with a deterministic pattern, as the camera pipeline delivers it.
#include <QImage>

inline QImage MakeBenchFrame()
{
    QImage frame(1920, 1080, QImage::Format_RGB888);
    for (int y = 0; y < frame.height(); ++y) {
        uchar *row = frame.scanLine(y);
        for (int x = 0; x < frame.bytesPerLine(); ++x)
            row[x] = uchar((x * 7 + y * 3) & 0xff);
    }
    return frame;
}
