#pragma once
// The bridge between the camera library's images and Qt's.
#include "ov.h"

#include <QImage>
#include <QPixmap>

class CamImageHolder;

// A camera frame as a QImage: Format_Indexed8 with a 256-level grey table for
// 1 channel, Format_RGB888 for 3. out is replaced as a whole on success and
// left as it was on failure. Any thread.
bool CamImageToQImage(CamImage image, QImage &out);

// A frame handed over whole, without a copy: the QImage shows the library image's own rows
// (Format_BGR888 for 3 channels, Format_Indexed8 with the grey table for 1), takes the image
// out of `image` and releases it with its last copy. The caller may read the image while it
// holds a copy of the QImage but must not change it. Null, `image` left as it is, when the
// image has no rows.
QImage CamImageAsQImage(CamImageHolder &image);

// New library images (3 channels) with the picture's content; the caller
// releases them with ovReleaseImage. 0 when the picture is null or refused.
CamImage QImageToCamImage(const QImage &image);
CamImage QPixmapToCamImage(const QPixmap &pixmap);

// Saves the picture under path in the format of its extension through the library's
// writer, which writes a temporary file beside it and renames it over path: a failure
// (a full disk) leaves no empty or cut picture. False when the picture is null or the
// save failed.
bool SavePictureFile(const QImage &picture, const QString &path);

// Rows of a library image as an in-memory BMP file: 54 header bytes, a 1024-byte grey
// palette for 1 channel, then the rows as they are, top row first. Empty for channel
// counts other than 1 and 3 or rows missing.
QByteArray ImageBufferToBmp(const uchar *rows, int width, int height, int bytesPerRow, int channels);

// A pixmap read from that BMP; null when there is none. GUI thread only: frames
// stay QImage (CamImageToQImage) on the threads that make them.
QPixmap ImageBufferToQPixmap(const uchar *rows, int width, int height, int bytesPerRow, int channels);
QPixmap CamImageToQPixmap(CamImage image);
