// The one bounded decoder: what it refuses, the scale it decodes at, and that a picture decoded
// at a reduced scale looks as the whole picture smoothly scaled does.
#include "HostilePictures.h"
#include "PictureDecoder.h"
#include "PictureMemoryGate.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Outcome = PictureDecoder::Outcome;

// A camera page: a grey gradient, printed lines and a coloured mark, as a teacher's pictures are.
QImage page(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient shade(0, 0, width, height);
    shade.setColorAt(0, QColor(235, 230, 220));
    shade.setColorAt(1, QColor(170, 165, 150));
    p.fillRect(image.rect(), shade);
    p.setPen(QPen(QColor(30, 30, 40), height / 200.0 + 1));
    for (int y = height / 10; y < height * 9 / 10; y += height / 25)
        p.drawLine(width / 10, y, width * 9 / 10 - (y % 7) * width / 50, y);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QPoint(width * 3 / 4, height / 4), width / 10, height / 10);
    return image;
}

QByteArray encode(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// Mean of the absolute differences over every pixel and channel, in levels.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

TEST(PictureDecoder, HostilePicturesAreRefusedOrDecodedSmallWhateverTheyClaim)
{
    const QSize screen(1920, 1080);
    const struct {
        const char *name;
        QByteArray bytes;
        Outcome whole;     // at full size
        Outcome forScreen; // shown on the screen
        QSize shownSize;   // what it is decoded at for the screen, when it is
    } cases[] = {
        // A cut baseline picture decodes in rows: an eighth of it covers the screen.
        {"baseline JPEG", HostilePictures::cutBaselineJpeg(16000, 70 * 1024), Outcome::Refused, Outcome::Decoded,
         QSize(2000, 2000)},
        // A progressive one holds every coefficient at full size, whatever the scale: 768 MB.
        {"progressive JPEG", HostilePictures::cutProgressiveJpeg(16000, 70 * 1024), Outcome::Refused,
         Outcome::Refused, QSize()},
        {"PNG", HostilePictures::flatPng(16000), Outcome::Refused, Outcome::Refused, QSize()},
        {"GIF", HostilePictures::screenGif(16000), Outcome::Refused, Outcome::Refused, QSize()},
        // Run-length data 62983 wide, top-down, in 104 bytes (found by fuzzing).
        {"run-length BMP",
         QByteArray::fromBase64("Qk0uAAAAAAAAAEIAAAAoAAAAB/YAAPfv//8BAAgAAQAAACB4Ym0DALavr68AAAMAAAAAp6enp6enP6enp6enp6en"
                                "VqcAAQAAAP//////////+0JNYgAAAAAAAP//////+/v7+/v7IPs="),
         Outcome::Refused, Outcome::Refused, QSize()},
        {"thousands of scans", HostilePictures::manyScanJpeg(2000), Outcome::Refused, Outcome::Refused, QSize()},
        {"no picture", QByteArray("plain text, not a picture"), Outcome::NotAPicture, Outcome::NotAPicture, QSize()},
        // A strip or a tile the TIFF library decodes whole: 412 GB, 768 MB.
        {"TIFF strip", HostilePictures::sampleHeavyTiff(12, 524288, 65535, 0), Outcome::Refused, Outcome::Refused,
         QSize()},
        {"TIFF tile", HostilePictures::sampleHeavyTiff(16, 16, 3, 16384), Outcome::Refused, Outcome::Refused, QSize()},
        {"a small picture", encode(page(320, 200), "jpg"), Outcome::Decoded, Outcome::Decoded, QSize(320, 200)},
        {"a small TIFF", encode(page(320, 200), "tif"), Outcome::Decoded, Outcome::Decoded, QSize(320, 200)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const PictureDecoder::Result whole = PictureDecoder::decode(c.bytes);
        EXPECT_EQ(whole.outcome, c.whole) << qPrintable(whole.why);
        EXPECT_EQ(whole.image.isNull(), c.whole != Outcome::Decoded);

        PictureDecoder::Options options;
        options.target = screen;
        const PictureDecoder::Result shown = PictureDecoder::decode(c.bytes, options);
        EXPECT_EQ(shown.outcome, c.forScreen) << qPrintable(shown.why);
        EXPECT_EQ(shown.image.isNull() ? QSize() : shown.image.size(), c.shownSize);
    }
    // Nothing is left held once the decodes are over.
    EXPECT_EQ(PictureMemoryGate::instance().held(), 0);
}

TEST(PictureDecoder, ALargerJpegIsDecodedAtTheSmallestEighthThatCoversItsTarget)
{
    const QImage source = page(1600, 1200);
    const struct {
        QSize target;
        QSize decoded;
        QSize quick; // with the quick scales only (1/8, 2/8, 4/8)
    } cases[] = {
        {QSize(), QSize(1600, 1200), QSize(1600, 1200)},           // no target: whole
        {QSize(1920, 1080), QSize(1600, 1200), QSize(1600, 1200)}, // fits: whole
        {QSize(800, 600), QSize(800, 600), QSize(800, 600)},       // 4/8
        {QSize(640, 480), QSize(800, 600), QSize(800, 600)},       // 3/8 would be 600 wide
        {QSize(500, 375), QSize(600, 450), QSize(800, 600)},       // 3/8
        {QSize(1000, 1000), QSize(1000, 750), QSize(1600, 1200)},  // 5/8
        {QSize(400, 300), QSize(400, 300), QSize(400, 300)},       // 2/8
        {QSize(100, 75), QSize(200, 150), QSize(200, 150)},        // 1/8 is the smallest
        {QSize(1500, 2000), QSize(1600, 1200), QSize(1600, 1200)}, // 1500 wide needs 8/8
    };
    for (const bool progressive : {false, true}) {
        const QByteArray jpeg = encode(source, "jpg", progressive);
        const QImage whole = PictureDecoder::decode(jpeg).image;
        ASSERT_EQ(whole.size(), source.size());
        for (const auto &c : cases) {
            for (const bool quick : {false, true}) {
                SCOPED_TRACE(testing::Message() << (progressive ? "progressive " : "baseline ") << c.target.width()
                                                << "x" << c.target.height() << (quick ? ", quick scales" : ""));
                PictureDecoder::Options options;
                options.target = c.target;
                options.quickScalesOnly = quick;
                const PictureDecoder::Result result = PictureDecoder::decode(jpeg, options);
                ASSERT_TRUE(result.ok()) << qPrintable(result.why);
                EXPECT_EQ(result.fullSize, source.size());
                EXPECT_EQ(result.image.size(), quick ? c.quick : c.decoded);
                // Shown at the target's fit, it looks as the whole picture smoothly scaled does.
                const QSize shown =
                    c.target.isValid() ? source.size().boundedTo(source.size().scaled(c.target, Qt::KeepAspectRatio))
                                       : source.size();
                const double difference = meanDifference(
                    result.image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                    whole.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                EXPECT_LE(difference, 2.0);
                // And at the scale it was decoded at, as the whole picture smoothly scaled there.
                EXPECT_LE(meanDifference(result.image, whole.scaled(result.image.size(), Qt::IgnoreAspectRatio,
                                                                    Qt::SmoothTransformation)),
                          2.0);

                // Fitted, it is the target's fit itself.
                options.fitTarget = true;
                EXPECT_EQ(PictureDecoder::decode(jpeg, options).image.size(), shown);
            }
        }
    }
}

TEST(PictureDecoder, TheRowsAreWhereAndHowTheCallerWantsThem)
{
    const QImage source = page(640, 480);
    const QByteArray colour = encode(source, "jpg");
    const QByteArray grey = encode(source.convertToFormat(QImage::Format_Grayscale8), "jpg");
    const struct {
        const char *name;
        const QByteArray &bytes;
        QImage::Format asked;
        bool greyStaysGrey;
        QImage::Format given;
    } cases[] = {
        {"colour for painting", colour, QImage::Format_RGB32, true, QImage::Format_RGB32},
        {"colour in the camera's order", colour, QImage::Format_BGR888, true, QImage::Format_BGR888},
        {"colour in file order", colour, QImage::Format_RGB888, true, QImage::Format_RGB888},
        {"grey stays grey", grey, QImage::Format_BGR888, true, QImage::Format_Grayscale8},
        {"grey as colour", grey, QImage::Format_BGR888, false, QImage::Format_BGR888},
    };
    const QImage expected = PictureDecoder::decode(colour).image;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uchar> rows;
        qsizetype stride = 0;
        PictureDecoder::Options options;
        options.colourFormat = c.asked;
        options.greyStaysGrey = c.greyStaysGrey;
        options.allocate = [&](QSize size, QImage::Format format) {
            stride = (qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() / 8 + 7) / 8 * 8;
            rows.assign(size_t(stride) * size.height(), 0);
            return QImage(rows.data(), size.width(), size.height(), stride, format);
        };
        const PictureDecoder::Result result = PictureDecoder::decode(c.bytes, options);
        ASSERT_TRUE(result.ok()) << qPrintable(result.why);
        EXPECT_EQ(result.image.format(), c.given);
        EXPECT_EQ(result.image.constBits(), rows.data()); // written in place, not copied
        if (&c.bytes == &colour)
            EXPECT_LE(meanDifference(result.image, expected), 0.01);
        else
            EXPECT_LE(meanDifference(result.image, expected.convertToFormat(QImage::Format_Grayscale8)), 3.0);
    }
}

// Pixels that name colours past the file's colour table (found by fuzzing: 3 colours, indices up
// to 254, run-length data that ends early) get colours of their own, whole or fitted, and never
// whatever lies past the table or in the memory the picture was decoded into.
TEST(PictureDecoder, EveryIndexOfAnIndexedPictureHasItsColour)
{
    const QByteArray bytes = QByteArray::fromBase64(
        "Qk1iAAAAAAAAAEIAAAAoAAAACAAAACMAAAABAAgAAQAAACAAAAAAAAAAAAAAAAMAAAAAWQD5/wAAAP///wAAAP8ABAEAAwAB"
        "AAABAAAA/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+/v7+BAEAAwIAAAAAAAQBAAMCAAAAAAIAAAEAAAEAAAD+/v7+/gIA"
        "/v7+/v7+/v7+/v7+/v7+VgAAAAAAAAAEAQADAgAAAAAABAEAA1YAAAAAAAAA");
    const PictureDecoder::Result whole = PictureDecoder::decode(bytes);
    ASSERT_TRUE(whole.ok()) << qPrintable(whole.why);
    ASSERT_EQ(whole.image.format(), QImage::Format_Indexed8);
    int highest = 0;
    for (int y = 0; y < whole.image.height(); ++y)
        for (int x = 0; x < whole.image.width(); ++x)
            highest = std::max(highest, whole.image.pixelIndex(x, y));
    EXPECT_GE(highest, 3); // the fixture names colours the file does not hold
    EXPECT_GT(whole.image.colorCount(), highest);

    PictureDecoder::Options options;
    options.target = QSize(4, 16);
    options.fitTarget = true;
    const PictureDecoder::Result fitted = PictureDecoder::decode(bytes, options);
    ASSERT_TRUE(fitted.ok()) << qPrintable(fitted.why);
    EXPECT_EQ(fitted.image, whole.image.scaled(fitted.image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

TEST(PictureDecoder, DecodesTogetherStayWithinTheProcessBudget)
{
    constexpr qint64 mb = 1 << 20;
    PictureMemoryGate gate(100 * mb);
    PictureMemoryGate::Ticket first(gate);
    // A lone decode never waits, even past the budget: its own budget bounds it.
    ASSERT_TRUE(first.hold(150 * mb, std::chrono::milliseconds(0)));
    PictureMemoryGate::Ticket second(gate);
    EXPECT_FALSE(second.hold(mb, std::chrono::milliseconds(0)));
    EXPECT_EQ(gate.held(), 150 * mb);
    // Once the first lets go (from another thread), the waiting one goes on.
    std::thread release([&] { first.hold(0, std::chrono::milliseconds(0)); });
    EXPECT_TRUE(second.hold(60 * mb, std::chrono::minutes(1)));
    release.join();
    EXPECT_EQ(gate.held(), 60 * mb);
    {
        PictureMemoryGate::Ticket third(gate);
        EXPECT_TRUE(third.hold(40 * mb, std::chrono::milliseconds(0)));
        EXPECT_FALSE(third.hold(41 * mb, std::chrono::milliseconds(0))); // grows past the budget
        EXPECT_EQ(third.bytes(), 40 * mb);
    }
    EXPECT_EQ(gate.held(), 60 * mb); // the third gave its share back
}

} // namespace
