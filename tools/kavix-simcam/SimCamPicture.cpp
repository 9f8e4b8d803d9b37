/*
 * Makes the simulated camera's frames: it composes a picture at the asked size, paints marks over
 * it and encodes the result. The background is a file from the image folder, listed once at
 * construction, or a rendered scene kept until the size changes. The marks go on last, so they
 * cover either background. encode and contentType must read the format name alike, since the
 * server puts one in the body and the other in its header.
 */
#include "SimCamPicture.h"

#include "DemoScene.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QPainter>

const std::array<QColor, 4> SimCamPicture::patchColors = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                                                          QColor(255, 255, 255)};

SimCamPicture::SimCamPicture(const QString &format, const QString &imagesDir) : m_format(format)
{
    if (imagesDir.isEmpty())
        return;
    QStringList filters;
    for (const QByteArray &suffix : QImageReader::supportedImageFormats())
        filters << QStringLiteral("*.") + QString::fromLatin1(suffix);
    const QDir dir(imagesDir);
    for (const QString &name : dir.entryList(filters, QDir::Files, QDir::Name))
        m_images << dir.filePath(name);
}

QByteArray SimCamPicture::contentType() const
{
    if (m_format == QLatin1String("png"))
        return "image/png";
    if (m_format == QLatin1String("bmp"))
        return "image/bmp";
    return "image/jpeg";
}

QRect SimCamPicture::patchRect(int width, int height, int corner)
{
    // A twelfth of the shorter side, at least 8 pixels, but never over half of either side, so
    // that patches do not overlap. 640x480 gives 40; 20x10 would give 8 and is cut to 5.
    const int side = std::max(1, std::min({std::max(8, std::min(width, height) / 12), width / 2, height / 2}));
    const int x = (corner == 1 || corner == 2) ? width - side : 0;
    const int y = corner >= 2 ? height - side : 0;
    return QRect(x, y, side, side);
}

QImage SimCamPicture::compose(int width, int height, qint64 number)
{
    QImage picture;
    if (!m_images.isEmpty()) {
        // The file is decoded anew for each frame, and the number wraps round the list: with 3
        // files, frame 4 shows index 1. A file that cannot be read leaves the picture null, and
        // the scene takes its place.
        QImage file(m_images[int(number % m_images.size())]);
        if (!file.isNull())
            picture = file.convertToFormat(QImage::Format_RGB888)
                          .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (picture.isNull()) {
        if (m_scene.size() != QSize(width, height)) {
            const cv::Mat bgr = ov::DemoScene::render(width, height, ov::DemoScene::State{});
            // This QImage only borrows the matrix's pixels; the conversion makes a copy that
            // outlives bgr.
            m_scene = QImage(bgr.data, bgr.cols, bgr.rows, int(bgr.step), QImage::Format_BGR888)
                          .convertToFormat(QImage::Format_RGB888);
        }
        // The marks go on a copy, or old numbers would stay in the kept scene.
        picture = m_scene.copy();
    }
    for (int corner = 0; corner < 4; ++corner) {
        const QRect r = patchRect(width, height, corner);
        const QColor c = patchColors[size_t(corner)];
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // Three bytes a pixel, which holds because both branches above convert to RGB888.
            uchar *row = picture.scanLine(y) + r.left() * 3;
            for (int x = 0; x < r.width(); ++x) {
                row[3 * x] = uchar(c.red());
                row[3 * x + 1] = uchar(c.green());
                row[3 * x + 2] = uchar(c.blue());
            }
        }
    }
    const int digitsHeight = std::max(7, height / 16);
    drawNumber(picture, QRect(width / 2 - 4 * digitsHeight, height / 40, 8 * digitsHeight, digitsHeight), number);
    return picture;
}

void SimCamPicture::drawNumber(QImage &image, const QRect &box, qint64 number)
{
    // Seven segments, so the number needs no font.
    static const char *const segments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                             "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
    // The number must not be negative: a minus sign has digit value -1, which is no index into the
    // segment table.
    const QString digits = QString::number(number);
    QPainter painter(&image);
    painter.fillRect(box, Qt::white);
    const int h = box.height() - 2;
    const int w = h / 2;
    const int t = std::max(1, h / 8);
    // Centres the digits: in a box 67 high, h is 65, w 32 and t 8, so each digit advances 40 and
    // two take 80 pixels.
    int x = box.left() + (box.width() - int(digits.size()) * (w + t)) / 2;
    const int y = box.top() + 1;
    for (const QChar ch : digits) {
        for (const char *s = segments[ch.digitValue()]; *s; ++s) {
            QRect r;
            switch (*s) {
            case 'a': r = QRect(x, y, w, t); break;
            case 'b': r = QRect(x + w - t, y, t, h / 2); break;
            case 'c': r = QRect(x + w - t, y + h / 2, t, h - h / 2); break;
            case 'd': r = QRect(x, y + h - t, w, t); break;
            case 'e': r = QRect(x, y + h / 2, t, h - h / 2); break;
            case 'f': r = QRect(x, y, t, h / 2); break;
            case 'g': r = QRect(x, y + h / 2 - t / 2, w, t); break;
            }
            painter.fillRect(r, Qt::black);
        }
        x += w + t;
    }
}

QByteArray SimCamPicture::encode(int width, int height, qint64 number)
{
    const QImage picture = compose(width, height, number);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const char *format = m_format == QLatin1String("png") ? "PNG" : m_format == QLatin1String("bmp") ? "BMP" : "JPG";
    // PNG at a light level: the camera has a frame rate to keep.
    picture.save(&buffer, format, m_format == QLatin1String("png") ? 90 : 85);
    return bytes;
}
