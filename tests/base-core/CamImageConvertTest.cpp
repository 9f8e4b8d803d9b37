// Conversions between library images and QImage/QPixmap.
#include "CamImageConvert.h"
#include "CamImageHolder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QtEndian>

#include <cstring>

namespace {

// Releases the handle when the test's scope ends, also when a failed ASSERT returns early. Keep it
// uncopied, since every copy would release the same handle again.
struct Owned {
    CamImage h;
    ~Owned() { ovReleaseImage(h); }
};

// Pixmaps need the GUI application; made once for the tests that use them.
void guiApp()
{
    // QGuiApplication keeps references to argc and argv for its whole life, so they are static
    // like the application itself. The local static is built on the first call, and later calls do
    // nothing more.
    static int argc = 1;
    static char name[] = "test";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

CamImage colourImage(int w, int h)
{
    // Passing no pixel data and -1 for the row length leaves both to the library. The tests read
    // the row length back as property 4 and count on the fresh pixels being zero.
    const int size[2] = {w, h};
    return ovCreateImage(size, 3, nullptr, -1, 0);
}

TEST(CamImageToQImage, BlockCopyTurnsBgrIntoRgb)
{
    Owned img{colourImage(4, 2)}; // stride 12 = bytesPerLine
    uchar *d = ovGetImageData(img.h);
    d[12 + 3 * 3] = 10, d[12 + 3 * 3 + 1] = 20, d[12 + 3 * 3 + 2] = 30; // pixel (3, 1)
    QImage out;
    ASSERT_TRUE(CamImageToQImage(img.h, out));
    EXPECT_EQ(out.format(), QImage::Format_RGB888);
    EXPECT_EQ(out.size(), QSize(4, 2));
    EXPECT_EQ(out.pixel(3, 1), qRgb(30, 20, 10));
    // A pixel nobody wrote comes out black, so the picture starts zeroed and the turn touched
    // nothing else.
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(CamImageToQImage, EveryPixelOfAWideRowIsTurned)
{
    // 16 and 64 pixels fill their rows exactly (48 and 192 bytes), while 37 pixels take 111 bytes
    // and leave a padding byte. Long rows also reach any code that turns several pixels at a time,
    // along with its remainder.
    for (int w : {16, 37, 64}) {
        Owned img{colourImage(w, 3)};
        uchar *d = ovGetImageData(img.h);
        const int stride = ovGetImageProperty(img.h, 4);
        // The value grows by 7 a byte and by 1 a row, wrapping at 256 (byte 37 of row 0 is 259,
        // stored as 3). Neighbouring bytes therefore differ, and a swapped channel or shifted
        // pixel shows.
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < w * 3; ++i)
                d[y * stride + i] = uchar(i * 7 + y);
        QImage out;
        ASSERT_TRUE(CamImageToQImage(img.h, out));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < w; ++x) {
                const uchar *p = d + y * stride + 3 * x;
                ASSERT_EQ(out.pixel(x, y), qRgb(p[2], p[1], p[0])) << w << ": " << x << "," << y;
            }
    }
}

TEST(CamImageToQImage, BytesBehindTheLastPixelStayAsTheyWere)
{
    Owned img{colourImage(2, 3)}; // 6 bytes of pixels, stride 8
    ASSERT_EQ(ovGetImageProperty(img.h, 4), 8);
    uchar *d = ovGetImageData(img.h);
    for (int y = 0; y < 3; ++y) {
        for (int i = 0; i < 6; ++i)
            d[y * 8 + i] = uchar(10 * y + i);
        // Marks the two padding bytes. A turn that took them for the start of a third pixel would
        // move them.
        d[y * 8 + 6] = 0xAB, d[y * 8 + 7] = 0xCD;
    }
    QImage out;
    ASSERT_TRUE(CamImageToQImage(img.h, out));
    for (int y = 0; y < 3; ++y) {
        const uchar *row = out.constScanLine(y);
        // Row y holds 10y, 10y+1, 10y+2 as blue, green, red, so red 10y+2 comes first after the
        // turn. For y = 2 the first pixel 20, 21, 22 becomes 22, 21, 20.
        EXPECT_EQ(row[0], 10 * y + 2);
        EXPECT_EQ(row[2], 10 * y + 0);
        EXPECT_EQ(row[3], 10 * y + 5);
        EXPECT_EQ(row[5], 10 * y + 3);
        EXPECT_EQ(row[6], 0xAB);
        EXPECT_EQ(row[7], 0xCD);
    }
}

TEST(CamImageToQImage, GreyBecomesIndexedWithAGreyTable)
{
    const int size[2] = {3, 1};
    // Three pixels and one byte that fills the row up to the length of 4 passed below.
    const uchar grey[4] = {0, 77, 255, 0};
    Owned img{ovCreateImage(size, 1, grey, 4, 0)};
    QImage out;
    ASSERT_TRUE(CamImageToQImage(img.h, out));
    EXPECT_EQ(out.format(), QImage::Format_Indexed8);
    EXPECT_EQ(out.colorCount(), 256);
    // No pixel has the value 200, so this shows that the table is filled for all greys and not
    // just for those in use.
    EXPECT_EQ(out.color(200), qRgb(200, 200, 200));
    EXPECT_EQ(out.pixel(1, 0), qRgb(77, 77, 77));
    EXPECT_EQ(out.pixel(2, 0), qRgb(255, 255, 255));
}

TEST(CamImageToQImage, NoPixelsLeaveTheOutputUnchanged)
{
    // The handle's number is kept after the release, so the loop tries a stale handle as well as
    // zero.
    CamImage released = colourImage(4, 4);
    ovReleaseImage(released);
    QImage out(5, 5, QImage::Format_RGB32);
    out.fill(Qt::red);
    // Shares its pixels with the output until one of them is written to, when QImage separates the
    // two. It therefore keeps the old picture even if the conversion draws into the output.
    const QImage before = out;
    for (CamImage h : {CamImage(0), released}) {
        EXPECT_FALSE(CamImageToQImage(h, out));
        EXPECT_EQ(out, before);
    }
}

// A shown frame is the library image's rows themselves, the same pixels as the copying
// conversion gives, and the image goes with the picture's last copy.
TEST(CamImageAsQImage, ShowsTheImagesRowsAsTheCopyDoesAndReleasesThemWithTheLastCopy)
{
    for (int channels : {3, 1}) {
        SCOPED_TRACE(channels);
        // A row takes 21 bytes in colour and 7 in grey, stored as 24 and 8, so a wrong row length
        // would slant the picture.
        const int size[2] = {7, 5}; // rows padded to 4 bytes
        CamImageHolder image(ovCreateImage(size, channels, nullptr, -1, 0));
        // The bare handle outlives the holder's claim on the image. The checks below use it to ask
        // the library whether the pixels still exist.
        const CamImage handle = image.get();
        uchar *rows = ovGetImageData(handle);
        for (int i = 0; i < ovGetImageProperty(handle, 4) * 5; ++i)
            rows[i] = uchar(i * 37);
        QImage copied;
        ASSERT_TRUE(CamImageToQImage(handle, copied));

        QImage shown = CamImageAsQImage(image);
        ASSERT_FALSE(shown.isNull());
        EXPECT_FALSE(image) << "the picture holds the image now";
        EXPECT_EQ(shown.constBits(), rows) << "not copied";
        // QImage's comparison also demands equal formats, so both are brought to RGB32 and just
        // the visible pixels count.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), copied.convertToFormat(QImage::Format_RGB32));
        QImage lastCopy = shown;
        // Dropping the first picture must free nothing while a copy still shares the rows.
        shown = QImage();
        EXPECT_EQ(ovGetImageData(handle), rows);
        lastCopy = QImage();
        EXPECT_EQ(ovGetImageData(handle), nullptr) << "released with the last copy";
    }
    CamImageHolder none;
    EXPECT_TRUE(CamImageAsQImage(none).isNull());
}

TEST(QImageToCamImage, RoundTripKeepsThePictureAsColour)
{
    QImage argb(7, 5, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 200, 30, 255));
    argb.setPixel(6, 4, qRgba(250, 1, 2, 255));
    QImage grey(7, 5, QImage::Format_Grayscale8);
    grey.fill(90);
    // Converted before the gradient below is painted, while the picture has two colours, so the
    // palette can hold them exactly and the comparison can be exact.
    QImage indexed = argb.convertToFormat(QImage::Format_Indexed8);
    for (int i = 0; i < 7; ++i)
        argb.setPixel(i, 2, qRgba(i * 30, 255 - i * 20, i * 7, 255));
    for (const QImage &src : {argb, grey, indexed, argb.convertToFormat(QImage::Format_RGB888),
                              argb.convertToFormat(QImage::Format_RGB32)}) {
        SCOPED_TRACE(int(src.format()));
        Owned img{QImageToCamImage(src)};
        ASSERT_NE(img.h, 0u);
        // Property 3 is the channel count. Grey and indexed pictures become colour too, so a grey
        // of 90 returns as 90, 90, 90.
        EXPECT_EQ(ovGetImageProperty(img.h, 3), 3);
        QImage back;
        ASSERT_TRUE(CamImageToQImage(img.h, back));
        EXPECT_EQ(back.size(), src.size());
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x)
                ASSERT_EQ(back.pixel(x, y), src.pixel(x, y) | 0xFF000000u) << x << "," << y;
    }
    EXPECT_EQ(QImageToCamImage(QImage()), 0u);
}

TEST(QPixmapToCamImage, TakesThePixmapContent)
{
    // Qt aborts when a QPixmap is made before the GUI application exists.
    guiApp();
    QPixmap pm(6, 3);
    pm.fill(QColor(1, 2, 3));
    Owned img{QPixmapToCamImage(pm)};
    ASSERT_NE(img.h, 0u);
    EXPECT_EQ(ovGetImageProperty(img.h, 1), 6);
    const uchar *d = ovGetImageData(img.h);
    EXPECT_EQ(d[0], 3); // blue first
    EXPECT_EQ(d[2], 1);
    EXPECT_EQ(QPixmapToCamImage(QPixmap()), 0u);
}

TEST(ImageBufferToBmp, LayoutOfGreyAndColourRows)
{
    // Two rows of five pixels at a row length of 8; the 99s are padding.
    const uchar grey[16] = {0, 10, 20, 30, 40, 99, 99, 99, 50, 60, 70, 80, 90, 99, 99, 99};
    const QByteArray bmp = ImageBufferToBmp(grey, 5, 2, 8, 1);
    // 54 bytes of headers, a palette of 256 entries of 4 bytes and 2 rows of 8 bytes: 54 + 1024 +
    // 16 = 1094.
    ASSERT_EQ(bmp.size(), 1094);
    const uchar *b = reinterpret_cast<const uchar *>(bmp.constData());
    EXPECT_EQ(qFromLittleEndian<qint32>(b + 2), 1094);
    EXPECT_EQ(qFromLittleEndian<qint32>(b + 10), 1078);
    // A negative height marks a BMP whose rows run from the top down, so the buffer's rows go in
    // without being reversed.
    EXPECT_EQ(qFromLittleEndian<qint32>(b + 22), -2);
    EXPECT_EQ(qFromLittleEndian<quint16>(b + 28), 8);
    // All 16 bytes are compared, so the padding is carried over too.
    EXPECT_EQ(std::memcmp(b + 1078, grey, 16), 0);
    EXPECT_EQ(b[54 + 4 * 200 + 1], 200); // grey palette

    guiApp();
    const QImage back = ImageBufferToQPixmap(grey, 5, 2, 8, 1).toImage();
    ASSERT_EQ(back.size(), QSize(5, 2));
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(qGray(back.pixel(x, 0)), grey[x]);
        EXPECT_EQ(qGray(back.pixel(x, 1)), grey[8 + x]);
    }

    const uchar colour[2 * 8] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    const QByteArray bmp3 = ImageBufferToBmp(colour, 2, 2, 8, 3);
    // Colour has no palette, so the pixels follow the headers at 54 and the size is 70.
    ASSERT_EQ(bmp3.size(), 8 * 2 + 54);
    EXPECT_EQ(qFromLittleEndian<qint32>(reinterpret_cast<const uchar *>(bmp3.constData()) + 10), 54);
    EXPECT_EQ(qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(bmp3.constData()) + 28), 24);
    const QImage back3 = ImageBufferToQPixmap(colour, 2, 2, 8, 3).toImage();
    EXPECT_EQ(back3.pixel(1, 1), qRgb(12, 11, 10)); // blue, green, red in the rows

    EXPECT_TRUE(ImageBufferToBmp(colour, 2, 2, 8, 4).isEmpty());
    EXPECT_TRUE(ImageBufferToQPixmap(colour, 1, 2, 8, 4).isNull());
    const int size[2] = {2, 2};
    Owned four{ovCreateImage(size, 4, nullptr, -1, 0)};
    // The library may decline to make a four-channel image and return 0. The refusal is checked
    // only when there is an image to refuse.
    if (four.h) {
        QImage unchanged;
        EXPECT_FALSE(CamImageToQImage(four.h, unchanged));
        EXPECT_TRUE(CamImageToQPixmap(four.h).isNull());
    }
}

} // namespace
