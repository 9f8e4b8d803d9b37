// The frame routers against the pages, from camera-like threads.
#include "EventWait.h"
#include "FramePush.h"
#include "MainWindowFixture.h"
#include "FrameRouter.h"
#include "QAssisDevWidget.h"
#include "QConstrastSigWidget.h"
#include "QNavigationWidget.h"
#include "QSnapWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "QuorvelHost.h"
#include "TestTime.h"
#include "ViewMode.h"

#include <QSignalSpy>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Fixture for the router tests, with short ways to the views a frame can reach. The accessors go
// through the window on every call, so they follow a window made anew or a pane replaced by
// ResetPane; a pointer kept from an earlier call would not. bindPane sets the two properties the
// routing tests vary: the camera name and the active flag.
class FrameRouter : public MainWindowFixture
{
protected:
    QVideoShowWidget *live() { return window->Pages()->videoPage->GetVideoShow(); }
    QVisualizer *present() { return window->Pages()->presentPage; }
    QVideoShowWidget *pane(int i) { return present()->Panes()[i]->GetVideoShow(); }
    void bindPane(int i, const QString &name, bool active)
    {
        pane(i)->SetDeviceName(name);
        pane(i)->SetActive(active);
    }
};

TEST_F(FrameRouter, MainCameraFramesGoToTheViewOfTheCurrentPage)
{
    using enum ViewType;
    struct Case {
        ViewType viewType;
        bool snapActive;
        int live, snap;
    };
    // The snap page takes a frame only when it is both the current page and active. When it is
    // inactive the frame is dropped, not passed to the live view instead.
    const Case cases[] = {
        {Video, false, 1, 0}, {Snap, true, 0, 1}, {Snap, false, 0, 0}, {Directory, false, 0, 0}, {Desktop, false, 0, 0},
    };
    // A new window for every case, so each frame count starts from zero.
    for (const Case &c : cases) {
        Make();
        window->State().m_CurViewType = c.viewType;
        window->Pages()->snapPage->SetActive(c.snapActive);
        PushFromThread([&] { window->Router().DispatchVideoFrame(GreenTestFrame(), QString()); });
        EXPECT_EQ(live()->FrameCount(), c.live) << "view type " << int(c.viewType);
        EXPECT_EQ(window->Pages()->snapPage->FrameCount(), c.snap) << "view type " << int(c.viewType);
        window.reset();
    }
}

TEST_F(FrameRouter, NothingIsRoutedBeforePagesReadyOrAfterExiting)
{
    Make();
    window->State().pagesReady = false;
    PushFromThread([&] { window->Router().DispatchVideoFrame(GreenTestFrame(), QString()); });
    // The pane is bound and active, so the device frame pushed below has a target and only the
    // exiting flag can hold it back.
    bindPane(0, QStringLiteral("0585"), true);
    window->State().pagesReady = true;
    // Each flag is tried by itself: first pages not ready without exiting, then exiting with pages
    // ready. Either one must stop the routing.
    window->State().exiting = true;
    PushFromThread([&] {
        window->Router().DispatchVideoFrame(GreenTestFrame(), QString());
        window->Router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("0585"));
    });
    EXPECT_EQ(live()->FrameCount(), 0);
    EXPECT_EQ(pane(0)->FrameCount(), 0);
}

TEST_F(FrameRouter, ComparisonPageFeedsTheFirstActiveMatchingPaneAndReportsTheOldCameraOnce)
{
    Make();
    window->State().m_CurViewType = ViewType::Comparison;
    live()->SetDeviceName(QStringLiteral("OLD1"));
    // Naming the view twice is what gives it a previous name, which the router compares with the
    // panes' names.
    live()->SetDeviceName(QStringLiteral("MAIN"));  // previous name OLD1
    bindPane(0, QStringLiteral("MAIN"), false);     // inactive: skipped
    bindPane(1, QStringLiteral("OLD1"), true);      // on the previous camera
    bindPane(2, QStringLiteral("MAIN"), true);      // first active match
    bindPane(3, QStringLiteral("MAIN"), true);
    QSignalSpy stopped(window.get(), &Quorvel::ConsigWndDevStoped);

    // Three frames show both rules: the first matching pane takes all of them, and the old camera
    // is reported on one of them only.
    PushFromThread([&] { window->Router().DispatchVideoFrame(GreenTestFrame(), QString()); }, 3);
    // Heard on the GUI thread.
    ASSERT_TRUE(waitFor([&] { return stopped.count() == 1; }));

    EXPECT_EQ(pane(0)->FrameCount(), 0);
    EXPECT_EQ(pane(1)->FrameCount(), 0);
    EXPECT_EQ(pane(2)->FrameCount(), 3);
    EXPECT_EQ(pane(3)->FrameCount(), 0);
    ASSERT_EQ(stopped.count(), 1);
    // The signal carries the index of the pane still on the previous camera, here pane 1.
    EXPECT_EQ(stopped.at(0).at(0).toInt(), 1);
    // The previous name is cleared once reported, which is why the later frames do not report it
    // again.
    EXPECT_TRUE(live()->PrevDevName().isEmpty());
}

TEST_F(FrameRouter, DeviceFramesGoToTheFirstPaneByNameElseTheAssistantWindowElseNowhere)
{
    Make();
    auto *assist = new QAssisDevWidget(QStringLiteral("62C0"));
    window->SetAssistWindow(assist);
    bindPane(1, QStringLiteral("0585"), false);  // device frames ignore the active flag
    bindPane(2, QStringLiteral("0585"), true);

    PushFromThread([&] {
        window->Router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("0585"));
        // No pane bears this name, so the frame falls through to the assistant window.
        window->Router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("62C0"));
        window->Router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("FFFF"));
    });
    EXPECT_EQ(pane(1)->FrameCount(), 1);
    EXPECT_EQ(pane(2)->FrameCount(), 0);
    EXPECT_EQ(assist->FrameCount(), 1);
    EXPECT_EQ(pane(0)->FrameCount() + pane(3)->FrameCount() + live()->FrameCount(), 0);

    // The test owns this widget, so the window has to let go of the pointer before it is deleted.
    window->SetAssistWindow(nullptr);
    delete assist;
}

TEST_F(FrameRouter, PanesReplacedWhileThreadsPushFrames)
{
    Make();
    window->State().m_CurViewType = ViewType::Comparison;
    live()->SetDeviceName(QStringLiteral("MAIN"));
    for (int i = 0; i < 4; ++i)
        bindPane(i, i % 2 ? QStringLiteral("MAIN") : QStringLiteral("0585"), true);

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            // Thread 0 plays the main camera, threads 1 and 2 the other device, so both routers
            // walk the pane list while it changes.
            const QImage image = GreenTestFrame();
            while (!stop.load()) {
                if (t == 0)
                    window->Router().DispatchVideoFrame(image, QString());
                else
                    window->Router().DispatchDeviceFrame(image, QStringLiteral("0585"));
            }
        });
    for (int round = 0; round < 50; ++round) {
        // Pages switch under the routers too; the last round leaves the comparison page.
        if (round % 2)
            window->switchToPresent();
        else
            window->switchToVideo();
        // Rounds go through the panes in turn, 0 to 3, so every pane is replaced at least twelve
        // times in 50 rounds.
        present()->ResetPane(round % 4);
        QConstrastSigWidget *fresh = present()->Panes()[round % 4];
        // The router threads may already see the new pane, so its name and flag are set under the
        // list's exclusive lock. It is taken only after ResetPane has returned and is released at
        // the end of each round.
        std::unique_lock panes(present()->PaneListLock());
        fresh->GetVideoShow()->SetDeviceName(round % 2 ? QStringLiteral("MAIN") : QStringLiteral("0585"));
        fresh->GetVideoShow()->SetActive(true);
    }
    stop = true;
    for (std::thread &t : threads)
        t.join();
    // The panes now in the list route as bound: the first one on the main camera's name
    // takes the next frame, the first one on the other camera the next device frame.
    int before[4];
    // The new panes may have taken frames from the threads, so only the growth from here on
    // counts. The threads are joined first, or the numbers would still move.
    for (int i = 0; i < 4; ++i)
        before[i] = pane(i)->FrameCount();
    PushFromThread([&] {
        window->Router().DispatchVideoFrame(GreenTestFrame(), QString());
        window->Router().DispatchDeviceFrame(GreenTestFrame(), QStringLiteral("0585"));
    });
    EXPECT_EQ(pane(0)->FrameCount() - before[0], 1);  // round 48 left "0585" here
    EXPECT_EQ(pane(1)->FrameCount() - before[1], 1);  // round 49 left "MAIN" here
    // Round 46 left "0585" here and round 47 "MAIN" in pane 3, but panes 0 and 1 come first with
    // those names.
    EXPECT_EQ(pane(2)->FrameCount() - before[2], 0);
    EXPECT_EQ(pane(3)->FrameCount() - before[3], 0);
}

TEST_F(FrameRouter, CapturesOnACameraThreadReadTheSelectionWhileItMoves)
{
    Make();
    window->resize(1000, 700);
    window->show();
    QImage frame(800, 600, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    live()->setImage(frame);
    // The image rectangle read below depends on the layout, so the view has to be laid out first.
    ASSERT_TRUE(waitFor([&] { return live()->IsLaidOut(); }));
    const QuorvelHost host(*window, window->Parts());
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread camera([&] {
        while (!stop.load()) {
            const OvHost::CaptureValues v = host.LiveCaptureValues(); // what a snapshot reads
            // An empty QRect has width 0, so a read that finds no selection counts too.
            if (v.selection.width() >= 0)
                ++reads;
        }
    });
    const QPoint origin = live()->GetImageRect().topLeft();
    const auto bound = std::chrono::steady_clock::now() + Scaled(std::chrono::seconds(30));
    // At least 200 rounds run; after that the loop goes on only until the camera thread has made
    // 200 reads or the time bound passes, so a slow thread still gets its overlap.
    for (int round = 0; round < 200 || (reads.load() < 200 && std::chrono::steady_clock::now() < bound); ++round) {
        // Every third round, starting with round 0, is in Move mode and the others in Select, so
        // the mode changes under the reader as well as the rectangle.
        live()->SetMode(round % 3 ? ViewMode::Select : ViewMode::Move);
        live()->SetSelectRect(origin + QPoint(10 + round % 50, 10), origin + QPoint(300, 200));
        live()->MoveImage(QPoint(round % 2 ? 3 : -3, 0));
    }
    stop = true;
    camera.join();
    EXPECT_GE(reads.load(), 200);
    // The next capture takes the selection as it stands.
    live()->SetMode(ViewMode::Select);
    live()->SetSelectRect(origin + QPoint(20, 20), origin + QPoint(220, 120));
    OvHost::CaptureValues last;
    PushFromThread([&] { last = host.LiveCaptureValues(); });
    EXPECT_TRUE(last.rectSelect);
    EXPECT_FALSE(last.selection.isEmpty());
    EXPECT_EQ(last.selection, live()->GetSelectRect());
}

TEST_F(FrameRouter, TeardownClosesTheRoutesWhileFramesArrive)
{
    Make();
    window->State().m_CurViewType = ViewType::Comparison;
    live()->SetDeviceName(QStringLiteral("MAIN"));
    // Every pane matches, so both routers have a target and pane 0, being first, takes the frames
    // of both.
    for (int i = 0; i < 4; ++i)
        bindPane(i, QStringLiteral("MAIN"), true);
    std::atomic<bool> stop{false};
    std::atomic<int> pushed{0};
    std::thread pusher([&] {
        const QImage image = GreenTestFrame();
        while (!stop.load()) {
            window->Router().DispatchVideoFrame(image, QString());
            window->Router().DispatchDeviceFrame(image, QStringLiteral("MAIN"));
            ++pushed;
        }
    });
    ASSERT_TRUE(waitByClock([&] { return pushed.load() >= 10; }));
    // Frames must be seen arriving before the close, or an unchanged count afterwards would prove
    // nothing.
    ASSERT_GT(pane(0)->FrameCount(), 0);
    // What the destructor does first: close the routes, then wait for those in flight.
    window->State().exiting = true;
    // The flags are set before the lock is taken: a frame already on its way finishes before the
    // exclusive lock is granted, and one that comes later finds the routes closed. The other way
    // round, a frame could slip in between.
    window->State().pagesReady = false;
    { std::unique_lock routes(window->Router().Lock()); }
    const int delivered = pane(0)->FrameCount() + live()->FrameCount();
    const int pushedAtClose = pushed.load();
    // The pusher has to be seen still calling the routers after the close: with 40 pushes at that
    // point, this waits for 50.
    ASSERT_TRUE(waitByClock([&] { return pushed.load() >= pushedAtClose + 10; }));
    EXPECT_EQ(pane(0)->FrameCount() + live()->FrameCount(), delivered);
    stop = true;
    // The thread uses the window's router, so it has to end before the fixture takes the window
    // down.
    pusher.join();
}

} // namespace
