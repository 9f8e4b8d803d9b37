// Picture files of a few bytes announcing a huge picture: every reader of the program refuses
// them by what such a file can hold, before a decoder allocates anything, so the window answers
// at once. The same forms announcing a small picture still load.
#include "BrowserFixture.h"

#include "HostilePictures.h"
#include "ImageAllocationLimit.h"
#include "QImageWidget.h"
#include "ov.h"
#include "qimagePrintWidget.h"


namespace {

QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}
QByteArray le32(int v)
{
    return le16(v & 0xFFFF) + le16(int(unsigned(v) >> 16));
}
QByteArray be16(int v)
{
    return QByteArray(1, char((v >> 8) & 0xFF)) + char(v & 0xFF);
}

// One pixel of data on a logical screen of side x side; colour 0 of the table is red, so the
// screen shows red wherever the picture is drawn.
QByteArray gif(int side)
{
    return QByteArray("GIF89a") + le16(side) + le16(side) + char(0x80) + '\0' + '\0'
           + QByteArray("\xFF\0\0\xFF\xFF\xFF", 6) + ',' + le16(0) + le16(0) + le16(side) + le16(side) + '\0'
           + QByteArray("\x02\x02\x44\x01\0", 5) + ';';
}

// 24-bit rows stored top first (a negative height), with `data` bytes of pixels.
QByteArray topDownBmp(int side, int data)
{
    return QByteArray("BM") + le32(54 + data) + le32(0) + le32(54) + le32(40) + le32(side) + le32(-side) + le16(1)
           + le16(24) + QByteArray(24, '\0') + QByteArray(data, '\x10');
}

// The same with the 12-byte header of the oldest form: 35 bytes in all.
QByteArray topDownCoreBmp(int side)
{
    return QByteArray("BM") + le32(35) + le32(0) + le32(26) + le32(12) + le16(side) + le16(-side) + le16(1) + le16(24)
           + QByteArray(9, '\x10');
}

// Tables and frame header of a grey JPEG, then four bytes of its scan and nothing more.
QByteArray cutJpeg(int side)
{
    const QByteArray quant = QByteArray("\xFF\xDB", 2) + be16(67) + '\0' + QByteArray(64, '\x01');
    const QByteArray frame = QByteArray("\xFF\xC0", 2) + be16(11) + char(8) + be16(side) + be16(side) + char(1)
                             + QByteArray("\x01\x11\x00", 3);
    const QByteArray scan = QByteArray("\xFF\xDA", 2) + be16(8) + char(1) + QByteArray("\x01\x00\x00\x3F\x00", 5);
    return QByteArray("\xFF\xD8", 2) + quant + frame + scan + QByteArray("\x12\x34\x56\x78", 4);
}

using HostilePicture = BrowserFixture;

TEST_F(HostilePicture, FewBytesClaimingAHugePictureAreRefusedByEveryReader)
{
    InitImageAllocationLimit(); // the program's own limit, under which each of these decodes
    const struct {
        const char *name;
        const char *ext;
        QByteArray bytes;
        QSize loads; // invalid: refused
    } cases[] = {
        {"gif", "gif", gif(16000), QSize()},
        {"small gif", "gif", gif(16), QSize(16, 16)},
        {"top-down bmp", "bmp", topDownBmp(16000, 16), QSize()},
        {"small top-down bmp", "bmp", topDownBmp(4, 48), QSize(4, 4)},
        {"top-down bmp of 35 bytes", "bmp", topDownCoreBmp(16000), QSize()},
        {"cut jpeg", "jpg", cutJpeg(16000), QSize()},
        // Found by fuzzing: run-length data 62983 wide, top-down, in 104 bytes.
        {"run-length bmp", "bmp",
         QByteArray::fromBase64("Qk0uAAAAAAAAAEIAAAAoAAAAB/YAAPfv//8BAAgAAQAAACB4Ym0DALavr68AAAMAAAAAp6enp6enP6enp6enp6en"
                                "VqcAAQAAAP//////////+0JNYgAAAAAAAP//////+/v7+/v7IPs="),
         QSize()},
    };
    const QString before = save(QStringLiteral("before.png"), QImage(2, 2, QImage::Format_RGB32));
    QImageWidget empty;
    empty.resize(300, 260);
    const QImage nothingDrawn = empty.grab().toImage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.filePath(QStringLiteral("hostile.%1").arg(QLatin1String(c.ext)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();

        const CamImage image = ovLoadImage(QFile::encodeName(path).constData(), 0);
        EXPECT_EQ(image != 0, c.loads.isValid());
        ovReleaseImage(image);

        open(before);
        open(path);
        EXPECT_EQ(viewer->picture().size(), c.loads.isValid() ? c.loads : QSize(0, 0));

        QImageWidget pane;
        pane.resize(300, 260);
        pane.setPath(path);
        EXPECT_EQ(shown(pane) == nothingDrawn, !c.loads.isValid());

        qimagePrintWidget zoom;
        loadZoom(zoom, path);
        EXPECT_EQ(zoom.naturalSize(), c.loads.isValid() ? c.loads : QSize(0, 0));
    }
}

// The fuzz corpus and pictures of 16000 x 16000 that hold a few kilobytes: the readers that show
// a picture decode it at the scale they show it at or refuse it; the readers that need the whole
// picture refuse what would not fit the decoder's budget.
TEST_F(HostilePicture, LargeClaimsAreShownReducedOrRefusedByEveryReader)
{
    const QSize box = viewer->size() * 2; // what a larger picture is decoded down to
    const QString before = save(QStringLiteral("before.png"), QImage(2, 2, QImage::Format_RGB32));
    QImageWidget empty;
    empty.resize(300, 260);
    const QImage nothingDrawn = empty.grab().toImage();
    for (const HostilePictures::Case &c : HostilePictures::all()) {
        if (!c.shown)
            continue;
        SCOPED_TRACE(qPrintable(c.name));
        const QString path = files.filePath(QStringLiteral("hostile.%1").arg(c.suffix));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        // Only the cut baseline JPEG is shown, and only reduced: its whole would take 1 GB.
        const bool whole = *c.shown && !c.name.startsWith(QLatin1String("16000"));

        open(before);
        open(path);
        const QSize shown = viewer->picture().size();
        const bool previousOrNothing = shown == QSize(2, 2) || shown.isEmpty();
        EXPECT_EQ(!previousOrNothing, *c.shown) << shown.width() << "x" << shown.height();
        EXPECT_TRUE(shown.width() <= box.width() * 2 && shown.height() <= box.height() * 2);

        QImageWidget pane;
        pane.resize(300, 260);
        pane.setPath(path);
        EXPECT_EQ(BrowserFixture::shown(pane) != nothingDrawn, *c.shown);

        qimagePrintWidget zoom;
        loadZoom(zoom, path);
        EXPECT_EQ(zoom.naturalSize().isValid() && !zoom.naturalSize().isEmpty(), whole);

        const CamImage image = ovLoadImage(QFile::encodeName(path).constData(), 0);
        EXPECT_EQ(image != 0, whole);
        ovReleaseImage(image);
    }
}

} // namespace
