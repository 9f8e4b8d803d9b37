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
