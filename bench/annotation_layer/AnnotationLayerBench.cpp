// A 1920x1080 live annotation layer holding 500 finished marks: each paint during a
// 200-point stroke (the cache plus the new segment) against a full redraw of all marks.
#include "../common/BenchSmoke.h"
#include "IFrameSwitch.h"
#include "IMarkHost.h"
#include "IViewGeometry.h"
#include "BuildTraits.h"
#include "QFullScrnLabelLayerBt.h"
#include "QvideoMarkWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <ctime>

namespace {

// Times how long an annotation layer that already holds 500 marks takes to paint. A Fixture draws
// the marks by feeding presses, moves and releases to the layer's core, while this host answers in
// place of the main window which tool and line mark are current. Three reports take their own
// timings and print medians or a CPU share; two registered benchmarks follow. In the stroke
// timings the order is press, then a move and a Paint() for each point, so every paint finds a
// stroke still open.
struct BenchHost : IMarkHost
{
    int toolType = 1;
    // Returned for whatever tool is asked about; the fixture changes it to give the next line its
    // type, whereas shapes get theirs through SetMarkType().
    int lineMark = 8;
    int GetCurBtnID() const override { return 122; }
    int GetCurToolType() const override { return toolType; }
    void SetCurToolType(int t) override { toolType = t; }
    int ToolIndex(int t) const override { return t >= 1 && t <= 7 ? t - 1 : -1; }
    int GetToolMarkType(int) const override { return lineMark; }
    QPen GetToolPen(int) const override { return QPen(QColor(200, 30, 30, 200), 4); }
    int LiveZoomPercent() const override { return 100; }
    ViewType CurViewType() const override { return ViewType::Video; }
    QPoint MainWindowOrigin() const override { return {}; }
    void HidePalettePopups() override {}
    void KeepToolbarsOnTop(QPoint) override {}
    void RaiseToolbars() override {}
    void ShowMainMaximized() override {}
    void UpdateScreenMarkLayersByTool() override {}
    void ToggleZoomViewer() override {}
    void CaptureDesktop() override {}
};

struct NoFrames : IFrameSwitch
{
    void SetFrameProcessingOn(bool) override {}
};

// The same 500 marks on a layer; the layer over the live view unless given.
template <typename Layer = QvideoMarkWidget>
struct Fixture
{
    // Declaration order matters: host, frames and view are built before the layer that receives
    // their addresses and are destroyed after it. The layer also goes before its parent view,
    // which would otherwise delete it a second time.
    BenchHost host;
    NoFrames frames;
    QWidget view;
    std::unique_ptr<Layer> made;
    Layer &layer;
    QImage target{1920, 1080, QImage::Format_ARGB32_Premultiplied};

    explicit Fixture(const BuildTraits &traits = BuildTraits::usb())
        : made(Make(traits)), layer(*made)
    {
        view.resize(1920, 1080);
        layer.resize(1920, 1080);
        // The fixed seed gives each fixture the same 500 marks, so layers with different traits
        // can be compared.
        std::mt19937 rng(7);
        auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const int shapes[] = {2, 3, 4, 9, 11};
        const int lines[] = {5, 6, 7, 8};
        for (int i = 0; i < 500; ++i) {
            QPoint p(rnd(50, 1850), rnd(50, 1000));
            // Every third mark is a shape: 167 shapes (i = 0, 3 ... 498) and 333 lines.
            if (i % 3 == 0) {
                host.toolType = 5;
                layer.SetMarkType(shapes[rnd(0, 4)]);
            } else {
                host.toolType = 1;
                host.lineMark = lines[rnd(0, 3)];
            }
            layer.Core().OnPress(p);
            // Eight steps take a mark 240 to 400 pixels to the right, so one started near x = 1850
            // runs past the edge at 1920.
            for (int k = 0; k < 8; ++k) {
                p += QPoint(rnd(30, 50), rnd(-30, 30));
                layer.Core().OnMove(p);
            }
            layer.Core().OnRelease(p);
        }
        // The last mark left a random line type in the host; resetting it makes the strokes timed
        // later all of one type.
        host.toolType = 1;
        host.lineMark = 8;
        // Paints once here so that the first paint after the 500 marks stays out of the timings.
        Paint();
    }
    void Paint()
    {
        // Clearing the whole target is part of every timed paint; without it, translucent strokes
        // would build up from one paint to the next.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        layer.Core().PaintMarks(&painter);
    }
    std::unique_ptr<Layer> Make(const BuildTraits &traits)
    {
        // The guard lasts only while the layer is constructed: the return value is built before
        // the guard is destroyed. Two fixtures with different traits can therefore exist side by
        // side.
        BuildTraits::TestGuard guard(traits);
        if constexpr (std::is_same_v<Layer, QvideoMarkWidget>)
            return std::make_unique<Layer>(&view, nullptr, &host, &frames);
        else
            return std::make_unique<Layer>(nullptr, &host);
    }
};

// Takes a copy, so the caller's samples keep their order. The list must not be empty; with an even
// count the upper middle value is taken, for 200 samples the one at index 100.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void ReportRatio()
{
    Fixture<> f;
    std::vector<double> incremental, full;
    QPoint p(100, 500);
    f.layer.Core().OnPress(p);
    for (int i = 0; i < 200; ++i) {
        // Zigzag sweeps from left to right: i = 45 gives (1765, 240), then i = 46 wraps to (102,
        // 500), since 46 * 37 = 1702. Every 46 points the sweep changes between the upper and the
        // lower band.
        p = QPoint(100 + (i * 37) % 1700, 200 + ((i / 46) % 2 ? 300 : 0) + (i % 2) * 40);
        f.layer.Core().OnMove(p);
        // Started after the move, so only painting is timed. Both ways are measured at the same
        // point of the stroke, which spreads changes in machine load over both.
        QElapsedTimer t;
        t.start();
        f.Paint();
        incremental.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QImage img = f.layer.Core().FullRedrawImage();
        benchmark::DoNotOptimize(img.constBits());
        full.push_back(t.nsecsElapsed() / 1e6);
    }
    f.layer.Core().OnRelease(p);
    const double mi = Median(incremental), mf = Median(full);
    std::printf("median paint during a stroke: incremental %.3f ms, full redraw %.3f ms, ratio %.1fx\n", mi,
                mf, mf / mi);
}

// The Wi-Fi live surface against the USB one, same marks, interleaved point by point.
void ReportWifiLiveRatio()
{
    Fixture<> usb(BuildTraits::usb());
    Fixture<> wifi(BuildTraits::wifi());
    std::vector<double> usbPaint, wifiPaint;
    QPoint p(100, 500);
    usb.layer.Core().OnPress(p);
    wifi.layer.Core().OnPress(p);
    for (int i = 0; i < 200; ++i) {
        p = QPoint(100 + (i * 37) % 1700, 200 + ((i / 46) % 2 ? 300 : 0) + (i % 2) * 40);
        for (auto [f, out] : {std::pair{&usb, &usbPaint}, std::pair{&wifi, &wifiPaint}}) {
            f->layer.Core().OnMove(p);
            QElapsedTimer t;
            t.start();
            f->Paint();
            out->push_back(t.nsecsElapsed() / 1e6);
        }
    }
    usb.layer.Core().OnRelease(p);
    wifi.layer.Core().OnRelease(p);
    const double mu = Median(usbPaint), mw = Median(wifiPaint);
    std::printf("median paint per drag point: USB live %.3f ms, Wi-Fi live %.3f ms, Wi-Fi / USB %.2f\n", mu, mw,
                mw / mu);
}

// Adds up the CPU time of all threads, so a share worked out from it can exceed 100 %. Only the
// difference between two readings is of use.
double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// A press held for 2 s on the screen layer at 1920x1080 over the 500 marks: the share of
// one core the process spends (the Wi-Fi layer repaints every 80 ms meanwhile).
void ReportScreenHeldPress()
{
    for (const auto &[name, traits] : {std::pair{"USB", BuildTraits::usb()}, std::pair{"Wi-Fi", BuildTraits::wifi()}}) {
        Fixture<QFullScrnLabelLayerBt> f(traits);
        f.layer.show();
        // Lets the events of showing the window run before the counter is installed, so they are
        // not counted as paints of the held press.
        QCoreApplication::processEvents();
        int paints = 0;
        struct Counter : QObject
        {
            int *n;
            explicit Counter(int *count) : n(count) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                *n += e->type() == QEvent::Paint;
                // False passes the event on; the layer still paints what is counted.
                return false;
            }
        } counter(&paints);
        f.layer.installEventFilter(&counter);
        f.layer.Core().OnPress(QPoint(960, 540));
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(SmokeOr(2000, 200), &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double seconds = wall.nsecsElapsed() / 1e9;
        f.layer.Core().OnRelease(QPoint(960, 540));
        f.layer.removeEventFilter(&counter);
        // Divides by the measured wall time, not the nominal one: 0.3 s of CPU over 2 s gives 15
        // %.
        std::printf("screen layer, 2 s held press at 1920x1080 (%s): %d paints, CPU %.1f %% of one core\n", name,
                    paints, 100.0 * cpu / seconds);
    }
}

// The stroke is never released, so it grows with the iterations. Unlike in ReportRatio(), the move
// is timed along with the paint.
void BM_IncrementalPaint(benchmark::State &state)
{
    Fixture<> f;
    QPoint p(100, 500);
    f.layer.Core().OnPress(p);
    int i = 0;
    for (auto _ : state) {
        p = QPoint(100 + (i * 37) % 1700, 500 + (i % 2) * 40);
        ++i;
        f.layer.Core().OnMove(p);
        f.Paint();
    }
}
BENCHMARK(BM_IncrementalPaint)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State &state)
{
    Fixture<> f;
    for (auto _ : state) {
        const QImage img = f.layer.Core().FullRedrawImage();
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed; the bench
    // then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The reports run before the benchmark library reads its arguments, so a benchmark filter does
    // not leave them out.
    ReportRatio();
    ReportWifiLiveRatio();
    ReportScreenHeldPress();
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average: %s", load.readLine().constData());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
