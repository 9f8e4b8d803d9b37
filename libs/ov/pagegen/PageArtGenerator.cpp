// Build step: draws the demo cameras' printed pages (text and a QR code) and
// writes them, PNG-compressed, into a C++ source that the library embeds.
// Runs at build time, so the library itself never needs a font or a GUI.
#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <cstdio>

namespace {

constexpr int kWidth = 1240, kHeight = 1754; // A4 at 150 dpi

struct PageText {
    // The text encoded in the QR code; it is not printed in readable form.
    const char *qr;
    const char *title;
    // Both pages fill all nine places. The drawing loop visits each of them, and its spacing
    // leaves room for nine.
    const char *lines[9];
};

// The number of pages is repeated in main's loop and in the generated png(), which chooses between
// two arrays; a third page needs changes there too.
const PageText kPages[2] = {
    {"LUMARO DEMO PAGE 1",
     "Light and Shadow",
     {"1. Light travels in straight lines.", "2. Shadows form where light is blocked.",
      "3. A shadow is longest in the early", "    morning and late afternoon.", "4. Mirrors reflect light;",
      "    lenses bend it.", "Try it: hold a pencil under the lamp", "and move it up and down.",
      "What happens to the shadow?"}},
    {"LUMARO DEMO PAGE 2",
     "The Water Cycle",
     {"1. The sun warms seas and lakes.", "2. Water rises as vapour.", "3. Vapour cools into clouds.",
      "4. Rain and snow fall back down.", "5. Rivers carry water to the sea.", "Draw the cycle in four steps",
      "and label each arrow.", "Where does the energy come from?", "Discuss with your neighbour."}},
};

QImage drawPage(const PageText &t)
{
    QImage img(kWidth, kHeight, QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QColor(20, 20, 20));
    QFont title("Liberation Sans", 1);
    // The pixel size replaces the point size 1 given to the constructor, so the text keeps its
    // height on the page whatever the resolution of the paint device.
    title.setPixelSize(84);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(90, 90, kWidth - 180, 120), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(t.title));
    p.fillRect(QRect(90, 220, kWidth - 180, 8), QColor(40, 40, 40));
    QFont body("Liberation Serif", 1);
    body.setPixelSize(54);
    p.setFont(body);
    // The ninth line starts at 280 + 8 * 88 = 984 and its box ends at 1064. The QR code starts no
    // higher than 1754 - 110 - 440 = 1204, so the two cannot meet.
    int y = 280;
    for (const char *line : t.lines) {
        p.drawText(QRect(90, y, kWidth - 180, 80), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(line));
        y += 88;
    }
    // The QR code, with its quiet zone, in the lower right corner.
    const int side = 440;
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // No margin is needed in the matrix, because the white page around the code serves as the
    // quiet zone. Size 0 asks for the smallest matrix, one element per module, which makes
    // m.width() the module count.
    writer.setMargin(0);
    const ZXing::BitMatrix m = writer.encode(std::string(t.qr), 0, 0);
    const int modules = m.width();
    // Whole pixels per module keep the edges sharp. With 21 modules a cell is 440 / 21 = 20 pixels
    // and the code 420 wide; the corner is measured from the right and bottom edges, giving x0 =
    // 730 and y0 = 1224.
    const int cell = side / modules;
    const int x0 = kWidth - 90 - cell * modules, y0 = kHeight - 110 - cell * modules;
    for (int my = 0; my < modules; ++my)
        for (int mx = 0; mx < modules; ++mx)
            if (m.get(mx, my))
                p.fillRect(QRect(x0 + mx * cell, y0 + my * cell, cell, cell), QColor(0, 0, 0));
    QFont small("Liberation Sans", 1);
    small.setPixelSize(40);
    p.setFont(small);
    p.drawText(QRect(90, kHeight - 170, 600, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Name: ____________"));
    // The painter must let go of the image before it is handed back.
    p.end();
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    // Has to be set before the application object is built, which is when Qt chooses its platform.
    // The build then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QByteArray src = "// Generated at build time: the demo pages as PNG.\n#include \"DemoPageArt.h\"\n\nnamespace ov {\n";
    for (int i = 0; i < 2; ++i) {
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        // The output file is opened only after both pages are encoded, so a failure here leaves an
        // existing file as it was.
        if (!drawPage(kPages[i]).save(&buf, "PNG"))
            return 1;
        src += "static const unsigned char kPage" + QByteArray::number(i) + "[] = {";
        for (int k = 0; k < png.size(); ++k) {
            if (k % 24 == 0)
                src += "\n";
            // Without the cast a byte above 127 could come out negative where char is signed: the
            // first PNG byte, 0x89, must be written as 137, not -119.
            src += QByteArray::number(uchar(png[k])) + ",";
        }
        src += "\n};\n";
    }
    // The accessor stands in the same source as the arrays, so sizeof sees their full types. Any
    // page other than 0 gets the second one.
    src += "const unsigned char *DemoPageArt::png(int page, size_t &bytes)\n{\n"
           "    bytes = page == 0 ? sizeof kPage0 : sizeof kPage1;\n"
           "    return page == 0 ? kPage0 : kPage1;\n}\n\n} // namespace ov\n";
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(src) != src.size())
        return 1;
    return 0;
}
