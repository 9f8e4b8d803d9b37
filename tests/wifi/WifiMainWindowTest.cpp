// The main window in the Wi-Fi program beside the USB one: frame routing by page, the
// comparison pane binding, the resolution stepper's reports, the exit and the switcher.
#include "FrameRouter.h"
#include "CommandIds.h"
#include "CompareHost.h"
#include "FakeScreenRecBackend.h"
#include "FramePush.h"
#include "NoCameraLink.h"
#include "LangPackage.h"
#include "QConstrastSigWidget.h"
#include "QDirectoryWidget.h"
#include "QExitTipWidget.h"
#include "QFullSrcnImageView.h"
#include "QLeftHand.h"
#include "QNavigationWidget.h"
#include "QRightHand.h"
#include "QScreenRecRect.h"
#include "QSnapWidget.h"
#include "QVideoPropertyChange.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "QWinMarkToolBar.h"
#include "RecordingStepper.h"
#include "ResolutionFollower.h"
#include "ToolTypes.h"
#include "VideoHost.h"
#include "WifiFullSrnMark.h"
#include "WifiWindowFixture.h"

#include <QAction>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <thread>
#include <vector>

namespace {

// Builds the main window in its Wi-Fi form, or in its USB form when Make gets false, and checks
// where the two differ. Frames enter through the window's router and end in the frame counters of
// the live view, the snapshot page or one comparison pane, depending on the current page. Size
// reports go from the facade's signals to a recording stepper, which outlives a single window, so
// tests that loop over several windows clear it between rounds. Close ends each round before the
// next Make.
class WifiMainWindow : public WifiWindowFixture
{
protected:
    QVideoShowWidget *live() { return window->Pages()->videoPage->GetVideoShow(); }
    QVisualizer *present() { return window->Pages()->presentPage; }
    QVideoShowWidget *pane(int i) { return present()->Panes()[i]->GetVideoShow(); }
    // The pane is looked up and changed under the pane list's lock, because one test does this
    // while another thread dispatches frames. The lock is let go on return, so a caller may push
    // straight afterwards.
    void setPaneActive(int i, bool on)
    {
        std::unique_lock lock(present()->PaneListLock());
        pane(i)->SetActive(on);
    }
    // Tests read the frame counters right after this returns, without waiting, so the frames must
    // have been dispatched by then.
    void push(int count = 1)
    {
        PushFromThread([&] { window->Router().DispatchVideoFrame(GreenTestFrame(), QString()); }, count);
    }
};

TEST_F(WifiMainWindow, FramesGoToThePageOfTheModeAndTheLabelFollowsOnlyChanges)
{
    using enum ViewType;
    // The page and the snapshot page's active flag are separate inputs: on Snap, three frames are
    // counted when the flag is set and none when it is not.
    struct Case {
        ViewType mode;
        bool snapShown;
        int live, snap, refreshes;
    };
    const Case cases[] = {
        {Video, false, 3, 0, 1}, {Snap, true, 0, 3, 0}, {Snap, false, 0, 0, 0}, {Directory, false, 0, 0, 0},
        {Desktop, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        Make();
        window->ShowPage(c.mode);
        window->Pages()->snapPage->SetActive(c.snapShown);
        // Zeroed after the page switch, so that only requests caused by the pushed frames are
        // counted.
        stepper.labelRefreshes = 0;
        push(3);
        EXPECT_EQ(live()->FrameCount(), c.live);
        EXPECT_EQ(window->Pages()->snapPage->FrameCount(), c.snap);
        // Three frames before the GUI thread runs: one refresh pending, not three.
        waitFor([&] { return stepper.labelRefreshes.load() >= c.refreshes; }, 5000);
        // Where 0 refreshes are expected the wait above ends at once, so the event queue is
        // emptied here to let an unwanted refresh run before the exact comparison.
        QApplication::processEvents();
        EXPECT_EQ(stepper.labelRefreshes.load(), c.refreshes);
        // Once it has run, a frame of the same size asks nothing; one of a new size asks again,
        // and so does the next frame after the window has set the stepper.
        if (c.mode == Video) {
            push();
            QApplication::processEvents();
            EXPECT_EQ(stepper.labelRefreshes.load(), 1);
            PushFromThread([&] { window->Router().DispatchVideoFrame(GreenTestFrame().scaled(32, 24), QString()); });
            EXPECT_TRUE(waitFor([&] { return stepper.labelRefreshes.load() == 2; }, 5000));
            // The frames before and after this call are both 32 x 24, so the third refresh can
            // only be due to the stepper having been set, not to a change of size.
            wifiParts->HandlResolutionIndex(-1);
            PushFromThread([&] { window->Router().DispatchVideoFrame(GreenTestFrame().scaled(32, 24), QString()); });
            EXPECT_TRUE(waitFor([&] { return stepper.labelRefreshes.load() == 3; }, 5000));
        }
        Close();
    }
}

TEST_F(WifiMainWindow, ComparisonFramesBindTheFirstActivePaneByProgram)
{
    // Wi-Fi: the third of four panes is the only live one and binds; USB: panes match by
    // the camera's name, so a pane without the name gets nothing.
    for (bool wifi : {true, false}) {
        SCOPED_TRACE(wifi ? "Wi-Fi" : "USB");
        Make(wifi);
        window->ShowPage(ViewType::Comparison);
        live()->SetDeviceName(QStringLiteral("MAIN"));
        setPaneActive(2, true);
        push(3);
        // Frame counts cannot be negative, so a sum of 0 shows that none of the three other panes
        // got a frame.
        EXPECT_EQ(pane(0)->FrameCount() + pane(1)->FrameCount() + pane(3)->FrameCount(), 0);
        EXPECT_EQ(pane(2)->FrameCount(), wifi ? 3 : 0);
        // The USB program leaves the router's binding by position unused, so the flag also shows
        // which of the two rules handled the frames.
        EXPECT_EQ(window->Router().Binding().bound.load(), wifi);
        if (wifi) {
            EXPECT_EQ(window->Router().Binding().index.load(), 2);
            // Bound: later frames go there even when another pane turns active first in the list.
            setPaneActive(0, true);
            push();
            // Three frames from the first push and one from this make 4. Pane 0 lies ahead of pane
            // 2, so a new search from the front would have given it the frame instead.
            EXPECT_EQ(pane(2)->FrameCount(), 4);
            EXPECT_EQ(pane(0)->FrameCount(), 0);
        }
        Close();
    }
}

TEST_F(WifiMainWindow, APaneThatLetsTheCameraGoUnbindsItAndTheNextFrameBindsAgain)
{
    for (bool wifi : {true, false}) {
        SCOPED_TRACE(wifi ? "Wi-Fi" : "USB");
        Make(wifi);
        // In the Wi-Fi program panes get the address of the router's own binding, so a pane that
        // lets go changes the very state the router reads for the next frame.
        EXPECT_EQ(window->GetCompareHost()->CameraBinding() == &window->Router().Binding(), wifi);
        if (wifi) {
            window->ShowPage(ViewType::Comparison);
            setPaneActive(2, true);
            push();
            ASSERT_EQ(window->Router().Binding().index.load(), 2);
            present()->Panes()[2]->ReleaseCamera();
            EXPECT_FALSE(window->Router().Binding().bound.load());
            // Pane 0 comes before pane 2 in the list, so the new search picks it whether or not
            // pane 2 is still active.
            setPaneActive(0, true);
            push();
            EXPECT_EQ(window->Router().Binding().index.load(), 0);
            EXPECT_EQ(pane(0)->FrameCount(), 1);
        }
        Close();
    }
}

// The USB page empties a pane left on the camera the main view switched from; the Wi-Fi
// program has one camera and its page has no such stop.
TEST_F(WifiMainWindow, APaneOfTheOldCameraIsEmptiedOnlyInTheUsbProgram)
{
    for (bool wifi : {true, false}) {
        SCOPED_TRACE(wifi ? "Wi-Fi" : "USB");
        Make(wifi);
        // Kept for comparing addresses only and not followed after the signal, since the USB
        // program then has a different widget in this place.
        const QConstrastSigWidget *before = present()->Panes()[1];
        // The pane list is read right after this with no event processing between, so the USB
        // replacement has to happen within the emit itself.
        emit window->ConsigWndDevStoped(1);
        EXPECT_EQ(present()->Panes()[1] == before, wifi);
        Close();
    }
}

TEST_F(WifiMainWindow, BindingPastAShrunkListIsDroppedAndFoundAgain)
{
    Make();
    window->ShowPage(ViewType::Comparison);
    setPaneActive(3, true);
    push();
    ASSERT_EQ(window->Router().Binding().index.load(), 3);
    // The binding still says 3 while a list of two has only places 0 and 1, so the next frame
    // tests that the index is checked against the list before it is used.
    present()->SetPaneCount(2);
    present()->ChangePaneCount();
    ASSERT_EQ(present()->Panes().size(), 2);
    setPaneActive(1, true);
    push();
    EXPECT_EQ(pane(1)->FrameCount(), 1);
    EXPECT_EQ(window->Router().Binding().index.load(), 1);
    // No active pane left: the frame is dropped and nothing stays bound.
    setPaneActive(1, false);
    // Place 1 disappears as well, and this test never activates pane 0, so the search that follows
    // has nothing to find.
    present()->SetPaneCount(1);
    present()->ChangePaneCount();
    push();
    EXPECT_FALSE(window->Router().Binding().bound.load());
}

TEST_F(WifiMainWindow, FramesPushedWhilePanesAreReplaced)
{
    Make();
    window->ShowPage(ViewType::Comparison);
    // With all panes active, a dispatch has a pane to deliver to while the list is being changed,
    // instead of dropping out early.
    for (int i = 0; i < 4; ++i)
        setPaneActive(i, true);
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        const QImage image = GreenTestFrame();
        while (!stop.load())
            window->Router().DispatchVideoFrame(image, QString());
    });
    // Even rounds leave one pane and odd rounds four. The last round is 39, an odd one, which is
    // why four panes are expected after the loop.
    for (int round = 0; round < 40; ++round) {
        present()->SetPaneCount(round % 2 ? 4 : 1);
        present()->ChangePaneCount();
        // Place 0 exists with one pane as well as with four, so this index is valid in every
        // round.
        present()->ResetPane(0);
        // Set again after each change, so that panes made in this round can take frames too.
        for (int i = 0; i < present()->Panes().size(); ++i)
            setPaneActive(i, true);
    }
    // The thread is joined before the counters are read, so none of its frames can fall between
    // the two sums. It also has to come before the ASSERT below: a failed one leaves the test, and
    // destroying a joinable std::thread ends the program.
    stop = true;
    pusher.join();
    ASSERT_EQ(present()->Panes().size(), 4);
    const int before = pane(0)->FrameCount() + pane(1)->FrameCount() + pane(2)->FrameCount() + pane(3)->FrameCount();
    push();
    const int after = pane(0)->FrameCount() + pane(1)->FrameCount() + pane(2)->FrameCount() + pane(3)->FrameCount();
    // How many frames the thread pushed is not known, so only the difference counts: with four
    // active panes, one frame still goes to exactly one of them.
    EXPECT_EQ(after - before, 1);
}

TEST(ResolutionFollower, TheCameraSizeCountReachesTheStepperOnceAfterThePagesExist)
{
    OvInterface ov(std::make_unique<NoCameraLink>());
    std::atomic<bool> pagesReady{false}, exiting{false};
    std::atomic<ViewType> viewType{ViewType::Video};
    FrameValues values;
    FrameRouter router(FrameRouter::Shell{pagesReady, exiting, viewType, values});
    RecordingStepper stepper;
    ResolutionFollower follower(ov, router, [&] { return pagesReady.load(); }, [&] { return &stepper; });
    // The 5 arrives before the pages exist and is dropped without using up the single report. The
    // 3 is then passed on, the 7 is ignored because a count has already been delivered, and the
    // index still gets through.
    follower.CountReported(5);
    pagesReady = true;
    follower.CountReported(3);
    follower.CountReported(7);
    follower.IndexReported(2);
    EXPECT_EQ(stepper.calls, (QStringList{"count 3", "index 2"}));
}

// The window's strategy hears the link's reports, queued from the command thread.
TEST_F(WifiMainWindow, TheLinksSizeReportsReachTheStepper)
{
    Make();
    emit ov->GetResolutionCount(4);
    emit ov->GetResolutionIndex(1);
    // Signal and window share this thread, where Qt's automatic connection would have called the
    // slot directly; an empty list therefore proves that the connection is explicitly queued.
    EXPECT_TRUE(stepper.calls.isEmpty()) << "queued, not run at once";
    ASSERT_TRUE(waitFor([&] { return stepper.calls.size() >= 2; }, 5000));
    // Only the first two entries are compared, so a later report, such as one from the position
    // timer, does not upset the check.
    EXPECT_EQ(stepper.calls.mid(0, 2), (QStringList{"count 4", "index 1"}));
}

TEST_F(WifiMainWindow, ThePositionTimerFiresOnceASecondAfterStart)
{
    Make();
    ASSERT_NE(wifiParts->PositionTimer(), nullptr);
    EXPECT_EQ(wifiParts->PositionTimer()->interval(), 1000);
    // The list was never fetched: the position is still unknown.
    ASSERT_TRUE(waitFor([&] { return !stepper.calls.isEmpty(); }, 10000));
    // Inactive after its first timeout: the timer is not a repeating one.
    EXPECT_FALSE(wifiParts->PositionTimer()->isActive());
    EXPECT_EQ(stepper.calls, QStringList{"index -1"});
    QTimer later;
    later.setSingleShot(true);
    // 1500 ms is longer than the 1000 ms interval, so a timer that started again would add a
    // second entry in this time. The wait's result is not needed; it only keeps events running.
    later.start(1500);
    waitFor([&] { return !later.isActive(); }, 5000);
    EXPECT_EQ(stepper.calls, QStringList{"index -1"});
}

TEST_F(WifiMainWindow, TheCameraLinksSignalsReachTheirSlots)
{
    // Link failures are connected though the link never reports them: each ends the program
    // after its box.
    struct Case {
        // A Qt signal is a public member function, so calling it through this pointer emits it,
        // and one loop can serve both failures.
        void (OvInterface::*failure)();
        const char *text;
    };
    const Case cases[] = {{&OvInterface::OutPicFail, "STRING_OutPicErr"},
                          {&OvInterface::wifiNoConnect, "STRING_NoConnetWifi"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Quorvel &w = Make();
        EXPECT_EQ(w.findChild<QVideoPropertyChange *>(), nullptr);
        emit ov->GetResolutionCount(4);
        emit ov->GetResolutionIndex(2);
        ASSERT_TRUE(waitFor([&] { return stepper.calls.size() >= 2; }, 5000));
        EXPECT_EQ(stepper.calls.mid(0, 2), (QStringList{"count 4", "index 2"}));
        // Cleared so that the single box counted below can only come from the failure.
        ui.calls.clear();
        (ov.get()->*c.failure)();
        ASSERT_TRUE(waitFor([&] { return w.State().exiting.load(); }, 5000));
        const auto boxes = ui.callsOf(FakeUiServices::Kind::Message);
        ASSERT_EQ(boxes.size(), 1u);
        // The expected texts go through the same language lookup by key, so the check does not
        // depend on the wording.
        EXPECT_EQ(boxes[0].text, GetLangString(QString::fromLatin1(c.text)));
        EXPECT_EQ(boxes[0].title, GetLangString(QStringLiteral("STRING_TITLE")));
        EXPECT_EQ(boxes[0].detail, QStringList{GetLangString(QStringLiteral("STRING_MakeSure"))});
        Close();
        // The stepper is shared by the rounds: two entries left over from this one would end the
        // next round's wait before its own reports arrive.
        stepper.calls.clear();
        stepper.count = 0;
    }
}

TEST_F(WifiMainWindow, ExitSoftKeepsItsOrder)
{
    struct Case {
        int n;
        QStringList steps;
        bool exitTipHidden;
    };
    // Choice 1 runs the full exit, 2 only puts the tip away, and 3 leaves the tip up and runs no
    // step. In the full exit the recording and the preview are stopped before the exiting flag is
    // set, and quitting comes last.
    const Case cases[] = {
        {1, {"StopScreenRecord", "StopPreview", "exiting", "quit"}, false},
        {2, {}, true},
        {3, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        Quorvel &w = Make();
        QStringList steps;
        // The trace writes into a list local to this round, so the window is closed before the
        // list goes out of scope.
        w.SetExitStepTrace([&](const QString &step) { steps << step; });
        auto lib = std::make_shared<FakeScreenRecBackend::State>();
        w.Pages()->recorderFrame->SetBackend(std::make_unique<FakeScreenRecBackend>(lib));
        // The exit must meet a recording under way, here on the fake backend, for its first step
        // to have something to stop.
        ASSERT_TRUE(w.Pages()->recorderFrame->StartRecord(QStringLiteral("/tmp/r.mp4"), 0, 0, 99, 99));
        // Brings up the exit tip, whose hidden state is what separates choice 2 from choice 3
        // below.
        w.ExitSystem();
        w.ExitSoft(c.n);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(w.State().exiting.load(), c.n == 1);
        EXPECT_EQ(w.ExitTip()->isHidden(), c.exitTipHidden);
        Close();
    }
}

TEST_F(WifiMainWindow, PenOpacityAndViewAngleByProgram)
{
    for (bool wifi : {true, false}) {
        SCOPED_TRACE(wifi ? "Wi-Fi" : "USB");
        Quorvel &w = Make(wifi);
        // The laser stays opaque in both programs: it is asked for 128 and still reads 255. Pen1
        // takes the 128 only in the Wi-Fi program.
        w.Pens().SetToolPenAlpha(ToolTypes::Laser, 128);
        w.Pens().SetToolPenAlpha(ToolTypes::Pen1, 128);
        EXPECT_EQ(w.Pens().GetToolPen(ToolTypes::Laser)->color().alpha(), 255);
        EXPECT_EQ(w.Pens().GetToolPen(ToolTypes::Pen1)->color().alpha(), wifi ? 128 : 255);
        // The Wi-Fi program keeps whole degrees, so 12.5 is read back as 12, while the USB program
        // keeps the half.
        w.GetVideoHost()->LiveAngle().Set(12.5f);
        EXPECT_FLOAT_EQ(w.Values().viewAngle.Degrees(), wifi ? 12.0f : 12.5f);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Pravix"));
        EXPECT_EQ(w.minimumSize(), QSize(510, 610));
        Close();
    }
}

TEST_F(WifiMainWindow, TheSwitcherShowsGreenWhereNoPageLies)
{
    for (bool wifi : {true, false}) {
        SCOPED_TRACE(wifi ? "Wi-Fi" : "USB");
        Quorvel &w = Make(wifi);
        w.resize(1024, 768);
        // With this page visible, its own painting could cover the sampled point (5, 5) and hide
        // what the switcher paints.
        w.Pages()->videoPage->hide();
        QPixmap picture(w.Pages()->size());
        w.Pages()->render(&picture);
        // The USB switcher paints nothing: the window's own background shows there.
        EXPECT_EQ(picture.toImage().pixelColor(5, 5) == QColor(0, 255, 0), wifi);
        Close();
    }
}

TEST_F(WifiMainWindow, TheDesktopAnnotationWindowIsTheProgramsOwn)
{
    for (bool wifi : {true, false}) {
        SCOPED_TRACE(wifi ? "Wi-Fi" : "USB");
        Quorvel &w = Make(wifi);
        ASSERT_NE(w.ScreenMark(), nullptr);
        // The window is reached through a common base type; the cast gives null for any other
        // class, and that tells the two programs apart.
        const auto *own = qobject_cast<WifiFullSrnMark *>(w.ScreenMark());
        EXPECT_EQ(own != nullptr, wifi);
        if (own)
            EXPECT_EQ(own->AnnotationSize(), 5);
        Close();
    }
}

TEST_F(WifiMainWindow, EveryPageSlotPutsTheViewerAwayTheDeviceEntryOnlyInTheUsbProgram)
{
    using Slot = void (QMainWidget::*)();
    const struct {
        const char *name;
        Slot slot;
    } switches[] = {{"present", &QMainWidget::switchToPresent},
                    {"video", &QMainWidget::switchToVideo},
                    {"snapshot", &QMainWidget::switchToSnap},
                    {"directory", &QMainWidget::switchToDirectory}};
    for (bool wifi : {true, false}) {
        Quorvel &w = Make(wifi);
        for (const auto &s : switches) {
            SCOPED_TRACE(std::string(wifi ? "Wi-Fi " : "USB ") + s.name);
            // Shown again for every slot: the snapshot switch hides the main window, and the
            // directory case that follows needs its viewer visible.
            w.show();
            QFullSrcnImageView *viewer = w.Pages()->directoryPage->viewer();
            viewer->show();
            ASSERT_TRUE(viewer->isVisible());
            (w.Pages()->*s.slot)();
            EXPECT_TRUE(viewer->isHidden());
        }
        QAction *device = w.Wheel()->GetAction(QNavigationWidget::ChageDev);
        // Enabled by hand first, so that a disabled entry afterwards can only be the work of the
        // switch to the comparison page.
        device->setEnabled(true);
        w.Pages()->switchToPresent();
        EXPECT_EQ(device->isEnabled(), wifi);
        Close();
    }
}

// The viewer over the program: the annotation palette stays above it, so neither hand may lie
// under the palette's frame, in either program, on the usual screen and on a large one where
// every place is scaled; both stay on the screen.
TEST_F(WifiMainWindow, TheViewersHandsLieClearOfThePalette)
{
    for (const bool wifi : {true, false})
        for (const QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
            SCOPED_TRACE(testing::Message() << (wifi ? "Wi-Fi " : "USB ") << screen.width() << "x" << screen.height());
            // The screen size is forced before the window is made, so that everything is placed
            // and scaled for this screen from the start.
            ForceScreenMetrics(QRect(QPoint(0, 0), screen), QRect(QPoint(0, 0), screen));
            Quorvel &w = Make(wifi);
            w.show();
            QFullSrcnImageView *viewer = w.Pages()->directoryPage->viewer();
            viewer->show();
            ASSERT_TRUE(viewer->isVisible());
            const QRect palette = w.MarkToolBar()->OpenFrame();
            // An empty frame would overlap nothing, and the checks on the hands would then pass
            // without a palette to avoid.
            ASSERT_FALSE(palette.isEmpty());
            const QRect onScreen(QPoint(0, 0), screen);
            EXPECT_TRUE(onScreen.contains(palette));
            for (const QWidget *hand : {static_cast<QWidget *>(viewer->leftHand()), static_cast<QWidget *>(viewer->rightHand())}) {
                // A widget's own position is relative to its parent, so the corner is mapped to
                // the screen, where the palette's frame is given.
                const QRect at(hand->mapToGlobal(QPoint(0, 0)), hand->size());
                EXPECT_FALSE(at.intersects(palette)) << hand->metaObject()->className() << " at " << at.x() << ","
                                                     << at.y() << " " << at.width() << " x " << at.height();
                // Without this, a hand pushed off the screen would also count as clear of the
                // palette.
                EXPECT_TRUE(onScreen.contains(at)) << hand->metaObject()->className();
            }
            // Laid out for the page again (as the directory page does), it stays clear.
            viewer->setViewRect(QRect(QPoint(0, 0), screen));
            // Measured afresh, because the layout call may have moved the hand since the loop.
            const QRect right(viewer->rightHand()->mapToGlobal(QPoint(0, 0)), viewer->rightHand()->size());
            EXPECT_FALSE(right.intersects(palette)) << "after the layout";
            Close();
        }
}

TEST_F(WifiMainWindow, CtrlFFromAnyWindowOfTheProgramLeavesOnlyTheDesktopPage)
{
    // The window that has the keyboard gets the keys, as a window manager gives them.
    const auto ctrlF = [](QWidget *holder) {
        holder->show();
        holder->activateWindow();
        // Qt matches shortcuts against the active window, so the key is sent only once this window
        // has become active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(holder));
        QTest::keyClick(holder, Qt::Key_F, Qt::ControlModifier);
    };
    for (bool wifi : {true, false}) {
        Quorvel &w = Make(wifi);
        w.show();
        // Elsewhere Ctrl+F is nobody's.
        w.Wheel()->OnBtClick(CommandIds::NavFile);
        ctrlF(w.Wheel());
        EXPECT_EQ(w.State().m_CurViewType.load(), ViewType::Directory);
        for (QWidget *holder : {static_cast<QWidget *>(w.Wheel()), static_cast<QWidget *>(w.MarkToolBar())}) {
            SCOPED_TRACE(std::string(wifi ? "Wi-Fi " : "USB ") + holder->metaObject()->className());
            // Each window starts from the desktop page again, since Ctrl+F from the one before has
            // taken the Wi-Fi program to the video page.
            w.Wheel()->OnBtClick(CommandIds::NavDesktop);
            ASSERT_EQ(w.State().m_CurViewType.load(), ViewType::Desktop);
            ctrlF(holder);
            // The USB program's input layer takes the keyboard and Ctrl+F itself.
            EXPECT_EQ(w.State().m_CurViewType.load(), wifi ? ViewType::Video : ViewType::Desktop);
            EXPECT_EQ(w.Pages()->videoPage->isVisible(), wifi);
            // The wheel's current entry must follow the key as it follows a click, or it would
            // mark a page that is no longer shown.
            EXPECT_EQ(w.Wheel()->GetCurPage(), wifi ? CommandIds::NavVideo : CommandIds::NavDesktop);
        }
        Close();
    }
}

TEST_F(WifiMainWindow, TheDirectoryPageLeavesTheMainWindowToItsCaller)
{
    Quorvel &w = Make();
    w.show();
    // The page stack's snapshot switch hides the main window, which sets up the next check: its
    // directory switch must not bring the window back.
    w.Pages()->switchToSnap();
    EXPECT_FALSE(w.isVisible());
    w.Pages()->switchToDirectory();
    EXPECT_FALSE(w.isVisible());
    // The main window's own slot shows itself first.
    w.switchToDirectory();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.State().m_CurViewType.load(), ViewType::Directory);
    // The snapshot page already shown: a second switch changes nothing.
    w.switchToSnap();
    EXPECT_EQ(w.State().m_CurViewType.load(), ViewType::Snap);
    // Asked while Snap is the current page: the strategy turns down that page and still lets Video
    // through.
    EXPECT_FALSE(w.Strategy().SwitchesTo(ViewType::Snap));
    EXPECT_TRUE(w.Strategy().SwitchesTo(ViewType::Video));
}

TEST_F(WifiMainWindow, ACancelledRecordingFrameGivesTheSettingsEntryBack)
{
    Quorvel &w = Make();
    QAction *settings = w.Wheel()->GetAction(QNavigationWidget::Setting);
    w.Wheel()->onScreenRec();
    EXPECT_TRUE(w.Pages()->recorderFrame->isVisible());
    EXPECT_FALSE(settings->isEnabled());
    // This test starts no recording, so no end of a recording can enable the entry again;
    // cancelling has to do it.
    w.Pages()->recorderFrame->CanceScreen();
    EXPECT_FALSE(w.Pages()->recorderFrame->isVisible());
    EXPECT_TRUE(settings->isEnabled());
}

TEST_F(WifiMainWindow, AnEndedRecordingGivesTheStepperBackOnlyWithMoreThanOneSize)
{
    for (int sizes : {3, 1}) {
        SCOPED_TRACE(sizes);
        Quorvel &w = Make();
        stepper.count = sizes;
        // Making the window may already have called the stepper, and the comparison below allows a
        // single entry.
        stepper.calls.clear();
        // The recording state is set directly, so the end of a recording can be run without a
        // recorder.
        w.Wheel()->m_recording = 1;
        w.Wheel()->RecordEnded();
        // The comparison is printed as a number: 3 sizes give "enable 1" and a single size gives
        // "enable 0", as there is nothing to step to.
        EXPECT_EQ(stepper.calls, QStringList{QStringLiteral("enable %1").arg(sizes > 1)});
        Close();
    }
}

} // namespace
