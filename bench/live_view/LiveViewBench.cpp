// The live view's paint against a plain drawImage; the frame path from a 30 fps producer
// thread to the paint with the GUI thread idle or busy 60 of every 100 ms (frames painted,
// coalesced, delays, and paints that showed a frame older than the newest one offered); and a
// frame through the Wi-Fi main window's router (frame entry and label refresh) against one
// through the USB main window's.
#include "../common/BenchSmoke.h"
#include "BuildTraits.h"
#include "FrameRouter.h"
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "WindowStrategy.h"
#include "QMainWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"
#include "SecretBackend.h"
#include "WifiVideoPage.h"
#include "WifiWindowStrategy.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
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

double ProcessCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The view's paint of frame against draw(painter, frame) into the same target; with newFrames each
// round hands the view a new frame first, as the camera does.
template <class Draw>
void PaintAgainst(benchmark::State &state, QVideoShowWidget &view, const QImage &frame, bool newFrames,
                  const char *reference, Draw draw)
{
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double viewNs = 0, plainNs = 0, viewCpuNs = 0, plainCpuNs = 0;
    QImage current = frame;
    for (auto _ : state) {
        if (newFrames) {
            state.PauseTiming();
            current = frame.copy();
            view.setImage(current);
            state.ResumeTiming();
        }
        const double c0 = ProcessCpuNs();
        auto t0 = Clock::now();
        view.render(&target);
        auto t1 = Clock::now();
        const double c1 = ProcessCpuNs();
        {
            QPainter p(&target);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            draw(p, current);
        }
        auto t2 = Clock::now();
        const double c2 = ProcessCpuNs();
        viewNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        viewCpuNs += c1 - c0;
        plainCpuNs += c2 - c1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["view_ms"] = viewNs / n / 1e6;
    state.counters[reference] = plainNs / n / 1e6;
    state.counters["ratio"] = viewNs / plainNs;
    // The raster engine spreads large draws over its threads: the process's CPU beside the wall time.
    state.counters["cpu_ratio"] = viewCpuNs / plainCpuNs;
}

// A full-screen view of 1920 x 1080 fitted to frame.
std::unique_ptr<QVideoShowWidget> FittedView(const QImage &frame)
{
    InitScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    auto view = std::make_unique<QVideoShowWidget>(nullptr, QStringLiteral("bench"), false);
    view->resize(1920, 1080);
    view->setImage(frame);
    view->FitToWindow();
    return view;
}

void BM_ViewPaintAgainstDrawImage(benchmark::State &state)
{
    const QImage frame = PipelineFrame();
    const auto view = FittedView(frame);
    PaintAgainst(state, *view, frame, false, "plain_ms",
                 [](QPainter &p, const QImage &f) { p.drawImage(QRect(0, 0, 1920, 1080), f); });
}
BENCHMARK(BM_ViewPaintAgainstDrawImage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(SmokeOr(2.0, 0.01));

// The video page's upright live view: each new 1920x1080 camera frame (blue first, as the camera
// library's rows are shown) painted at 83 %, as the page fits it between its bars, against the raster
// engine's smooth draw of the frame into the same rectangle.
void BM_UprightViewPaintAgainstSmoothDraw(benchmark::State &state)
{
    const QImage frame = PipelineFrame().convertToFormat(QImage::Format_BGR888);
    const auto view = FittedView(frame);
    view->SetZoomStep(49);
    const QRect shown = view->GetImageRect();
    PaintAgainst(state, *view, frame, true, "smooth_draw_ms",
                 [&](QPainter &p, const QImage &f) { p.drawImage(shown, f); });
}
BENCHMARK(BM_UprightViewPaintAgainstSmoothDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(SmokeOr(2.0, 0.01));

// A portrait camera's live view: each new 1920x1080 frame painted turned 90 degrees and shown at
// 57 % against the raster engine's filtered draw of the full frame through the turned transform.
void BM_TurnedViewPaintAgainstTurnedDrawImage(benchmark::State &state)
{
    const QImage frame = PipelineFrame();
    const auto view = FittedView(frame);
    view->SetZoomStep(47);
    view->RotateView(90);
    const QTransform turn = view->GetViewMatrix();
    const QRect shown = view->GetImageRect();
    PaintAgainst(state, *view, frame, true, "turned_draw_ms", [&](QPainter &p, const QImage &f) {
        p.setTransform(turn);
        p.drawImage(shown, f);
    });
}
BENCHMARK(BM_TurnedViewPaintAgainstTurnedDrawImage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(SmokeOr(2.0, 0.01));

// Records when each frame (numbered in its text) reaches a paint, and each paint that showed a
// frame older than the newest one offered before the paint began.
class TimedView : public QVideoShowWidget
{
public:
    TimedView(std::vector<std::atomic<int64_t>> *sent, const std::atomic<int> *offered)
        : QVideoShowWidget(nullptr, QStringLiteral("bench"), false), m_sent(sent), m_offered(offered)
    {
    }
    std::vector<double> delaysMs;
    int paints = 0;
    int stalePaints = 0;
    int lastSeq = -1;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const int newest = m_offered->load();
        QVideoShowWidget::paintEvent(event);
        ++paints;
        const QString text = ShownImage().text(QStringLiteral("seq"));
        const int seq = text.isEmpty() ? -1 : text.toInt();
        if (seq < newest)
            ++stalePaints;
        if (seq != lastSeq && seq >= 0 && seq < int(m_sent->size())) {
            lastSeq = seq;
            const int64_t now = Clock::now().time_since_epoch().count();
            delaysMs.push_back(double(now - (*m_sent)[seq].load()) / 1e6);
        }
    }

private:
    std::vector<std::atomic<int64_t>> *m_sent;
    const std::atomic<int> *m_offered;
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
        std::atomic<int> offered{-1}; // the newest frame handed to the view
        TimedView view(&sent, &offered);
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
                view.Feed().Offer(frame);
                offered.store(i);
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
        state.counters["stale_paints"] = view.stalePaints;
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

// The Wi-Fi camera's readings the bar's label and stepper take: three sizes, at the first.
struct FakeCamera
{
    WifiDnToolbar::Camera Readings() const
    {
        WifiDnToolbar::Camera c;
        c.sizeAt = [](int p) {
            static const QSize sizes[] = {{1920, 1080}, {1280, 720}, {640, 480}};
            return p >= 0 && p < 3 ? sizes[p] : QSize(0, 0);
        };
        c.position = [] { return 0; };
        c.firstFrame = [] { return true; };
        c.count = [] { return 3; };
        return c;
    }
};

// The bench's Wi-Fi window keeps no password: no keyring answers.
class NoKeyring : public SecretBackend
{
public:
    void Read(std::function<void(bool, const QString &)> done) override { done(false, QString()); }
    void Write(const QString &, std::function<void(bool)> done) override { done(false); }
};

// A shown main window with the given video page and its program's additions (the USB
// program's when null), over a device interface without a camera: the bench sends the frames.
struct BenchWindow
{
    explicit BenchWindow(OvInterface &ov, VideoPageParts parts, std::unique_ptr<WindowStrategy> strategy = nullptr)
        : window(ov, &slot, std::move(strategy), std::move(parts))
    {
        window.show();
    }
    QVideoShowWidget *View() const { return window.Pages()->videoPage->GetVideoShow(); }

    std::atomic<Quorvel *> slot{nullptr};
    Quorvel window;
};

// A camera thread that routes one frame into each main window when asked, timing each route.
class RouteThread
{
public:
    RouteThread(Quorvel &usb, Quorvel &wifi, QImage frame)
        : m_usb(usb), m_wifi(wifi), m_frame(std::move(frame)), m_thread([this] { Run(); })
    {
    }
    ~RouteThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Routes one frame into each window (USB first when asked) while the GUI thread waits, as it
    // does between a camera's frames; then the GUI thread runs what the routes posted and the
    // repaints those ask for, so the next frame again finds it idle.
    std::pair<double, double> RouteOnce(bool usbFirst)
    {
        std::pair<double, double> took;
        {
            std::unique_lock lock(m_mutex);
            m_usbFirst = usbFirst;
            m_go = true;
            m_wake.notify_all();
            if (!m_wake.wait_for(lock, std::chrono::seconds(10), [this] { return !m_go; })) {
                std::fprintf(stderr, "a route took over 10 s\n");
                std::abort();
            }
            took = {m_usbNs, m_wifiNs};
        }
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return took;
    }

private:
    void Run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_go || m_stop; });
            if (m_stop)
                return;
            Quorvel &first = m_usbFirst ? m_usb : m_wifi;
            Quorvel &second = m_usbFirst ? m_wifi : m_usb;
            const auto t0 = Clock::now();
            static_cast<FrameSink &>(first.Router()).DispatchVideoFrame(m_frame, QString());
            const auto t1 = Clock::now();
            static_cast<FrameSink &>(second.Router()).DispatchVideoFrame(m_frame, QString());
            const auto t2 = Clock::now();
            const double a = std::chrono::duration<double, std::nano>(t1 - t0).count();
            const double b = std::chrono::duration<double, std::nano>(t2 - t1).count();
            m_usbNs = m_usbFirst ? a : b;
            m_wifiNs = m_usbFirst ? b : a;
            m_go = false;
            m_wake.notify_all();
        }
    }

    Quorvel &m_usb;
    Quorvel &m_wifi;
    const QImage m_frame;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_go = false, m_stop = false, m_usbFirst = true;
    double m_usbNs = 0, m_wifiNs = 0;
    std::thread m_thread;
};

// Per 1920 x 1080 frame through each program's real frame router (the main window's frame
// dispatch, called on a camera thread while the GUI thread waits in its loop): the Wi-Fi route
// (frame entry plus the bottom bar's label refresh as the router posts it) against the USB
// route, taken alternately; and the GUI events each program's frame posts. Each frame waits
// for the GUI thread to run what the last one posted, as at a camera's 15 to 30 frames a second.
void BM_WifiRouteAgainstUsb(benchmark::State &state)
{
    InitScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    const QImage frame = PipelineFrame();
    FakeCamera camera;
    {
        OvInterface ov(std::make_unique<NoCameraLink>());
        BenchWindow usb(ov, VideoPageParts::usb());
        // The Wi-Fi window is built (and lives) under the Wi-Fi program's traits.
        BuildTraits::TestGuard wifiTraits(BuildTraits::wifi());
        BenchWindow wifi(ov, WifiVideoPage::Parts(camera.Readings()),
                         std::make_unique<WifiWindowStrategy>(ov, std::make_unique<NoKeyring>()));
        // The views' repaint requests and the label refreshes the routers post.
        PostedCalls usbCalls({usb.View(), &usb.window, &usb.window.Router()}),
            wifiCalls({wifi.View(), &wifi.window, &wifi.window.Router()});
        qApp->installEventFilter(&usbCalls);
        qApp->installEventFilter(&wifiCalls);
        RouteThread router(usb.window, wifi.window, frame);
        router.RouteOnce(true); // both views laid out on the frame's size
        usbCalls.count = 0;
        wifiCalls.count = 0;
        // By place in the pair: the first route after the GUI thread went idle also pays its wake-up.
        std::vector<double> usbNs[2], wifiNs[2];
        bool usbFirst = true;
        for (auto _ : state) {
            const auto [u, w] = router.RouteOnce(usbFirst);
            usbNs[usbFirst ? 0 : 1].push_back(u);
            wifiNs[usbFirst ? 1 : 0].push_back(w);
            state.SetIterationTime(w / 1e9);
            usbFirst = !usbFirst;
        }
        qApp->removeEventFilter(&usbCalls);
        qApp->removeEventFilter(&wifiCalls);
        const double n = double(state.iterations());
        // Medians: on a shared machine a few routes are preempted for far longer than a route takes.
        const auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        const auto sum = [](const std::vector<double> &v) { return std::accumulate(v.begin(), v.end(), 0.0); };
        // Each program's typical route, first and second place weighed alike.
        const double usbTypical = (median(usbNs[0]) + median(usbNs[1])) / 2;
        const double wifiTypical = (median(wifiNs[0]) + median(wifiNs[1])) / 2;
        state.counters["usb_route_ns"] = usbTypical;
        state.counters["wifi_route_ns"] = wifiTypical;
        state.counters["usb_first_ns"] = median(usbNs[0]);
        state.counters["wifi_first_ns"] = median(wifiNs[0]);
        state.counters["ratio"] = wifiTypical / usbTypical;
        state.counters["ratio_of_means"] = (sum(wifiNs[0]) + sum(wifiNs[1])) / (sum(usbNs[0]) + sum(usbNs[1]));
        state.counters["usb_events_per_frame"] = usbCalls.count / n;
        state.counters["wifi_events_per_frame"] = wifiCalls.count / n;
    }
    ProgramPaths::SetProgramFolderOverride(QString());
    ProgramPaths::SetConfigFolderOverride(QString());
}
BENCHMARK(BM_WifiRouteAgainstUsb)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(SmokeOr(20000, 200));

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
