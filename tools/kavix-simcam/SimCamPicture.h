#pragma once
// The simulated camera's pictures: the printed-page scene of the ov demo
// cameras (or pictures from a folder), four opaque corner patches (red, green,
// blue, white, clockwise from top-left) and the frame number, encoded as JPEG,
// PNG or BMP. Used on the camera's own thread only.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

class SimCamPicture {
public:
    SimCamPicture(const QString &format, const QString &imagesDir);

    QByteArray encode(int width, int height, qint64 number);
    QByteArray contentType() const;

    // Where corner patch i (0 top-left, then clockwise) lies in a picture of that size.
    static QRect patchRect(int width, int height, int corner);
    static const std::array<QColor, 4> patchColors;

private:
    QImage compose(int width, int height, qint64 number);
    static void drawNumber(QImage &image, const QRect &box, qint64 number);

    QString m_format;
    QStringList m_images;
    QImage m_scene; // the scene at the last size asked, drawn once per size
};
