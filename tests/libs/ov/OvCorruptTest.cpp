// Damaged and hostile picture files (run under AddressSanitizer): refused, never a crash
// and never a huge allocation.
#include "OvTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <vector>

namespace {

class OvCorrupt : public testing::Test {
protected:
    QTemporaryDir dir;

    std::string write(const QString &name, const QByteArray &bytes)
    {
        // WriteOnly truncates, so a name used again replaces the earlier file. The QFile closes on
        // return, before the caller can open the path.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return local8(dir.filePath(name));
    }
    QByteArray valid(const char *ext, int ch)
    {
        // The library writes the file that is damaged later, so the undamaged form is one it can
        // produce itself. The odd width brings row padding into play: 37 * 3 = 111 bytes, 112 when
        // rounded up to four.
        Held img(makePattern(37, 23, ch));
        const std::string file = local8(dir.filePath(QString("valid.%1").arg(ext)));
        EXPECT_EQ(ovSaveImage(img, file.c_str(), 0), 0);
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

const char *const kFormats[] = {"jpg", "bmp", "png", "tif", "tga", "pcx", "ras", "gif"};

TEST_F(OvCorrupt, TruncatedFilesGiveNoImage)
{
    for (const char *ext : kFormats) {
        for (int ch : {1, 3}) {
            const QByteArray good = valid(ext, ch);
            for (double keep : {0.0, 0.05, 0.5, 0.9}) {
                // At least one byte stays, so keep 0.0 tests a one-byte file; the empty file has
                // its own test below.
                const qsizetype n = std::max<qsizetype>(1, qsizetype(good.size() * keep));
                SCOPED_TRACE(testing::Message() << ext << " ch " << ch << " kept " << n << "/" << good.size());
                const std::string file = write(QString("cut.%1").arg(ext), good.left(n));
                Held img(ovLoadImage(file.c_str(), 0));
                EXPECT_EQ(img.get(), 0u);
            }
        }
    }
}

// Random damage may or may not leave a decodable picture; it must never crash.
TEST_F(OvCorrupt, DamagedFilesAreHandledSafely)
{
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    QRandomGenerator rng(42);
    for (const char *ext : kFormats) {
        const QByteArray good = valid(ext, 3);
        for (int round = 0; round < 25; ++round) {
            QByteArray bad = good;
            // One to eight bytes are overwritten, within the first 200, where the headers lie. A
            // place may be drawn twice, or get the value it already had.
            const int flips = 1 + int(rng.bounded(8));
            for (int i = 0; i < flips; ++i)
                bad[qsizetype(rng.bounded(quint32(std::min<qsizetype>(bad.size(), 200))))] = char(rng.bounded(256));
            const std::string file = write(QString("bad.%1").arg(ext), bad);
            Held img(ovLoadImage(file.c_str(), 0));
            // A picture that still loads must keep the image rules: a positive width and rows that
            // are a multiple of four bytes.
            if (img.get()) {
                EXPECT_GT(width(img), 0);
                EXPECT_EQ(stride(img) % 4, 0);
            }
        }
    }
}

// Low byte first, as BMP, TGA, PCX, GIF and this TIFF store numbers: 60000 is 0xEA60 and becomes
// 60 EA.
QByteArray le16(int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
QByteArray le32(uint32_t v) { return le16(int(v & 0xFFFF)) + le16(int(v >> 16)); }
QByteArray be32(uint32_t v)
{
    // High byte first, as PNG and Sun raster store numbers: 60000 becomes 00 00 EA 60.
    return QByteArray(1, char(v >> 24)) + char((v >> 16) & 0xFF) + char((v >> 8) & 0xFF) + char(v & 0xFF);
}

// Headers announcing pictures over the limit, or far more pixels than the file holds.
TEST_F(OvCorrupt, OversizedHeadersAreRefusedBeforeAllocating)
{
    // The size field tells the truth, 14 + 40 + 16 = 70 bytes, so the announced picture is what
    // has to be refused: 60000 * 60000 * 3 is 10.8 GB.
    const QByteArray bmp = QByteArray("BM") + le32(70) + le32(0) + le32(54) + le32(40) + le32(60000) + le32(60000)
                           + le16(1) + le16(24) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0)
                           + QByteArray(16, '\0');
    QByteArray png = valid("png", 3);
    // Offset 16 skips the 8-byte signature and the chunk's length and type, four bytes each.
    png.replace(16, 8, be32(60000) + be32(60000)); // IHDR size (the checksum no longer fits either)
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga.replace(12, 4, le16(65535) + le16(65535));
    tga[16] = 24;
    QByteArray tgaSmall = tga;
    tgaSmall.replace(12, 4, le16(9000) + le16(9000)); // within the limit, but no pixels follow
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[65] = 3;
    // PCX stores the last column and row, not the size: 65534 from a zero origin means 65535
    // pixels, which the bytes per line at offset 66 match.
    pcx.replace(8, 4, le16(65534) + le16(65534));
    pcx.replace(66, 2, le16(65535));
    QByteArray pcxSmall = pcx;
    pcxSmall.replace(8, 4, le16(9999) + le16(9999));
    pcxSmall.replace(66, 2, le16(10000));
    // A byte with its top two bits set is a run count, so 0xC1 0xC1 is one byte of value 0xC1. The
    // 100 bytes yield 50 of the 300 million announced.
    pcxSmall += QByteArray(100, char(0xC1)) ;
    const QByteArray ras = be32(0x59a66a95) + be32(100000) + be32(100000) + be32(24) + be32(0) + be32(1) + be32(0)
                           + be32(0) + QByteArray(64, '\0');
    // Type 2 is run-length coded: 0x80 0x80 0x80 stands for 129 equal bytes. The 64 bytes hold 21
    // such runs, 2709 of 100 million pixels.
    const QByteArray rasSmall = be32(0x59a66a95) + be32(10000) + be32(10000) + be32(8) + be32(0) + be32(2) + be32(0)
                                + be32(0) + QByteArray(64, char(0x80));
    const QByteArray gif = QByteArray("GIF89a") + le16(65535) + le16(65535) + QByteArray(1, char(0x80)) + '\0' + '\0'
                           + QByteArray(6, '\0') + ',' + le16(0) + le16(0) + le16(65535) + le16(65535) + '\0' + char(8)
                           + QByteArray(20, '\0');
    QByteArray jpg = valid("jpg", 1);
    const qsizetype sof = jpg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // Behind the marker come a two-byte length and one byte of precision, so height and width
    // start at offset 5; both become 65520.
    jpg.replace(sof + 5, 4, QByteArray("\xFF\xF0\xFF\xF0", 4));
    QByteArray tif = valid("tif", 1);
    // II marks little-endian order, which the reads below depend on.
    ASSERT_TRUE(tif.startsWith("II*"));
    {
        // Width and length tags of the first directory.
        const auto *d = reinterpret_cast<const uchar *>(tif.constData());
        const uint32_t ifd = d[4] | d[5] << 8 | d[6] << 16 | uint32_t(d[7]) << 24;
        const int entries = d[ifd] | d[ifd + 1] << 8;
        for (int e = 0; e < entries; ++e) {
            // The directory is a two-byte count followed by 12-byte entries: tag, type, count, and
            // the value at offset 8.
            const qsizetype at = qsizetype(ifd) + 2 + 12 * e;
            const int tag = d[at] | d[at + 1] << 8, type = d[at + 2] | d[at + 3] << 8;
            if (tag == 256 || tag == 257)
                tif.replace(at + 8, 4, type == 3 ? le16(60000) + le16(0) : le32(60000));
        }
    }

    const std::pair<const char *, QByteArray> cases[] = {
        {"bmp", bmp}, {"png", png}, {"tga", tga}, {"tga", tgaSmall}, {"pcx", pcx}, {"pcx", pcxSmall},
        {"ras", ras}, {"ras", rasSmall}, {"gif", gif}, {"jpg", jpg}, {"tif", tif}};
    int i = 0;
    for (const auto &[ext, bytes] : cases) {
        SCOPED_TRACE(testing::Message() << ext << " case " << i);
        const std::string file = write(QString("big%1.%2").arg(i++).arg(ext), bytes);
        Held img(ovLoadImage(file.c_str(), 0));
        EXPECT_EQ(img.get(), 0u);
    }
}

// A few hundred bytes announcing a screen-sized picture: refused by what the file can hold;
// the same bytes with a small size, and real blank pages, still load.
QByteArray gifWithScreen(int side)
{
    // The file has 239 bytes whatever the side, so the announced screen alone decides: 64 gives
    // 4096 pixels, 16383 gives 268 million. The pixel data 44 01 reads as the 3-bit codes 4
    // (clear), 0 (the pixel) and 5 (end).
    return QByteArray("GIF89a") + le16(side) + le16(side) + char(0x80) + '\0' + '\0' // 2-colour table
           + QByteArray("\0\0\0\xFF\xFF\xFF", 6) + ',' + le16(0) + le16(0) + le16(1) + le16(1) + '\0'
           + char(2) + char(2) + QByteArray("\x44\x01", 2) + '\0' // one pixel
           + QByteArray("\x21\xFE", 2) + char(200) + QByteArray(200, 'c') + '\0' + ';';  // a comment
}

// RLE8 picture: each row one run of `width` pixels; `endMark` adds the end-of-bitmap code.
QByteArray rle8Bmp(int width, int height, int rows, bool endMark)
{
    QByteArray data;
    // A run count has to fit one byte, so rows of a wider picture set 255 pixels. The two zeros
    // end the line.
    for (int y = 0; y < rows; ++y)
        data += QByteArray(1, char(std::min(width, 255))) + char(1) + QByteArray(2, '\0');
    if (endMark)
        data += QByteArray("\0\x01", 2);
    const QByteArray palette = QByteArray(4, '\0') + QByteArray("\xFF\xFF\xFF\0", 4);
    const uint32_t offBits = 14 + 40 + uint32_t(palette.size());
    return QByteArray("BM") + le32(offBits + uint32_t(data.size())) + le32(0) + le32(offBits) + le32(40)
           + le32(uint32_t(width)) + le32(uint32_t(height)) + le16(1) + le16(8) + le32(1) + le32(uint32_t(data.size()))
           + le32(0) + le32(0) + le32(2) + le32(0) + palette + data;
}

TEST_F(OvCorrupt, PixelCountBoundByFileSize)
{
    struct Case { const char *name; const char *ext; QByteArray bytes; bool loads; };
    // Three full rows load even without the end mark; two rows of three without it count as cut
    // off. The large square codes 400 * 255 = 102000 of its 268 million pixels.
    const Case cases[] = {
        {"small gif", "gif", gifWithScreen(64), true},
        {"gif screen 16383", "gif", gifWithScreen(16383), false},
        {"rle bmp whole", "bmp", rle8Bmp(200, 3, 3, true), true},
        {"rle bmp rows only", "bmp", rle8Bmp(200, 3, 3, false), true},
        {"rle bmp cut off", "bmp", rle8Bmp(200, 3, 2, false), false},
        {"rle bmp 16384 square", "bmp", rle8Bmp(16384, 16384, 400, true), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write(QString("budget.%1").arg(c.ext), c.bytes);
        Held img(ovLoadImage(file.c_str(), 0));
        EXPECT_EQ(img.get() != 0, c.loads);
    }
    // A blank 6-megapixel page compresses far, yet stays within the bound in every format.
    for (const char *ext : kFormats) {
        SCOPED_TRACE(ext);
        int size[2] = {3000, 2000};
        const std::vector<uint8_t> white(size_t(size[0]) * size[1], 0xFF);
        Held blank(ovCreateImage(size, 1, white.data(), size[0], 0));
        ASSERT_NE(blank.get(), 0u);
        const std::string file = local8(dir.filePath(QString("blank.%1").arg(ext)));
        ASSERT_EQ(ovSaveImage(blank, file.c_str(), 0), 0);
        Held back(ovLoadImage(file.c_str(), 0));
        EXPECT_EQ(width(back), 3000);
    }
}

TEST_F(OvCorrupt, FifoUnderAPictureNameDoesNotHang)
{
    // Opening a pipe for reading normally blocks until a writer appears, and none does here.
    const std::string fifo = local8(dir.filePath("pipe.png"));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ovLoadImage(fifo.c_str(), 0), 0u);
}

TEST_F(OvCorrupt, EmptyMissingAndFolderPathsGiveNoImage)
{
    const std::string empty = write("empty.png", QByteArray());
    for (const std::string &p : {empty, local8(dir.filePath("missing.png")), local8(dir.path()), std::string()})
        EXPECT_EQ(ovLoadImage(p.c_str(), 0), 0u) << p;
    // Null is tested apart because a std::string cannot be built from it.
    EXPECT_EQ(ovLoadImage(nullptr, 0), 0u);
}

} // namespace
