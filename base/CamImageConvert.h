#pragma once
// The bridge between the camera library's images and Qt's.
#include "ov.h"

#include <QImage>
#include <QPixmap>

// A camera frame as a QImage: Format_Indexed8 with a 256-level grey table for
// 1 channel, Format_RGB888 for 3. out is replaced as a whole on success and
// left as it was on failure. Serialised by one process-wide mutex; callable
// from the camera library's threads.
bool CamImageToQImage(CamImage image, QImage &out);

// New library images (3 channels) with the picture's content; the caller
// releases them with ovReleaseImage. 0 when the picture is null or refused.
CamImage QImageToCamImage(const QImage &image);
CamImage QPixmapToCamImage(const QPixmap &pixmap);
