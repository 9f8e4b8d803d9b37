// Picture files of the ov library: formats, failures and the log.
#include "FfmpegPicture.h"
#include "OvImageIOHandler.h"
#include "OvTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails instead
// of crashing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Zero tolerances demand an exact copy. A colourMean of 0 also switches the mean check off, since
// the largest difference already says it all.
struct Format {
    const char *ext;
    int greyTolerance;   // largest byte difference after a round trip
    int colourTolerance;
    double colourMean;   // mean byte difference allowed for colour
};

// JPG at quality 90; colour GIF reduced to 256 colours by median cut.
const Format kFormats[] = {{"jpg", 12, 60, 6.0}, {"bmp", 0, 0, 0}, {"png", 0, 0, 0}, {"tif", 0, 0, 0},
                           {"tga", 0, 0, 0},     {"pcx", 0, 0, 0}, {"ras", 0, 0, 0}, {"gif", 0, 40, 6.0}};

// Smooth enough that lossy coding is fair, varied enough to need more than 256 colours.
CamImage makePhoto(int w, int h, int ch)
{
    const int size[2] = {w, h};
    CamImage img = ovCreateImage(size, ch, nullptr, -1, 0);
    // The value climbs with x and y, faster down the rows for higher channels, and the right half
    // adds a step of 40 per channel. At x 20, y 10 in a 37 wide picture, channel 0 is 20 + 100 +
    // 30 = 150 and channel 1 is 20 + 100 + 60 + 40 = 220. The sum is clamped because the far
    // corner would pass 255.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c)
                px(img, x, y)[c] = uint8_t(std::clamp(20 + x * 5 + y * 3 * (c + 1) + (x > w / 2 ? 40 * c : 0), 0, 255));
    return img;
}

// Each test gets its own temporary folder, deleted with the fixture, so a test can list the folder
// and expect exactly the files it made itself.
class OvFiles : public testing::Test {
protected:
    QTemporaryDir dir;
    std::string path(const QString &name) const { return local8(dir.filePath(name)); }
};

TEST_F(OvFiles, RoundTripKeepsSizeChannelsAndPixels)
{
    for (const Format &f : kFormats) {
        for (int ch : {1, 3}) {
            SCOPED_TRACE(testing::Message() << f.ext << " ch " << ch);
            // The odd width matters: a colour row is 111 bytes, not a multiple of 4 or even of 2,
            // so a mistake in row padding would shift the pixels.
            Held src(makePhoto(37, 23, ch));
            const std::string file = path(QString("rt%1.%2").arg(ch).arg(f.ext));
            ASSERT_EQ(ovSaveImage(src, file.c_str(), 0), 0);
            Held back(ovLoadImage(file.c_str(), 0));
            ASSERT_NE(back.get(), 0u);
            ASSERT_EQ(width(back), 37);
            ASSERT_EQ(height(back), 23);
            ASSERT_EQ(channels(back), ch);
            // This bounds the worst single byte. A lossy format may miss by a lot at the sharp
            // step in the middle, so the mean below also keeps the whole picture close.
            EXPECT_LE(maxDiff(back, src), ch == 1 ? f.greyTolerance : f.colourTolerance);
            if (ch == 3 && f.colourMean > 0) {
                EXPECT_LE(meanDiff(back, src), f.colourMean);
            }
        }
    }
}

// Our files read the same in FFmpeg's decoders.
TEST_F(OvFiles, IndependentDecoderSeesTheSamePixels)
{
    for (const Format &f : kFormats) {
        for (int ch : {1, 3}) {
            SCOPED_TRACE(testing::Message() << f.ext << " ch " << ch);
            Held src(makePhoto(37, 23, ch));
            const QString file = dir.filePath(QString("ind%1.%2").arg(ch).arg(f.ext));
            ASSERT_EQ(ovSaveImage(src, local8(file).c_str(), 0), 0);
            // The reference is our own reading of the same file, not the source picture. What
            // lossy saving changed is in both sides, and only the difference between the decoders
            // is left.
            Held ours(ovLoadImage(local8(file).c_str(), 0));
            DecodedPicture theirs;
            ASSERT_TRUE(decodeWithFfmpeg(readAll(file), f.ext, theirs));
            ASSERT_EQ(theirs.width, 37);
            ASSERT_EQ(theirs.height, 23);
            // FFmpeg's picture is always three packed bytes per pixel, while ours has one channel
            // for grey. Its single value is therefore compared with all three.
            int worst = 0;
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::abs(int(theirs.bgr[(y * 37 + x) * 3 + c])
                                                         - int(px(ours, x, y)[ch == 1 ? 0 : c])));
            // JPEG decoders differ in chroma upsampling and rounding.
            EXPECT_LE(worst, std::string(f.ext) == "jpg" ? (ch == 1 ? 2 : 24) : 0);
        }
    }
}

// A colour BMP is written straight from the rows: the file is byte for byte the one Qt's own
// writer makes of the same picture, row padding included.
TEST_F(OvFiles, ColourBmpIsTheFileQtWrites)
{
    // Rows of 108, 111, 114 and 117 bytes need 0, 1, 2 and 3 padding bytes to reach a multiple of
    // 4, which covers every case.
    for (int w : {36, 37, 38, 39}) {
        SCOPED_TRACE(w);
        Held src(makePattern(w, 5, 3));
        QImage q(w, 5, QImage::Format_BGR888);
        // Qt's default in a program (96 dpi); without a GUI application it would say 100.
        q.setDotsPerMeterX(3780);
        // 96 dpi is 96 / 0.0254 = 3779.5 dots per metre, rounded to 3780. The BMP header stores
        // both axes, so either one left at another value would break the byte comparison.
        q.setDotsPerMeterY(3780);
        // Copied row by row because QImage pads its rows to 4 bytes, and the two pictures need not
        // share a stride.
        for (int y = 0; y < 5; ++y)
            std::memcpy(q.scanLine(y), px(src, 0, y), size_t(w) * 3);
        QByteArray qt;
        QBuffer buffer(&qt);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(q.save(&buffer, "BMP"));
        const QString file = dir.filePath(QStringLiteral("direct%1.bmp").arg(w));
        ASSERT_EQ(ovSaveImage(src, local8(file).c_str(), 0), 0);
        EXPECT_EQ(readAll(file), qt);
    }
}

TEST_F(OvFiles, SavesByExtensionInAnyCaseAndLoadsByContent)
{
    Held src(makePhoto(9, 7, 3));
    const std::string upper = path("PIC.PNG");
    ASSERT_EQ(ovSaveImage(src, upper.c_str(), 0), 0);
    EXPECT_TRUE(readAll(QString::fromStdString(upper)).startsWith("\x89PNG"));
    // Content decides when loading, whatever the name says.
    const std::string misnamed = path("really-pcx.jpg");
    // Saving picks the format by extension, so the PCX gets its misleading name only by renaming.
    // PCX is lossless, so a difference of 0 shows the content was decoded as what it is.
    ASSERT_EQ(ovSaveImage(src, path("x.pcx").c_str(), 0), 0);
    ASSERT_TRUE(QFile::rename(dir.filePath("x.pcx"), QString::fromStdString(misnamed)));
    Held back(ovLoadImage(misnamed.c_str(), 0));
    ASSERT_NE(back.get(), 0u);
    EXPECT_EQ(maxDiff(back, src), 0);
}

TEST_F(OvFiles, ChineseFolderNamesWork)
{
    // The folders must exist first: a save does not create them, as the missing/folder case in
    // FailedSavesLeaveNothingBehind expects.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("图片/课堂")));
    Held src(makePhoto(37, 23, 3));
    for (const char *ext : {"png", "tga", "gif"}) {
        const std::string file = path(QStringLiteral("图片/课堂/快照.%1").arg(ext));
        ASSERT_EQ(ovSaveImage(src, file.c_str(), 0), 0) << ext;
        Held back(ovLoadImage(file.c_str(), 0));
        EXPECT_NE(back.get(), 0u) << ext;
    }
}

TEST_F(OvFiles, FailedSavesLeaveNothingBehind)
{
    Held src(makePhoto(8, 8, 3));
    // An empty file that stands where "plain/below.png" would need a folder. The temporary QFile
    // closes it at the end of the statement.
    ASSERT_TRUE(QFile(dir.filePath("plain")).open(QIODevice::WriteOnly));
    const QString cases[] = {"noext", "bad.xyz", "dot.", "missing/folder/a.png", "plain/below.png", ""};
    for (const QString &name : cases) {
        SCOPED_TRACE(name.toStdString());
        // path() would put the temporary folder in front of an empty name, so the empty string is
        // passed as it is.
        const std::string file = name.isEmpty() ? std::string() : path(name);
        EXPECT_EQ(ovSaveImage(src, file.c_str(), 0), -1);
    }
    EXPECT_EQ(ovSaveImage(src, nullptr, 0), -1);
    // Only the file made above may remain: neither a half-written target nor a temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"plain"});
}

// A write that fails part-way (the file size limit here) keeps the old picture whole.
TEST_F(OvFiles, FailedWriteKeepsTheExistingFile)
{
    Held small(makePhoto(4, 4, 3));
    const std::string file = path("keep.bmp");
    ASSERT_EQ(ovSaveImage(small, file.c_str(), 0), 0);
    const QByteArray before = readAll(QString::fromStdString(file));

    // 400 x 400 x 3 is 480000 bytes of pixels, far beyond the 4096 byte limit set below, so the
    // write has to break off part-way.
    Held big(makePhoto(400, 400, 3));
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // library can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
    // privileges.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked only after the limit and the handler are restored. Both apply
    // to the whole process, and a failed check in between would leave them in force for later
    // tests.
    const int r = ovSaveImage(big, file.c_str(), 0);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(r, -2) << "a file size limit is told as a full disk";
    EXPECT_EQ(readAll(QString::fromStdString(file)), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.bmp"});
}

TEST_F(OvFiles, JpegOrientationIsApplied)
{
    QImage q(30, 10, QImage::Format_RGB888);
    q.fill(Qt::white);
    q.setPixelColor(0, 0, Qt::black); // top-left marker
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(q.save(&buf, "jpg", 100));
    // EXIF with orientation 6: the stored picture is shown turned a quarter clockwise.
    const char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 1, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    // The explicit length 6 keeps the two zero bytes, which a plain C string would lose.
    QByteArray app1 = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
    // The length of a JPEG segment counts its own two bytes but not the marker: 6 + 26 + 2 = 34,
    // written high byte first. The segment goes in at offset 2, right behind the start-of-image
    // marker.
    const int len = int(app1.size()) + 2;
    jpeg.insert(2, QByteArray("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + app1);
    const QString file = dir.filePath("turned.jpg");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg);
    f.close();
    Held img(ovLoadImage(local8(file).c_str(), 0));
    ASSERT_NE(img.get(), 0u);
    EXPECT_EQ(width(img), 10);
    EXPECT_EQ(height(img), 30);
    // A clockwise quarter turn takes (x, y) to (height - 1 - y, x), so (0, 0) lands at (9, 0). The
    // loose bound leaves room for JPEG's blurring of a single pixel.
    EXPECT_LT(px(img, 9, 0)[0], 100); // the marker went to the top-right
}

TEST_F(OvFiles, AlphaIsFlattenedOntoWhiteAndGreyStaysGrey)
{
    QImage q(4, 2, QImage::Format_ARGB32);
    q.fill(Qt::transparent);
    q.setPixel(1, 0, qRgba(255, 0, 0, 255));
    const QString file = dir.filePath("alpha.png");
    ASSERT_TRUE(q.save(file));
    Held img(ovLoadImage(local8(file).c_str(), 0));
    ASSERT_NE(img.get(), 0u);
    ASSERT_EQ(channels(img), 3);
    // Pixels are stored blue first. The transparent pixel must come out white, while the opaque
    // red one keeps 255 at index 2 and 0 at index 0.
    EXPECT_EQ(px(img, 0, 0)[0], 255);
    EXPECT_EQ(px(img, 1, 0)[2], 255);
    EXPECT_EQ(px(img, 1, 0)[0], 0);

    QImage g(5, 3, QImage::Format_Grayscale8);
    g.fill(77);
    ASSERT_TRUE(g.save(dir.filePath("grey.png")));
    Held grey(ovLoadImage(path("grey.png").c_str(), 0));
    EXPECT_EQ(channels(grey), 1);
}

// 1-bit pictures keep one channel when their two colours are grey, and three otherwise.
TEST_F(OvFiles, OneBitGreyStaysOneChannel)
{
    struct Case { QRgb zero, one; int channels; };
    const Case cases[] = {{qRgb(0, 0, 0), qRgb(255, 255, 255), 1},
                          {qRgb(255, 255, 255), qRgb(0, 0, 0), 1},
                          {qRgb(200, 0, 0), qRgb(0, 0, 200), 3}};
    for (const Case &c : cases) {
        QImage mono(9, 5, QImage::Format_Mono);
        mono.setColorTable({c.zero, c.one});
        mono.fill(0);
        // Only this pixel uses the second table entry. The case with white first would fail if a
        // reader ignored the table and took bit 0 for black.
        mono.setPixel(3, 2, 1);
        for (const char *ext : {"png", "bmp", "tif"}) {
            SCOPED_TRACE(testing::Message() << ext << " " << std::hex << c.zero);
            if (c.channels == 3 && qstrcmp(ext, "tif") == 0)
                continue; // Qt writes a 1-bit TIFF as black and white, whatever its table

            const QString file = dir.filePath(QString("mono.%1").arg(ext));
            ASSERT_TRUE(mono.save(file));
            Held img(ovLoadImage(local8(file).c_str(), 0));
            ASSERT_NE(img.get(), 0u);
            ASSERT_EQ(channels(img), c.channels);
            // Index 0 is blue in a colour picture and the grey level in a one-channel one, where
            // all three parts are equal, so qBlue fits both.
            EXPECT_EQ(px(img, 3, 2)[0], qBlue(c.one));
            EXPECT_EQ(px(img, 0, 0)[0], qBlue(c.zero));
        }
    }
}

// Our own formats reach every reader in the program through Qt.
TEST_F(OvFiles, QtReadsAndWritesTheOtherFormats)
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const char *ext : {"jpg", "bmp", "png", "tif", "tga", "pcx", "ras", "gif"}) {
        SCOPED_TRACE(ext);
        EXPECT_TRUE(readable.contains(ext));
        Held src(makePhoto(37, 23, 3));
        const QString file = dir.filePath(QString("qt.%1").arg(ext));
        ASSERT_EQ(ovSaveImage(src, local8(file).c_str(), 0), 0);
        const QImage back(file);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.size(), QSize(37, 23));
        QImage q(5, 4, QImage::Format_RGB888);
        q.fill(QColor(10, 120, 230));
        const QString written = dir.filePath(QString("byqt.%1").arg(ext));
        ASSERT_TRUE(q.save(written));
        Held loaded(ovLoadImage(local8(written).c_str(), 0));
        ASSERT_NE(loaded.get(), 0u);
        // 230 is the blue part of the fill colour and comes first in our pixels. The margin of 8
        // is for the lossy formats.
        EXPECT_NEAR(px(loaded, 2, 2)[0], 230, 8);
    }
}

// A picture in memory that reads like a pipe: in order only.
class PipeLike : public QBuffer {
public:
    using QBuffer::QBuffer;
    bool isSequential() const override { return true; }
};

// Our readers decode at random only: a pipe is not theirs to read, and they say so at once.
TEST_F(OvFiles, OurReadersLeaveSequentialDevicesAlone)
{
    for (const char *ext : {"tga", "pcx", "ras"}) {
        SCOPED_TRACE(ext);
        Held src(makePhoto(9, 7, 3));
        const QString file = dir.filePath(QString("pipe.%1").arg(ext));
        ASSERT_EQ(ovSaveImage(src, local8(file).c_str(), 0), 0);
        QByteArray bytes = readAll(file);
        QImage image;

        // The same bytes are first read from a random-access device. That proves the file is good,
        // so the refusal below can only come from the device being sequential.
        QBuffer random(&bytes);
        ASSERT_TRUE(random.open(QIODevice::ReadOnly));
        ov::OvImageIOHandler reader(ext);
        reader.setDevice(&random);
        EXPECT_TRUE(reader.canRead());
        EXPECT_TRUE(reader.read(&image));
        EXPECT_EQ(image.size(), QSize(9, 7));

        PipeLike pipe(&bytes);
        ASSERT_TRUE(pipe.open(QIODevice::ReadOnly));
        ov::OvImageIOHandler pipeReader(ext);
        pipeReader.setDevice(&pipe);
        EXPECT_FALSE(pipeReader.canRead());
        EXPECT_FALSE(ov::OvImageIOHandler::canRead(&pipe, ext));
        EXPECT_FALSE(pipeReader.read(&image));
    }
}

TEST(OvLog, WritesWholeLinesAndNeverDisturbsTheCaller)
{
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    // The text goes in as an argument, so its %n must come out literally. Its newline becomes a
    // space, which keeps one call on one line.
    ovWriteInfo(4, "%s", "text with %n and\nnewline");
    ovWriteInfo(3, "errCode=%d", -7);
    const QList<QByteArray> lines = readAll(dir.filePath("ov/ov.log")).split('\n');
    // Two lines that each end in a newline split into three parts, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("text with %n and newline"));
    EXPECT_TRUE(lines[0].contains("[4]"));
    EXPECT_TRUE(lines[1].endsWith("errCode=-7"));

    // A log that cannot be written: nothing happens to the caller, errno kept.
    QFile blocker(dir.filePath("blocker"));
    // A plain file in the place of the state folder means that no ov folder can be made below it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    qputenv("XDG_STATE_HOME", dir.filePath("blocker").toUtf8());
    errno = 1234;
    ovWriteInfo(4, "%s", "lost");
    EXPECT_EQ(errno, 1234);

    // The size cap: the older part moves aside.
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    // 2200 lines of over 1000 bytes come to at least 2200000 bytes, more than the cap of 2097152,
    // so the log has to roll over at least once.
    const std::string chunk(1000, 'x');
    for (int i = 0; i < 2200; ++i)
        ovWriteInfo(4, "%s", chunk.c_str());
    EXPECT_LE(QFileInfo(dir.filePath("ov/ov.log")).size(), 2 * 1024 * 1024);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("ov/ov.log.1")));
    // The variable belongs to the whole process and names a folder that is about to be deleted, so
    // later tests must not inherit it.
    qunsetenv("XDG_STATE_HOME");
}

} // namespace
