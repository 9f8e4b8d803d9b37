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

// Saves the image under path, a name chosen as free (a new snapshot's, a tile's), in the format
// of its extension through the library's writer (ovSaveNewImage): nothing that has the name is
// replaced; when another file took it meanwhile, the picture takes the next free name after it.
// A failure (a full disk) leaves no empty or cut picture. The library's result; taken: the path
// the picture took.
int SaveNewCamImage(CamImage image, const QString &path, int flags = 0, QString *taken = nullptr);
// The same for a picture: the library's result, -1 when the picture is null.
int SavePictureFile(const QImage &picture, const QString &path, QString *taken = nullptr);

// Rows of a library image as an in-memory BMP file: 54 header bytes, a 1024-byte grey
// palette for 1 channel, then the rows as they are, top row first. Empty for channel
// counts other than 1 and 3 or rows missing.
QByteArray ImageBufferToBmp(const uchar *rows, int width, int height, int bytesPerRow, int channels);

// A pixmap read from that BMP; null when there is none. GUI thread only: frames
// stay QImage (CamImageToQImage) on the threads that make them.
QPixmap ImageBufferToQPixmap(const uchar *rows, int width, int height, int bytesPerRow, int channels);
QPixmap CamImageToQPixmap(CamImage image);
