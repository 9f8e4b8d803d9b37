// The one bounded decoder: what it refuses, the scale it decodes at, that a picture decoded at a
// reduced scale looks as the whole picture smoothly scaled does, that no picture takes more
// memory than its decode said it would (nor more than a picture's budget), and that every format
// the programs write reads back as written.
#include "HostilePictures.h"
#include "ImageFile.h"
#include "PictureDecoder.h"
#include "PictureMemoryGate.h"
#include "ResidentMemory.h"
#include "ScriptedDevice.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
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

// The camera library's picture of the same page: grey (one channel) or blue-green-red.
std::unique_ptr<ov::Image> libraryPicture(int width, int height, int channels)
{
    const QImage source = page(width, height).convertToFormat(channels == 1 ? QImage::Format_Grayscale8
                                                                            : QImage::Format_BGR888);
    auto image = std::make_unique<ov::Image>();
    if (!image->allocate(width, height, channels, true))
        return image;
    for (int y = 0; y < height; ++y)
        std::memcpy(image->row(y), source.constScanLine(y), size_t(width) * size_t(channels));
    return image;
}

QImage asQImage(const ov::Image &image)
{
    QImage q(image.width(), image.height(), image.channels() == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(q.scanLine(y), image.row(y), size_t(image.width()) * size_t(image.channels()));
    return q;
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

// What a decode really took at its peak against what it told the memory gate it would take.
struct Measured
{
    PictureDecoder::Result result;
    qint64 grown = 0;    // the process's peak resident memory over where it stood
    qint64 declared = 0; // the most the decodes held in the gate
};

Measured measure(const std::function<PictureDecoder::Result()> &decode)
{
    ResidentMemory::giveBackFree();
    PictureMemoryGate &gate = PictureMemoryGate::instance();
    gate.resetHighWater();
    ResidentMemory::resetPeak();
    const qint64 before = ResidentMemory::peak();
    Measured m;
    m.result = decode();
    m.grown = ResidentMemory::peak() - before;
    m.declared = gate.highWater();
    return m;
}

// Every kind of hostile picture, from a file and from memory, whole and for the screen: refused
// or decoded, and never taking more memory than its decode declared to the gate (which is within
// a picture's budget). What a reader finds inside a picture (an icon's embedded PNG, a frame
// past the screen) and bytes padded after the picture cost nothing undeclared.
TEST(PictureDecoder, EveryKindIsRefusedOrDecodedWithinWhatItDeclared)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Whatever Qt's own limit (a program once let its readers take a gigabyte), what the decoder
    // does not declare is not taken.
    const int limit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    QImageReader::setAllocationLimit(1024);
    std::vector<HostilePictures::Case> cases = HostilePictures::all();
    for (auto kinds : {HostilePictures::beyondTheirClaims, HostilePictures::besideThePixels})
        for (HostilePictures::Case &c : kinds())
            cases.push_back(std::move(c));
    // Small pictures padded with a gigabyte of zeros: read as far as their headers allow.
    struct Padded
    {
        const char *name;
        const char *suffix;
        QByteArray bytes;
    };
    const Padded padded[] = {
        {"PNG", "png", encode(page(64, 64), "png")},
        {"JPEG", "jpg", encode(page(64, 64), "jpg")},
        {"progressive JPEG", "jpg", encode(page(64, 64), "jpg", true)},
        {"BMP", "bmp", encode(page(64, 64), "bmp")},
        {"TIFF", "tif", encode(page(64, 64), "tif")},
        {"GIF", "gif", HostilePictures::animatedGif(64, 3)},
        {"TGA", "tga", ov::ImageFile::encode(*libraryPicture(64, 64, 3), ov::FileFormat::Tga)},
    };
    for (const Padded &p : padded) {
        HostilePictures::Case c{QStringLiteral("64 square %1 padded to 1 GiB").arg(QLatin1String(p.name)),
                                QLatin1String(p.suffix), p.bytes, true, qint64(1) << 30};
        cases.push_back(std::move(c));
    }
    // The readers are loaded before anything is measured.
    for (const char *format : {"png", "bmp", "tif", "jpg"})
        ASSERT_TRUE(PictureDecoder::decode(encode(page(64, 64), format)).ok()) << format;
    ASSERT_TRUE(PictureDecoder::decode(HostilePictures::animatedGif(8, 1)).ok());

    constexpr qint64 mb = 1 << 20;
    for (size_t i = 0; i < cases.size(); ++i) {
        const HostilePictures::Case &c = cases[i];
        const bool isPadded = c.paddedTo > 0;
        const QString path = dir.filePath(QStringLiteral("%1.%2").arg(i).arg(c.suffix));
        if (isPadded) {
            ASSERT_TRUE(HostilePictures::writePadded(path, c.bytes, c.paddedTo)) << qPrintable(c.name);
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        }
        for (const bool fromFile : {true, false}) {
            if (isPadded && !fromFile)
                continue; // a file's case
            for (const bool forScreen : {false, true}) {
                SCOPED_TRACE(testing::Message() << qPrintable(c.name) << (fromFile ? ", from its file" : ", from memory")
                                                << (forScreen ? ", for the screen" : ", whole"));
                PictureDecoder::Options options;
                if (forScreen)
                    options.target = QSize(1920, 1080);
                const Measured m = measure([&] {
                    return fromFile ? PictureDecoder::readFile(path, options) : PictureDecoder::decode(c.bytes, options);
                });
                EXPECT_EQ(m.result.ok(), !m.result.image.isNull()) << qPrintable(m.result.why);
                if (forScreen && c.shown)
                    EXPECT_EQ(m.result.ok(), *c.shown) << qPrintable(m.result.why);
                EXPECT_LE(m.declared, PictureDecoder::kMemoryBudget);
                // Room for the allocator's own pages (and a sanitizer's shadow of what it holds).
                EXPECT_LE(m.grown, m.declared + m.declared / 8 + 16 * mb)
                    << "declared " << (m.declared >> 20) << " MB, took " << (m.grown >> 20) << " MB";
                // What a picture carries beside its pixels does not come with them.
                EXPECT_TRUE(m.result.image.text().isEmpty()) << qPrintable(m.result.image.textKeys().join(u' '));
            }
        }
        QFile::remove(path);
    }
    EXPECT_EQ(PictureMemoryGate::instance().held(), 0);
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

// Sixteen-bit samples are brought down to eight bits a channel once, as they are decoded: a
// picture held, painted and scaled at twice the memory helps no one.
TEST(PictureDecoder, DeepSamplesComeAtEightBitsAChannel)
{
    const QImage source = page(64, 48);
    for (const QImage::Format deep : {QImage::Format_RGBA64, QImage::Format_RGBX64, QImage::Format_Grayscale16}) {
        for (const char *format : {"png", "tif"}) {
            SCOPED_TRACE(testing::Message() << format << " of format " << int(deep));
            const QImage written = source.convertToFormat(deep);
            const PictureDecoder::Result result = PictureDecoder::decode(encode(written, format));
            ASSERT_TRUE(result.ok()) << qPrintable(result.why);
            EXPECT_LE(result.image.depth(), 32);
            EXPECT_EQ(result.image.isGrayscale(), deep == QImage::Format_Grayscale16);
            EXPECT_LE(meanDifference(result.image, written), 0.5);
        }
    }
}

// A TIFF of old-style JPEG, its baseline JPEG whole at JPEGInterchangeFormat, named as its strip
// or not, in a file and in memory: the picture the JPEG holds, or (where it cannot be read) a
// refusal that says the format is not supported, never a broken picture.
TEST(PictureDecoder, AnOldStyleJpegTiffIsReadOrRefusedAsNotSupported)
{
    // As the viewer, a thumbnail and the camera library's editor ask for it.
    PictureDecoder::Options thumbnail;
    thumbnail.target = QSize(128, 128);
    thumbnail.fitTarget = true;
    thumbnail.thumbnail = true;
    PictureDecoder::Options edited;
    edited.autoTransform = true;
    edited.colourFormat = QImage::Format_BGR888;
    edited.wholeOnly = true;
    const PictureDecoder::Options asked[] = {PictureDecoder::Options(), thumbnail, edited};
    for (const QSize size : {QSize(64, 48), QSize(1024, 768)}) {
        const QImage source = page(size.width(), size.height());
        const QByteArray jpeg = encode(source, "jpg");
        for (const bool strip : {true, false}) {
            SCOPED_TRACE(testing::Message() << size.width() << (strip ? " named as its strip" : " at JPEGInterchangeFormat only"));
            const QByteArray tiff = HostilePictures::oldJpegTiff(jpeg, size.width(), size.height(), strip);
            QTemporaryDir dir;
            QFile file(dir.filePath(QStringLiteral("old.tif")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(tiff) == tiff.size());
            file.close();
            for (const PictureDecoder::Options &options : asked) {
                for (const PictureDecoder::Result &result :
                     {PictureDecoder::decode(tiff, options), PictureDecoder::readFile(file.fileName(), options)}) {
                    if (result.ok()) {
                        const bool larger = source.width() > options.target.width();
                        const QImage expected = options.fitTarget && larger
                                                    ? source.scaled(options.target, Qt::KeepAspectRatio,
                                                                    Qt::SmoothTransformation)
                                                    : source;
                        EXPECT_EQ(result.image.size(), expected.size());
                        EXPECT_LE(meanDifference(result.image, expected), 4.0);
                    } else {
                        EXPECT_EQ(result.outcome, Outcome::Unsupported) << qPrintable(result.why);
                    }
                }
            }
        }
    }
}

// Every format the programs write (through the camera library's writers, as a saved or split
// picture is written) reads back as it was written: from its file and from memory, grey and
// colour, whole and reduced for a small box.
TEST(PictureDecoder, EveryFormatTheProgramsWriteReadsBackAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        ov::FileFormat format;
        const char *suffix;
        PictureHeader::Format read;
        double mean; // the mean difference its coding allows, in levels
    } formats[] = {
        {ov::FileFormat::Jpg, "jpg", PictureHeader::Format::Jpeg, 3.0},
        {ov::FileFormat::Png, "png", PictureHeader::Format::Png, 0},
        {ov::FileFormat::Bmp, "bmp", PictureHeader::Format::Bmp, 0},
        {ov::FileFormat::Tif, "tif", PictureHeader::Format::Tiff, 0},
        {ov::FileFormat::Gif, "gif", PictureHeader::Format::Gif, 6.0}, // 256 colours
        {ov::FileFormat::Tga, "tga", PictureHeader::Format::Tga, 0},
        {ov::FileFormat::Pcx, "pcx", PictureHeader::Format::Pcx, 0},
        {ov::FileFormat::Ras, "ras", PictureHeader::Format::Ras, 0},
    };
    for (const auto &f : formats) {
        for (const int channels : {1, 3}) {
            const std::unique_ptr<ov::Image> written = libraryPicture(97, 61, channels);
            const QByteArray bytes = ov::ImageFile::encode(*written, f.format);
            ASSERT_FALSE(bytes.isEmpty()) << f.suffix;
            const QString path = dir.filePath(QStringLiteral("written.%1").arg(QLatin1String(f.suffix)));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
            file.close();
            for (const bool fromFile : {true, false}) {
                SCOPED_TRACE(testing::Message() << f.suffix << ", " << channels << " channels"
                                                << (fromFile ? ", from its file" : ", from memory"));
                PictureDecoder::Options options;
                const PictureDecoder::Result whole =
                    fromFile ? PictureDecoder::readFile(path, options) : PictureDecoder::decode(bytes, options);
                ASSERT_TRUE(whole.ok()) << qPrintable(whole.why);
                EXPECT_EQ(whole.format, f.read);
                EXPECT_EQ(whole.fullSize, QSize(97, 61));
                EXPECT_LE(meanDifference(whole.image, asQImage(*written)), f.mean);

                options.target = QSize(40, 30);
                options.fitTarget = true;
                const PictureDecoder::Result small =
                    fromFile ? PictureDecoder::readFile(path, options) : PictureDecoder::decode(bytes, options);
                ASSERT_TRUE(small.ok()) << qPrintable(small.why);
                EXPECT_EQ(small.image.size(), QSize(97, 61).scaled(options.target, Qt::KeepAspectRatio));
            }
        }
    }
}

// A file whose read fails part-way (an I/O error, a device gone) is unreadable, in every reader:
// not decoded with what was read before the failure, nor called broken for what was not read.
TEST(PictureDecoder, AReadThatFailsPartWayLeavesThePictureUnreadable)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"baseline JPEG", HostilePictures::noiseJpeg(640, 480, false)},
        {"progressive JPEG", HostilePictures::noiseJpeg(640, 480, true)},
        {"PNG", encode(page(640, 480), "png")},
        {"BMP", encode(page(640, 480), "bmp")},
        {"TGA", ov::ImageFile::encode(*libraryPicture(640, 480, 3), ov::FileFormat::Tga)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 2 * 64 * 1024) << c.bytes.size(); // more than the pieces a file is read in
        ScriptedDevice whole(c.bytes);
        ASSERT_TRUE(PictureDecoder::read(whole, {}).ok());
        ScriptedDevice failing(c.bytes);
        failing.failFrom(c.bytes.size() / 2);
        const PictureDecoder::Result result = PictureDecoder::read(failing, {});
        EXPECT_EQ(result.outcome, Outcome::Unreadable) << qPrintable(result.why);
        EXPECT_EQ(result.why, QStringLiteral("Input/output error"));
        EXPECT_TRUE(result.image.isNull());
    }
}

// libjpeg skips bytes between two segments (a segment's wrong length, padding) with a warning:
// such a photo decodes at its size. Past a bound no marker is looked for.
TEST(PictureDecoder, AJpegWithStrayBytesBetweenItsSegmentsDecodes)
{
    const QByteArray jpeg = encode(page(64, 48), "jpg");
    ASSERT_EQ(uchar(jpeg[2]), 0xFF);
    const qsizetype afterFirst = 4 + qFromBigEndian<quint16>(jpeg.constData() + 4);
    ASSERT_EQ(uchar(jpeg[afterFirst]), 0xFF);
    const struct {
        const char *name;
        QByteArray stray;
        Outcome outcome;
    } cases[] = {
        {"none", QByteArray(), Outcome::Decoded},
        {"a few bytes", QByteArray("\x01\x23\x45\x67\x89", 5), Outcome::Decoded},
        // 0xFF then 0x00 is no marker; fill bytes of 0xFF may lead the next one.
        {"a data 0xFF, then fill", QByteArray("\x12\xFF\x00\x34\xFF\xFF", 6), Outcome::Decoded},
        {"128 KiB of padding", QByteArray(128 * 1024, '\0'), Outcome::Broken},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = QByteArray(jpeg).insert(afterFirst, c.stray);
        const PictureDecoder::Result result = PictureDecoder::decode(bytes);
        EXPECT_EQ(result.outcome, c.outcome) << qPrintable(result.why);
        if (c.outcome == Outcome::Decoded) {
            EXPECT_EQ(result.image.size(), QSize(64, 48));
            EXPECT_LE(meanDifference(result.image, PictureDecoder::decode(jpeg).image), 0.01);
        }
    }
}

// A 4 x 4 grey TIFF of one strip whose StripOffsets lists more values than a picture's layout
// reads (the TIFF library takes the first as the one strip's place), the strip lying past them.
QByteArray tiffWithLongStripOffsets()
{
    constexpr quint32 values = (1u << 20) + 1;
    constexpr quint32 entries = 8;
    constexpr quint32 offsetsAt = 8 + 2 + entries * 12 + 4;
    constexpr quint32 stripAt = offsetsAt + 4 * values + 100 * 1024;
    QByteArray tiff;
    const auto u16 = [&](quint32 v) { tiff.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) { u16(v & 0xFFFF), u16(v >> 16); };
    const auto entry = [&](quint32 tag, quint32 type, quint32 count, quint32 value) {
        u16(tag), u16(type), u32(count), u32(value);
    };
    tiff.append("II*\0", 4);
    u32(8);
    u16(entries);
    entry(256, 3, 1, 4);               // width
    entry(257, 3, 1, 4);               // height
    entry(258, 3, 1, 8);               // bits per sample
    entry(259, 3, 1, 1);               // no compression
    entry(262, 3, 1, 1);               // black is zero
    entry(273, 4, values, offsetsAt);  // strip offsets
    entry(278, 3, 1, 4);               // rows per strip
    entry(279, 4, 1, 16);              // strip byte counts
    u32(0);
    for (quint32 i = 0; i < values; ++i)
        u32(stripAt);
    tiff.append(QByteArray(qsizetype(stripAt) - tiff.size(), '\0'));
    for (int i = 0; i < 16; ++i)
        tiff.append(char(i * 16));
    return tiff;
}

// A strip whose place the layout does not read may lie anywhere in the file: the decode reads
// as far as the file goes, not only as far as the fields it read reach.
TEST(PictureDecoder, ATiffWhoseStripPlacesAreNotReadDecodesWhole)
{
    const QByteArray tiff = tiffWithLongStripOffsets();
    const PictureDecoder::Result result = PictureDecoder::decode(tiff);
    ASSERT_EQ(result.outcome, Outcome::Decoded) << qPrintable(result.why);
    ASSERT_EQ(result.image.size(), QSize(4, 4));
    EXPECT_EQ(qGray(result.image.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(result.image.pixel(3, 3)), 240);
}

} // namespace

namespace {

// A file of `bytes`, padded with zeros to `size` (0: as it is).
QString writeTo(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes, qint64 size = 0)
{
    const QString path = dir.filePath(name);
    if (!HostilePictures::writePadded(path, bytes, size))
        return {};
    return path;
}

// What a picture carries beside its pixels (text, colour profiles, descriptions, EXIF blocks,
// fields no reader knows) never reaches its reader: the picture decodes as the same picture
// without them, with none of them on it, and its decode takes no more memory than its pixels
// (4096 of them) do, whatever the megabytes beside them.
TEST(PictureDecoder, WhatAPictureCarriesBesideItsPixelsNeverReachesItsReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An indexed picture whose transparency is a chunk of its own, beside its text.
    QImage indexed(64, 48, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 128), qRgba(0, 0, 255, 0)});
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint((x + y) % 3));
    const QByteArray indexedPng = encode(indexed, "png");
    ASSERT_TRUE(indexedPng.contains("tRNS"));
    const QByteArray gradient = HostilePictures::gradientPng();
    const QByteArray tiff = HostilePictures::longFieldTiff(270, 2, 16);
    constexpr quint32 hundredMb = 100u << 20;
    const struct {
        const char *name;
        QByteArray bytes;
        qint64 paddedTo;
        QByteArray plain;
        // Turned as its EXIF block says: the plain picture turned by a quarter clockwise.
        bool turned;
    } cases[] = {
        {"PNG, 3 zTXt chunks of 8 MB", HostilePictures::textChunkPng(3, false), 0, gradient, false},
        {"PNG, 3 iTXt chunks of 8 MB", HostilePictures::textChunkPng(3, true), 0, gradient, false},
        {"PNG, 2 tEXt chunks of 8 MB", HostilePictures::pngBeside(gradient, "tEXt", HostilePictures::besideData("tEXt"), 2),
         0, gradient, false},
        {"PNG, a colour profile of 8 MB", HostilePictures::pngBeside(gradient, "iCCP", HostilePictures::besideData("iCCP"), 1),
         0, gradient, false},
        {"indexed PNG with transparency, 3 zTXt chunks of 8 MB",
         HostilePictures::pngBeside(indexedPng, "zTXt", HostilePictures::besideData("zTXt"), 3), 0, indexedPng, false},
        {"TIFF, a description of 100 MB", HostilePictures::longFieldTiff(270, 2, hundredMb), hundredMb, tiff, false},
        {"TIFF, a colour profile of 100 MB", HostilePictures::longFieldTiff(34675, 7, hundredMb), hundredMb, tiff, false},
        {"TIFF, a field no reader knows of 100 MB", HostilePictures::longFieldTiff(65000, 7, hundredMb), hundredMb, tiff,
         false},
        // 15 MB of segments after the frame header; the orientation is the fourth's.
        {"JPEG, 240 APP1 segments of 64 KB", HostilePictures::manyApp1Jpeg(240, 3, 6), 0,
         HostilePictures::manyApp1Jpeg(0), true},
    };
    // Each measured in a process of its own: memory a decode before it freed is no longer the
    // process's to take again unseen.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString plainPath = writeTo(dir, QStringLiteral("plain"), c.plain, c.plain == tiff ? tiff.size() + 16 : 0);
        const QString path = writeTo(dir, QStringLiteral("beside"), c.bytes, c.paddedTo > 0 ? c.bytes.size() + c.paddedTo : 0);
        ASSERT_FALSE(path.isEmpty() || plainPath.isEmpty());
        PictureDecoder::Options options;
        options.autoTransform = true; // as the camera library reads a picture to edit it
        const PictureDecoder::Result plain = PictureDecoder::readFile(plainPath, options);
        ASSERT_TRUE(plain.ok()) << qPrintable(plain.why);
        const PictureDecoder::Result result = PictureDecoder::readFile(path, options);
        ASSERT_TRUE(result.ok()) << qPrintable(result.why);
        const QImage expected = c.turned ? plain.image.transformed(QTransform().rotate(90)) : plain.image;
        EXPECT_EQ(result.image.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        EXPECT_TRUE(result.image.text().isEmpty()) << qPrintable(result.image.textKeys().join(u' '));
        EXPECT_EXIT(
            {
                PictureDecoder::readFile(plainPath, options); // the readers loaded
                const Measured m = measure([&] { return PictureDecoder::readFile(path, options); });
                std::fprintf(stderr, "took %lld MB\n", static_cast<long long>(m.grown >> 20));
                std::_Exit(m.result.ok() && m.grown <= qint64(8) << 20 ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

} // namespace
