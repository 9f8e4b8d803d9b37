// Barcodes made by the reader's own writer, read back through the library.
#include "OvrTestSupport.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>

namespace {

// The code as black modules on white, each module `scale` pixels, with a quiet zone.
QImage makeCode(ZXing::BarcodeFormat format, const QString &text, int scale = 4)
{
    // Size 0 gives the QR code its smallest matrix, one cell per module, so scale alone sets its
    // size in pixels. A linear code has no height of its own: 60 rows at scale 4 make bars 240
    // pixels tall.
    const auto matrix = ZXing::MultiFormatWriter(format)
                            .setEncoding(ZXing::CharacterSet::UTF8)
                            .setMargin(4)
                            .encode(text.toStdWString(), 0, format == ZXing::BarcodeFormat::QRCode ? 0 : 60);
    QImage img(matrix.width() * scale, matrix.height() * scale, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    for (int y = 0; y < img.height(); ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < img.width(); ++x)
            if (matrix.get(x / scale, y / scale))
                row[x] = 0;
    }
    return img;
}

// Asks for the length first, then fetches the text with one unit more for the terminator, which is
// cut off again. A negative length becomes a marker that no expected text equals.
QString codeText(int index)
{
    const int n = ovrGetBarcodeData(index, nullptr, 0);
    if (n < 0)
        return QStringLiteral("<none>");
    std::u16string buf(size_t(n) + 1, u'\0');
    ovrGetBarcodeData(index, buf.data(), n + 1);
    return QString::fromStdU16String(buf.substr(0, size_t(n)));
}

// Pictures placed on a white frame; rgb makes it a 3-channel image.
QImage scene(QSize size, const std::vector<std::pair<QPoint, QImage>> &parts, bool rgb)
{
    QImage img(size, rgb ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const auto &[at, part] : parts)
        p.drawImage(at, part);
    return img;
}

// Chinese, a character outside the basic plane, and longer than the 100 units of the old fixed buffer.
const QString kLongQr = QString::fromUtf8("二维码测试 \xF0\x9F\x98\x80 ") + QString(u'x').repeated(100)
                        + QString::fromUtf8(" 结束");

// Google Test builds a new fixture for each test, so the library is set up and shut down around
// every one and no codes carry over.
class OvrBarcodeTest : public ::testing::Test {
protected:
    void SetUp() override { ovrInitBarcode(); }
    void TearDown() override { ovrDeinitBarcode(); }
};

TEST_F(OvrBarcodeTest, WrittenCodesDecodeExactly)
{
    struct Case {
        const char *name;
        ZXing::BarcodeFormat format;
        QString text;
    };
    // The QR text is 112 UTF-16 units long, with a surrogate pair at index 6; the linear code
    // covers the plain ASCII case.
    const Case cases[] = {
        {"qr", ZXing::BarcodeFormat::QRCode, kLongQr},
        {"code 128", ZXing::BarcodeFormat::Code128, QStringLiteral("LUMARO-2048/x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldImage img(toCamImage(makeCode(c.format, c.text)));
        EXPECT_EQ(ovrDiscernBarcode(img.get(), nullptr), 1);
        EXPECT_EQ(ovrGetBarcodeCount(), 1);
        EXPECT_EQ(codeText(0), c.text);
    }
}

TEST_F(OvrBarcodeTest, RegionAndReadingOrder)
{
    const QImage a = makeCode(ZXing::BarcodeFormat::QRCode, QStringLiteral("first"));
    const QImage b = makeCode(ZXing::BarcodeFormat::QRCode, QStringLiteral("second"));
    const QImage c = makeCode(ZXing::BarcodeFormat::Code128, QStringLiteral("third"));
    struct Case {
        const char *name;
        std::vector<std::pair<QPoint, QImage>> parts;
        std::vector<int> rect;
        QStringList expected; // empty: nothing found
    };
    // Rectangles are x, y, width, height; an empty one is passed as null and means the whole
    // picture. Where two codes are present, the one to be read second is drawn first. In the
    // same-line case "second" starts 30 pixels higher, so sorting by the top edge alone would give
    // the wrong order.
    const std::vector<Case> cases = {
        {"rect around the code", {{{900, 300}, a}}, {860, 260, 300, 300}, {QStringLiteral("first")}},
        {"rect beside the code", {{{900, 300}, a}}, {100, 100, 400, 400}, {}},
        {"same line, right one higher", {{{700, 100}, b}, {{100, 130}, a}}, {}, {QStringLiteral("first"), QStringLiteral("second")}},
        {"one above the other", {{{600, 600}, c}, {{100, 100}, a}}, {}, {QStringLiteral("first"), QStringLiteral("third")}},
    };
    for (bool rgb : {false, true}) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.name) + (rgb ? " (BGR)" : " (grey)"));
            HeldImage img(toCamImage(scene(QSize(1280, 900), k.parts, rgb)));
            ASSERT_EQ(ovGetImageProperty(img.get(), 3), rgb ? 3 : 1);
            const int n = ovrDiscernBarcode(img.get(), k.rect.empty() ? nullptr : k.rect.data());
            // Finding nothing is reported as -1, not 0, while the count below must then be 0 so
            // that got stays empty.
            EXPECT_EQ(n, k.expected.isEmpty() ? -1 : int(k.expected.size()));
            QStringList got;
            for (int i = 0; i < ovrGetBarcodeCount(); ++i)
                got << codeText(i);
            EXPECT_EQ(got, k.expected);
        }
    }
}

TEST_F(OvrBarcodeTest, BadInputFailsAndClearsTheCodes)
{
    HeldImage code(toCamImage(makeCode(ZXing::BarcodeFormat::QRCode, QStringLiteral("kept?"))));
    // Released before use, so the handle has a value that was once valid but no longer names an
    // image.
    CamImage stale = toCamImage(makeCode(ZXing::BarcodeFormat::QRCode, QStringLiteral("stale")));
    ovReleaseImage(stale);
    const int w = ovGetImageProperty(code.get(), 1);
    struct Case {
        const char *name;
        CamImage img;
        std::vector<int> rect;
    };
    const std::vector<Case> cases = {
        {"handle 0", 0, {}},
        {"stale handle", stale, {}},
        {"rect outside", code.get(), {w + 10, 0, 50, 50}},
        {"0 x 0 rect", code.get(), {0, 0, 0, 0}},
        {"negative size", code.get(), {0, 0, -50, -50}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A good read before each case leaves one code stored; only then does a count of 0 prove
        // that the failing call cleared it.
        ASSERT_EQ(ovrDiscernBarcode(code.get(), nullptr), 1);
        EXPECT_EQ(ovrDiscernBarcode(c.img, c.rect.empty() ? nullptr : c.rect.data()), -1);
        EXPECT_EQ(ovrGetBarcodeCount(), 0);
        EXPECT_EQ(ovrGetBarcodeData(0, nullptr, 0), -1);
    }
    // With exactly one code stored, index 0 is the only valid one, and -1 and 1 lie just outside
    // on either side.
    ASSERT_EQ(ovrDiscernBarcode(code.get(), nullptr), 1);
    char16_t buf[4] = {};
    EXPECT_EQ(ovrGetBarcodeData(-1, buf, 4), -1);
    EXPECT_EQ(ovrGetBarcodeData(1, buf, 4), -1);
}

TEST_F(OvrBarcodeTest, DataHonoursTheCapacity)
{
    HeldImage img(toCamImage(makeCode(ZXing::BarcodeFormat::QRCode, kLongQr)));
    ASSERT_EQ(ovrDiscernBarcode(img.get(), nullptr), 1);
    const std::u16string full = kLongQr.toStdU16String();
    const int n = int(full.size());
    ASSERT_EQ(ovrGetBarcodeData(0, nullptr, 0), n);
    const int pairAt = int(full.find(u'\xD83D'));
    ASSERT_GT(pairAt, 0);
    constexpr char16_t kGuard = 0xBEEF;
    struct Case {
        int capacity;
        size_t copied;
    };
    // Capacity includes the terminator. With n = 112, capacity 112 gives 111 units and the
    // terminator, and 113 gives the whole text. With the pair at 6, capacity 8 has room for 7
    // units, which would split the pair, so 6 are copied; capacity 9 takes all 8.
    const Case cases[] = {
        {0, 0},
        {1, 0},
        {n, size_t(n - 1)},
        {n + 1, size_t(n)},
        {pairAt + 2, size_t(pairAt)}, // room for only half the pair: cut before it
        {pairAt + 3, size_t(pairAt + 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capacity);
        std::vector<char16_t> buf(size_t(n) + 4, kGuard);
        // The full length is returned whatever was copied, so a caller can tell that the text was
        // cut.
        EXPECT_EQ(ovrGetBarcodeData(0, buf.data(), c.capacity), n);
        EXPECT_EQ(std::u16string(buf.data(), c.copied), full.substr(0, c.copied));
        size_t next = c.copied;
        // Capacity 0 must leave even the first unit alone, so no terminator is expected there.
        if (c.capacity > 0) {
            EXPECT_EQ(buf[next], u'\0');
            ++next;
        }
        // The buffer is larger than any capacity tried, so a write past the capacity shows as a
        // lost guard value instead of corrupting memory.
        for (; next < buf.size(); ++next)
            EXPECT_EQ(buf[next], kGuard) << "unit " << next;
    }
}

} // namespace
