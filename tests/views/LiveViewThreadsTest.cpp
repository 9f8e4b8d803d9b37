// Frames entering the live view from a camera thread while the GUI thread zooms,
// pans, selects and paints, or is busy elsewhere; run under the thread and address sanitizers.
#include "EventWait.h"
#include "FrameRouter.h"
#include "QVideoShowWidget.h"
#include "ScreenMetrics.h"
#include "VideoFakes.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QImage Solid(QColor colour)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Records the colour of the frame each paint showed.
class PaintedView : public QVideoShowWidget
{
public:
    PaintedView() : QVideoShowWidget(nullptr, QStringLiteral("cam"), false) {}
    std::vector<QRgb> painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QVideoShowWidget::paintEvent(event);
        painted.push_back(ShownImage().isNull() ? 0 : ShownImage().pixel(0, 0));
    }
};

TEST(LiveViewThreads, ThePaintAfterABusySpellShowsTheNewestFrameOffered)
{
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    PaintedView view;
    view.resize(640, 480);
    view.show();
    const QRgb first = QColor(Qt::red).rgb();
    view.Feed().Offer(Solid(first));
    ASSERT_TRUE(waitFor([&] { return !view.painted.empty() && view.painted.back() == first; }));

    // The GUI thread takes no events while a camera thread offers three frames.
    const QRgb offered[] = {QColor(Qt::green).rgb(), QColor(Qt::yellow).rgb(), QColor(Qt::blue).rgb()};
    std::thread camera([&] {
        for (QRgb colour : offered)
            view.Feed().Offer(Solid(colour));
    });
    camera.join();
    const size_t before = view.painted.size();
    ASSERT_TRUE(waitFor([&] { return view.painted.size() > before; }));
    EXPECT_EQ(view.painted[before], offered[2]) << std::hex << view.painted[before];
    EXPECT_EQ(view.FrameCount(), 4);
}

TEST(LiveViewThreads, FramesFromAWorkerDuringZoomPanAndPaint)
{
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    FakeVideoDevice device;
    FakeVideoHost host;
    QVideoShowWidget view(nullptr, QStringLiteral("cam"), false, &device, &host);
    view.resize(640, 480);
    int painted = 0;
    QObject::connect(&view, &QVideoShowWidget::VideoFramePlay, [&] { ++painted; });
    // Captures read the region the view publishes to its router, as the main window wires it.
    std::atomic<bool> pagesReady{true}, exiting{false};
    std::atomic<ViewType> viewType{ViewType::Video};
    FrameValues values;
    FrameRouter router(FrameRouter::Shell{pagesReady, exiting, viewType, values});
    QObject::connect(&view, &QVideoShowWidget::CaptureRegionChanged, &router, &FrameRouter::PublishCaptureRegion);

    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::atomic<int> regionsRead{0};
    std::thread camera([&] {
        QImage a(320, 240, QImage::Format_RGB32), b(320, 240, QImage::Format_RGB32);
        a.fill(Qt::red);
        b.fill(Qt::blue);
        while (!stop.load() && sent.load() < 20000) {
            view.Feed().Offer((sent.load() & 1) ? a : b);
            const CaptureRegion r = router.LiveCaptureRegion(); // what a capture request reads
            if (r.mode == ViewMode::Move || r.mode == ViewMode::Select)
                regionsRead.fetch_add(1);
            sent.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    QImage canvas(640, 480, QImage::Format_ARGB32);
    QElapsedTimer t;
    t.start();
    for (int i = 0; t.elapsed() < 1500; ++i) {
        QApplication::processEvents();
        switch (i % 6) {
        case 0: view.ZoomIn(); break;
        case 1: view.MoveImage(QPoint(3, -2)); break;
        case 2: view.ZoomOut(); break;
        case 3:
            view.SetMode(ViewMode::Select);
            view.SetSelectRect(QPoint(100, 100), QPoint(200 + i % 50, 180));
            break;
        case 4: view.render(&canvas); break;
        case 5:
            if (i % 60 == 5)
                view.ResetLayout(); // the next frame lays the view out again
            view.SetMode(ViewMode::Move);
            break;
        }
    }
    stop = true;
    camera.join();
    EXPECT_GT(sent.load(), 100);
    EXPECT_EQ(regionsRead.load(), sent.load());
    // A busy machine may have given the camera thread no turn since the last reset: one more frame
    // lays the view out again.
    view.Feed().Offer(Solid(Qt::green));
    EXPECT_TRUE(waitFor([&] { return view.IsLaidOut(); }));
    EXPECT_FALSE(view.CurrentImage().isNull());
}

} // namespace
