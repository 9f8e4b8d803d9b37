// ovrDiscernBarcode against the reader's own ReadBarcodes on the same 1920 x 1080 frame and hints.
#include "ovr.h"

// Compares the time ovrDiscernBarcode() takes to find one QR code with that of a direct ZXing
// call. Both benchmarks read the same drawn frame, held once in a shared fixture, and report an
// error unless exactly one code is found. The macro has to stand before the ZXing headers, which
// read it.
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A camera-like BGR frame: grey desk, a white page, a QR code on it.
QImage frame()
{
    // Size 0 x 0 asks for the smallest matrix, one cell per module; the margin of 4 modules is the
    // quiet zone around the code.
    const auto matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                            .setEncoding(ZXing::CharacterSet::UTF8)
                            .setMargin(4)
                            .encode(std::string("https://example.com/lesson/2048?page=12"), 0, 0);
    const int scale = 5;
    QImage code(matrix.width() * scale, matrix.height() * scale, QImage::Format_RGB888);
    code.fill(Qt::white);
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x)
            if (matrix.get(x / scale, y / scale))
                code.setPixel(x, y, qRgb(20, 20, 20));
    QImage img(1920, 1080, QImage::Format_BGR888);
    img.fill(QColor(110, 100, 90));
    QPainter p(&img);
    // The page spans x 300 to 1600 and y 80 to 1000, which leaves the code at (1150, 560) 450 x
    // 440 pixels.
    p.fillRect(QRect(300, 80, 1300, 920), QColor(235, 235, 228));
    p.drawImage(QPoint(1150, 560), code);
    return img;
}

struct Fixture {
    QImage image = frame();
    CamImage handle = 0;
    Fixture()
    {
        const int size[2] = {image.width(), image.height()};
        handle = ovCreateImage(size, 3, image.constBits(), int(image.bytesPerLine()), 0);
        if (!handle)
            std::abort();
    }
    // Runs before the members are destroyed, so the pixels outlive the handle made from them.
    ~Fixture() { ovReleaseImage(handle); }
};

Fixture &fixture()
{
    // Built on the first call, which both benchmarks make ahead of their timed loop.
    static Fixture f;
    return f;
}

void BM_ovrDiscernBarcode(benchmark::State &state)
{
    CamImage img = fixture().handle;
    for (auto _ : state) {
        if (ovrDiscernBarcode(img, nullptr) != 1)
            state.SkipWithError("code not found");
    }
}
BENCHMARK(BM_ovrDiscernBarcode)->Unit(benchmark::kMillisecond);

void BM_ZXingReadBarcodes(benchmark::State &state)
{
    const QImage &img = fixture().image;
    // The view only points at the fixture's pixels and copies nothing; the BGR format must match
    // the QImage's BGR888.
    const ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::BGR,
                                int(img.bytesPerLine()));
    const auto hints = ZXing::DecodeHints().setTryHarder(true).setTryRotate(true);
    for (auto _ : state) {
        auto results = ZXing::ReadBarcodes(view, hints);
        if (results.size() != 1)
            state.SkipWithError("code not found");
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_ZXingReadBarcodes)->Unit(benchmark::kMillisecond);

} // namespace

// No application object is created: painting fills and images on a QImage does without one, but
// drawing text would need it for fonts.
BENCHMARK_MAIN();
