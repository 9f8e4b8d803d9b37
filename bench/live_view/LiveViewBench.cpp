// The live view's paint against a plain drawImage, the frame path from a 30 fps producer
// thread to the paint (frames painted, coalesced, delays), and the Wi-Fi frame entry with its
// label refresh against the USB frame entry.
#include "QVideoShowWidget.h"
#include "ScreenMetrics.h"
#include "WifiDnToolbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A frame as the pipeline hands it over: 3 channels, 1920 x 1080.
QImage PipelineFrame()
{
    QImage img(1920, 1080, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < img.width() * 3; ++x)
            row[x] = uchar((x ^ y) & 0xff);
    }
    return img;
}

void BM_ViewPaintAgainstDrawImage(benchmark::State &state)
{
    InitScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    const QImage frame = PipelineFrame();
    QVideoShowWidget view(nullptr, QStringLiteral("bench"), false);
    view.resize(1920, 1080);
    view.setImage(frame);
    view.FitToWindow();
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double viewNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        view.render(&target);
        auto t1 = Clock::now();
        {
            QPainter p(&target);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(0, 0, 1920, 1080), frame);
        }
        auto t2 = Clock::now();
        viewNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["view_ms"] = viewNs / n / 1e6;
    state.counters["plain_ms"] = plainNs / n / 1e6;
    state.counters["ratio"] = viewNs / plainNs;
}
BENCHMARK(BM_ViewPaintAgainstDrawImage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Records when each frame (numbered in its text) reaches a paint.
class TimedView : public QVideoShowWidget
{
public:
    TimedView(std::vector<std::atomic<int64_t>> *sent) : QVideoShowWidget(nullptr, QStringLiteral("bench"), false), m_sent(sent) {}
    std::vector<double> delaysMs;
    int paints = 0;
    int lastSeq = -1;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QVideoShowWidget::paintEvent(event);
        ++paints;
        const int seq = CurrentImage().text(QStringLiteral("seq")).toInt();
        if (seq != lastSeq && seq >= 0 && seq < int(m_sent->size())) {
            lastSeq = seq;
            const int64_t now = Clock::now().time_since_epoch().count();
            delaysMs.push_back(double(now - (*m_sent)[seq].load()) / 1e6);
        }
    }

private:
    std::vector<std::atomic<int64_t>> *m_sent;
};

// state.range(0): milliseconds the GUI thread stays busy every 100 ms (0: idle).
void BM_ProducerAt30Fps(benchmark::State &state)
{
    InitScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    const int seconds = qEnvironmentVariableIsSet("LIVE_VIEW_SECONDS") ? qEnvironmentVariableIntValue("LIVE_VIEW_SECONDS") : 10;
    const int frames = seconds * 30;
    const QImage base = PipelineFrame();
    for (auto _ : state) {
        std::vector<std::atomic<int64_t>> sent(frames);
        TimedView view(&sent);
        view.resize(1920, 1080);
        view.show();
        QTimer busy;
        if (state.range(0) > 0) {
            QObject::connect(&busy, &QTimer::timeout, [&] { QThread::msleep(state.range(0)); });
            busy.start(100);
        }
        std::atomic<bool> done{false};
        std::thread producer([&] {
            const auto start = Clock::now();
            for (int i = 0; i < frames; ++i) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(33333) * i);
                QImage frame = base; // shared copy, as the frame router hands it on
                frame.setText(QStringLiteral("seq"), QString::number(i));
                sent[i] = Clock::now().time_since_epoch().count();
                view.setImage(frame);
            }
            done = true;
        });
        QElapsedTimer bound;
        bound.start();
        while (!done.load() && bound.elapsed() < (seconds + 5) * 1000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        producer.join();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::vector<double> d = view.delaysMs;
        std::sort(d.begin(), d.end());
        const auto pct = [&](double p) { return d.empty() ? 0.0 : d[std::min(d.size() - 1, size_t(p * d.size()))]; };
        state.counters["frames_sent"] = frames;
        state.counters["frames_painted"] = double(d.size());
        state.counters["coalesced"] = double(frames) - double(d.size());
        state.counters["paints"] = view.paints;
        state.counters["p50_ms"] = pct(0.50);
        state.counters["p95_ms"] = pct(0.95);
    }
}
BENCHMARK(BM_ProducerAt30Fps)->Arg(0)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

// Counts the queued calls the GUI thread runs for the given receivers.
class PostedCalls : public QObject
{
public:
    explicit PostedCalls(std::vector<const QObject *> receivers) : m_receivers(std::move(receivers)) {}
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall
            && std::find(m_receivers.begin(), m_receivers.end(), watched) != m_receivers.end())
            ++count;
        return false;
    }

private:
    std::vector<const QObject *> m_receivers;
};

// Per 1920 x 1080 frame: the Wi-Fi view's frame entry plus the bottom bar's label refresh,
// posted as the frame router posts it (at most one pending), against the USB view's frame
// entry in the same run; and the queued calls each program's frame gives the GUI thread.
void BM_WifiFrameEntryAgainstUsb(benchmark::State &state)
{
    InitScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    const QImage frame = PipelineFrame();
    QVideoShowWidget usb(nullptr, QStringLiteral("bench"), false);
    QVideoShowWidget wifi(nullptr, QString(), false);
    wifi.SetForm(QVideoShowWidget::Form{true, false});
    WifiDnToolbar::Camera camera;
    camera.sizeAt = [](int p) { return p == 0 ? QSize(1920, 1080) : QSize(1280, 720); };
    camera.position = [] { return 0; };
    camera.firstFrame = [] { return true; };
    WifiDnToolbar bar(nullptr, camera);
    bar.SetResolutionCount(2);
    for (QVideoShowWidget *view : {&usb, &wifi}) {
        view->resize(1920, 1080);
        view->setImage(frame);
    }
    QApplication::processEvents();
    PostedCalls usbCalls({&usb}), wifiCalls({&wifi, &bar});
    qApp->installEventFilter(&usbCalls);
    qApp->installEventFilter(&wifiCalls);
    std::atomic<bool> labelPending{false};
    double usbNs = 0, wifiNs = 0, wifiEntryNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        usb.setImage(frame);
        const auto t1 = Clock::now();
        wifi.setImage(frame);
        const auto entered = Clock::now();
        if (!labelPending.exchange(true))
            QMetaObject::invokeMethod(
                &bar, [&] {
                    labelPending = false;
                    bar.UpdateResolutionLabel();
                },
                Qt::QueuedConnection);
        const auto t2 = Clock::now();
        QApplication::processEvents(); // the GUI thread keeps up
        usbNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        wifiNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        wifiEntryNs += std::chrono::duration<double, std::nano>(entered - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
    }
    qApp->removeEventFilter(&usbCalls);
    qApp->removeEventFilter(&wifiCalls);
    const double n = double(state.iterations());
    state.counters["usb_entry_ns"] = usbNs / n;
    state.counters["wifi_entry_label_ns"] = wifiNs / n;
    state.counters["wifi_entry_ns"] = wifiEntryNs / n; // the frame entry alone
    state.counters["ratio"] = wifiNs / usbNs;
    state.counters["usb_calls_per_frame"] = usbCalls.count / n;
    state.counters["wifi_calls_per_frame"] = wifiCalls.count / n;
}
BENCHMARK(BM_WifiFrameEntryAgainstUsb)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
