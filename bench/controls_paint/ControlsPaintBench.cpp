// One full paint of the demo strip (frame, twenty buttons, zoom slider) at
// the 1920 x 1080 scale, against a blit of the same strip from a pixmap
// painted once. Their ratio is the cost of painting the controls rather than
// showing a picture of them.

#include "DemoStrip.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Fixture
{
    Fixture()
    {
        InitScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
        strip = std::make_unique<DemoStrip>(3, true);
        target = QImage(strip->size(), QImage::Format_ARGB32_Premultiplied);
        cached = QPixmap(strip->size());
        cached.fill(Qt::transparent);
        QPainter p(&cached);
        strip->PaintStrip(&p);
    }
    std::unique_ptr<DemoStrip> strip;
    QImage target;
    QPixmap cached;
};

Fixture &Shared()
{
    static Fixture f;
    return f;
}

void BM_PaintStrip(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        f.target.fill(Qt::transparent);
        QPainter p(&f.target);
        f.strip->PaintStrip(&p);
        p.end();
        benchmark::DoNotOptimize(f.target.constBits());
    }
}
BENCHMARK(BM_PaintStrip)->Unit(benchmark::kMicrosecond);

void BM_BlitCachedStrip(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        f.target.fill(Qt::transparent);
        QPainter p(&f.target);
        p.drawPixmap(0, 0, f.cached);
        p.end();
        benchmark::DoNotOptimize(f.target.constBits());
    }
}
BENCHMARK(BM_BlitCachedStrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
