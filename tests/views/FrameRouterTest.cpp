// The frame router against the views it feeds, from camera-like threads: the live view, the
// snapshot page, the comparison page's panes and the assistant window, with the shell's page
// state as the router reads it. No main window: the router and its page state are the test's.
#include "BuildTraits.h"
#include "CamImageConvert.h"
#include "CamImageHolder.h"
#include "CompareFakes.h"
#include "FramePush.h"
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "QAssisDevWidget.h"
#include "QSnapWidget.h"
#include "ReducedFrame.h"
#include "TestTime.h"
#include "ViewMode.h"

#include <QSignalSpy>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

class FrameRouting : public CompareFixture
{
protected:
    // The comparison page of the program whose traits are given, its four panes published to
    // the router, and the live view and the snapshot page as the pages publish them.
    void OpenPages(const BuildTraits &traits = BuildTraits::usb())
    {
        if (host)
            router().Publish({});
        live.reset();
        snap.reset();
        guard.reset();
        guard.emplace(traits);
        Open(BuildTraits::current().bindComparisonPane);
        live = std::make_unique<QVideoShowWidget>(QStringLiteral("MAIN"), nullptr);
        snap = std::make_unique<QSnapWidget>();
        router().Publish({&live->Feed(), &snap->Feed()});
        host->viewType = ViewType::Video;
    }
    void TearDown() override
    {
        if (host)
            router().Publish({});
        snap.reset();
        live.reset();
        CompareFixture::TearDown();
        guard.reset();
    }
    FrameRouter &router() { return host->router; }
    void bindPane(int i, const QString &name, bool active)
    {
        std::unique_lock lock(page->PaneListLock());
        view(i)->SetDeviceName(name);
        view(i)->SetActive(active);
    }
    void pushVideo(int count = 1)
    {
        PushFromThread([&] { router().DispatchVideoFrame(GreenTestFrame(), QString()); }, count);
    }

    std::optional<BuildTraits::TestGuard> guard;
    std::unique_ptr<QVideoShowWidget> live;
    std::unique_ptr<QSnapWidget> snap;
};

TEST_F(FrameRouting, MainCameraFramesGoToTheViewOfTheCurrentPage)
{
    using enum ViewType;
    struct Case {
        ViewType viewType;
        bool snapActive;
        int live, snap;
    };
    const Case cases[] = {
        {Video, false, 1, 0}, {Snap, true, 0, 1}, {Snap, false, 0, 0}, {Directory, false, 0, 0}, {Desktop, false, 0, 0},
    };
    for (const BuildTraits &traits : {BuildTraits::usb(), BuildTraits::wifi()}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << (traits.bindComparisonPane ? "Wi-Fi" : "USB") << " view type "
                                            << int(c.viewType));
            OpenPages(traits);
            host->viewType = c.viewType;
            snap->SetActive(c.snapActive);
            pushVideo();
            EXPECT_EQ(live->FrameCount(), c.live);
            EXPECT_EQ(snap->FrameCount(), c.snap);
        }
    }
}

// A frame decoded at the live view's size is shown there only: the snapshot page and the
// comparison panes show the camera at their own sizes and wait for whole frames.
TEST_F(FrameRouting, AFrameDecodedForTheLiveViewGoesNowhereElse)
{
    using enum ViewType;
    struct Case {
        ViewType viewType;
        int live, snap, pane;
    };
    const Case cases[] = {{Video, 2, 0, 0}, {Snap, 0, 1, 0}, {Comparison, 0, 0, 1}};
    QImage reduced = GreenTestFrame();
    ReducedFrame::Mark(reduced, reduced.size() * 4);
    for (const BuildTraits &traits : {BuildTraits::usb(), BuildTraits::wifi()}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << (traits.bindComparisonPane ? "Wi-Fi" : "USB") << " view type "
                                            << int(c.viewType));
            OpenPages(traits);
            host->viewType = c.viewType;
            snap->SetActive(true);
            bindPane(0, QStringLiteral("MAIN"), true); // the first active pane: bound by name and by position
            PushFromThread([&] {
                router().DispatchVideoFrame(reduced, QString());
                router().DispatchVideoFrame(GreenTestFrame(), QString());
            });
            EXPECT_EQ(live->FrameCount(), c.live);
            EXPECT_EQ(snap->FrameCount(), c.snap);
            EXPECT_EQ(view(0)->FrameCount(), c.pane);
        }
    }
}

TEST_F(FrameRouting, NothingIsRoutedBeforePagesReadyOrAfterExiting)
{
    for (const BuildTraits &traits : {BuildTraits::usb(), BuildTraits::wifi()}) {
        SCOPED_TRACE(traits.bindComparisonPane ? "Wi-Fi" : "USB");
        OpenPages(traits);
        host->pagesReady = false;
        pushVideo();
        EXPECT_EQ(live->FrameCount(), 0);
        host->pagesReady = true;
        pushVideo();
        EXPECT_EQ(live->FrameCount(), 1) << "once the pages exist";
        bindPane(0, QStringLiteral("0585"), true);
        host->exiting = true;
        PushFromThread([&] {
            router().DispatchVideoFrame(GreenTestFrame(), QString());
            router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("0585"));
        });
        EXPECT_EQ(live->FrameCount(), 1);
        EXPECT_EQ(view(0)->FrameCount(), 0);
    }
}

TEST_F(FrameRouting, ComparisonPageFeedsTheFirstActiveMatchingPaneAndReportsTheOldCameraOnce)
{
    OpenPages();
    host->viewType = ViewType::Comparison;
    live->SetDeviceName(QStringLiteral("OLD1"));
    live->SetDeviceName(QStringLiteral("MAIN")); // previous name OLD1
    bindPane(0, QStringLiteral("MAIN"), false);  // inactive: skipped
    bindPane(1, QStringLiteral("OLD1"), true);   // on the previous camera
    bindPane(2, QStringLiteral("MAIN"), true);   // first active match
    bindPane(3, QStringLiteral("MAIN"), true);
    QSignalSpy stopped(&router(), &FrameRouter::PaneCameraStopped);

    pushVideo(3);
    // Heard on the GUI thread.
    ASSERT_TRUE(waitFor([&] { return stopped.count() == 1; }));

    EXPECT_EQ(view(0)->FrameCount(), 0);
    EXPECT_EQ(view(1)->FrameCount(), 0);
    EXPECT_EQ(view(2)->FrameCount(), 3);
    EXPECT_EQ(view(3)->FrameCount(), 0);
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(live->PrevDevName().isEmpty());
}

TEST_F(FrameRouting, DeviceFramesGoToTheFirstPaneByNameElseTheAssistantWindowElseNowhere)
{
    OpenPages();
    QAssisDevWidget assist(QStringLiteral("62C0"));
    router().PublishAssist(&assist.Feed(), &assist.SnapshotRequest());
    bindPane(1, QStringLiteral("0585"), false); // device frames ignore the active flag
    bindPane(2, QStringLiteral("0585"), true);

    PushFromThread([&] {
        router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("0585"));
        router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("62C0"));
        router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("FFFF"));
    });
    EXPECT_EQ(view(1)->FrameCount(), 1);
    EXPECT_EQ(view(2)->FrameCount(), 0);
    EXPECT_EQ(assist.FrameCount(), 1);
    EXPECT_EQ(view(0)->FrameCount() + view(3)->FrameCount() + live->FrameCount(), 0);
    router().PublishAssist(nullptr, nullptr);
}

TEST_F(FrameRouting, PanesReplacedWhileThreadsPushFrames)
{
    OpenPages();
    for (int i = 0; i < 4; ++i)
        bindPane(i, i % 2 ? QStringLiteral("MAIN") : QStringLiteral("0585"), true);

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            const QImage image = GreenTestFrame();
            while (!stop.load()) {
                if (t == 0)
                    router().DispatchVideoFrame(image, QString());
                else
                    router().DispatchDeviceFrame(image, QStringLiteral("0585"));
            }
        });
    for (int round = 0; round < 50; ++round) {
        // Pages switch under the router too; the last round leaves the comparison page.
        host->viewType = round % 2 ? ViewType::Comparison : ViewType::Video;
        page->ResetPane(round % 4);
        QConstrastSigWidget *fresh = page->Panes()[round % 4];
        std::unique_lock panes(page->PaneListLock());
        fresh->GetVideoShow()->SetDeviceName(round % 2 ? QStringLiteral("MAIN") : QStringLiteral("0585"));
        fresh->GetVideoShow()->SetActive(true);
    }
    stop = true;
    for (std::thread &t : threads)
        t.join();
    // The panes now in the list route as bound: the first one on the main camera's name
    // takes the next frame, the first one on the other camera the next device frame.
    int before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = view(i)->FrameCount();
    PushFromThread([&] {
        router().DispatchVideoFrame(GreenTestFrame(), QString());
        router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("0585"));
    });
    EXPECT_EQ(view(0)->FrameCount() - before[0], 1); // round 48 left "0585" here
    EXPECT_EQ(view(1)->FrameCount() - before[1], 1); // round 49 left "MAIN" here
    EXPECT_EQ(view(2)->FrameCount() - before[2], 0);
    EXPECT_EQ(view(3)->FrameCount() - before[3], 0);
}

TEST_F(FrameRouting, CapturesOnACameraThreadReadTheSelectionWhileItMoves)
{
    OpenPages();
    // As the window publishes the live view's region.
    QObject::connect(live.get(), &QVideoShowWidget::CaptureRegionChanged, &router(),
                     &FrameRouter::PublishCaptureRegion);
    live->resize(1000, 700);
    live->show();
    QImage frame(800, 600, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    live->setImage(frame);
    ASSERT_TRUE(waitFor([&] { return live->IsLaidOut(); }));
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread camera([&] {
        while (!stop.load()) {
            const CaptureRegion region = router().LiveCaptureRegion(); // what a snapshot reads
            if (region.selection.width() >= 0)
                ++reads;
        }
    });
    const QPoint origin = live->GetImageRect().topLeft();
    const auto bound = std::chrono::steady_clock::now() + Scaled(std::chrono::seconds(30));
    for (int round = 0; round < 200 || (reads.load() < 200 && std::chrono::steady_clock::now() < bound); ++round) {
        live->SetMode(round % 3 ? ViewMode::Select : ViewMode::Move);
        live->SetSelectRect(origin + QPoint(10 + round % 50, 10), origin + QPoint(300, 200));
        live->MoveImage(QPoint(round % 2 ? 3 : -3, 0));
    }
    stop = true;
    camera.join();
    EXPECT_GE(reads.load(), 200);
    // The next capture takes the selection as it stands.
    live->SetMode(ViewMode::Select);
    live->SetSelectRect(origin + QPoint(20, 20), origin + QPoint(220, 120));
    CaptureRegion last;
    PushFromThread([&] { last = router().LiveCaptureRegion(); });
    EXPECT_EQ(last.mode, ViewMode::Select);
    EXPECT_FALSE(last.selection.isEmpty());
    EXPECT_EQ(last.selection, live->GetSelectRect());
}

// The device interface shapes the main camera's frames by the page the shell keeps, which it
// reads through its frame sink, the router: no host is attached. Frozen with background
// removal the page turns white; the snapshot page turns the picture by the view angle.
TEST_F(FrameRouting, TheDeviceInterfaceShapesFramesByTheShellsValuesWithoutAHost)
{
    OpenPages();
    snap->SetActive(true);
    OvInterface ov(std::make_unique<NoCameraLink>());
    ov.AttachFrameSink(&router());
    // A grey page whose left half is darker.
    QImage page(32, 16, QImage::Format_RGB888);
    page.fill(QColor(128, 128, 128));
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width() / 2; ++x)
            page.setPixelColor(x, y, QColor(60, 60, 60));
    const CamImageHolder frame(QImageToCamImage(page));
    ASSERT_TRUE(frame);

    using enum ViewType;
    struct Case {
        ViewType viewType;
        bool paused, noBackground;
        float angle;
        bool toSnap;       // else the live view
        QSize size;        // of the shown picture
        int first, second; // grey of the middle of each half along the long side
    };
    const Case cases[] = {
        {Video, true, true, 90, false, {32, 16}, 255, 255}, // frozen without background, not turned
        {Video, true, false, 0, false, {32, 16}, 60, 128},  // frozen, background kept
        {Video, false, true, 0, false, {32, 16}, 60, 128},  // live: nothing removed
        {Snap, false, true, 90, true, {16, 32}, 60, 128},   // a quarter turn clockwise: the left half on top
        {Snap, false, true, -90, true, {16, 32}, 128, 60},  // anticlockwise: the left half at the bottom
        {Snap, false, true, 0, true, {32, 16}, 60, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "view type " << int(c.viewType) << " paused " << c.paused
                                        << " no background " << c.noBackground << " angle " << c.angle);
        host->viewType = c.viewType;
        host->values.paused = c.paused;
        host->values.noBackground = c.noBackground;
        host->values.viewAngle.Set(c.angle);
        const int live0 = live->FrameCount(), snap0 = snap->FrameCount();
        PushFromThread([&] { ov.ProcessFrame(frame.get(), 2, QString()); });
        ASSERT_EQ(live->FrameCount() - live0, c.toSnap ? 0 : 1);
        ASSERT_EQ(snap->FrameCount() - snap0, c.toSnap ? 1 : 0);
        const QImage shown = (c.toSnap ? snap->Feed() : live->Feed()).Newest();
        ASSERT_EQ(shown.size(), c.size);
        const bool wide = c.size.width() > c.size.height();
        const int w = c.size.width(), h = c.size.height();
        EXPECT_EQ(qGray(shown.pixel(wide ? QPoint(w / 8, h / 2) : QPoint(w / 2, h / 8))), c.first);
        EXPECT_EQ(qGray(shown.pixel(wide ? QPoint(w * 7 / 8, h / 2) : QPoint(w / 2, h * 7 / 8))), c.second);
    }

    // A capture on a camera thread takes the shell's values with the live view's region.
    host->values.autoCrop = true;
    host->values.viewAngle.Set(270);
    FrameSink::CaptureValues taken;
    PushFromThread([&] { taken = static_cast<FrameSink &>(router()).LiveCaptureValues(); });
    EXPECT_TRUE(taken.autoCrop);
    EXPECT_EQ(taken.viewAngle, 270);
}

TEST_F(FrameRouting, TeardownClosesTheRoutesWhileFramesArrive)
{
    OpenPages();
    host->viewType = ViewType::Comparison;
    for (int i = 0; i < 4; ++i)
        bindPane(i, QStringLiteral("MAIN"), true);
    std::atomic<bool> stop{false};
    std::atomic<int> pushed{0};
    std::thread pusher([&] {
        const QImage image = GreenTestFrame();
        while (!stop.load()) {
            router().DispatchVideoFrame(image, QString());
            router().DispatchDeviceFrame(image, QStringLiteral("MAIN"));
            ++pushed;
        }
    });
    ASSERT_TRUE(waitByClock([&] { return pushed.load() >= 10; }));
    ASSERT_GT(view(0)->FrameCount(), 0);
    // What the main window's destructor does first: close the routes, then wait for those
    // in flight.
    host->exiting = true;
    host->pagesReady = false;
    { std::unique_lock routes(router().Lock()); }
    const int delivered = view(0)->FrameCount() + live->FrameCount();
    const int pushedAtClose = pushed.load();
    ASSERT_TRUE(waitByClock([&] { return pushed.load() >= pushedAtClose + 10; }));
    EXPECT_EQ(view(0)->FrameCount() + live->FrameCount(), delivered);
    stop = true;
    pusher.join();
}

} // namespace
