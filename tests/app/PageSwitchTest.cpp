// Page switches, window geometry and the rotation angle.
#include "CommandIds.h"
#include "Compositor.h"
#include "EventWait.h"
#include "FakeScreenRecBackend.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "OvInterface.h"
#include "MainWindowFixture.h"
#include "QDirectoryWidget.h"
#include "QFullScrnLabelLayerTop.h"
#include "QFullSrnMark.h"
#include "QNavigationWidget.h"
#include "QScreenRecRect.h"
#include "QSnapWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "QVirBtton.h"
#include "QWinMarkToolBar.h"
#include "qimagePrintWidget.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace {

using PageSwitch = MainWindowFixture;

// Expected isVisible() of the main window, the four pages and the wheel. The case table fills it
// by position, so a changed field order would silently change what each row means.
struct Visible {
    bool main, video, present, directory, snap, nav;
};

// Runs the five page switches first without and then with a recording, each on a window of its
// own, so no round inherits page or menu state from the one before.
TEST_F(PageSwitch, EachSlotShowsItsPageSetsTheViewTypeAndTheDeviceEntry)
{
    struct Case {
        const char *name;
        void (Quorvel::*slot)();
        ViewType viewType;
        Visible visible;
        bool snapActive;
        // The device entry enabled (1), disabled (0) or left alone (-1), without and with a recording.
        int changeDev, changeDevRecording;
    };
    // The last two numbers of a row are the device entry's expected state without and with a
    // recording. The present page disables it both times; the others enable it, but leave it alone
    // while a recording runs.
    const Case cases[] = {
        {"video", &Quorvel::switchToVideo, ViewType::Video, {true, true, false, false, false, true}, false, 1, -1},
        {"present", &Quorvel::switchToPresent, ViewType::Comparison, {true, false, true, false, false, true}, false, 0, 0},
        {"snap", &Quorvel::switchToSnap, ViewType::Snap, {false, false, false, false, true, true}, true, 1, -1},
        {"directory", &Quorvel::switchToDirectory, ViewType::Directory, {true, false, false, true, false, true}, false, 1, -1},
        {"desktop", &Quorvel::switchToDesktop, ViewType::Desktop, {false, false, false, false, false, true}, false, 1, -1},
    };
    for (bool recording : {false, true}) {
        for (const Case &c : cases) {
            Quorvel &w = Make();
            w.show();
            w.switchToPresent();  // start away from every page under test
            // Sets the flag alone and starts no recorder, so the round tests how the page switch
            // reads the flag.
            w.Wheel()->m_recording = recording ? 1 : 0;
            const int expected = recording ? c.changeDevRecording : c.changeDev;
            // Start from the opposite state so a change shows; a page that leaves the entry
            // alone must not enable it.
            QAction *changeDev = w.Wheel()->GetAction(QNavigationWidget::ChageDev);
            // With expected 1 the entry starts disabled and must end enabled; with 0 it starts
            // enabled and must end disabled; with -1 it starts disabled and must stay so. That is
            // why the check below can compare with 1 for all three values.
            changeDev->setEnabled(expected == 0);
            (w.*c.slot)();
            QMainWidget *m = w.Pages();
            SCOPED_TRACE(std::string(c.name) + (recording ? " recording" : ""));
            EXPECT_EQ(w.State().m_CurViewType.load(), c.viewType);
            EXPECT_EQ(w.isVisible(), c.visible.main);
            EXPECT_EQ(m->videoPage->isVisible(), c.visible.video);
            EXPECT_EQ(m->presentPage->isVisible(), c.visible.present);
            EXPECT_EQ(m->directoryPage->isVisible(), c.visible.directory);
            EXPECT_EQ(m->snapPage->isVisible(), c.visible.snap);
            EXPECT_EQ(m->snapPage->IsActive(), c.snapActive);
            EXPECT_EQ(w.Wheel()->isVisible(), c.visible.nav);
            EXPECT_FALSE(m->recorderFrame->isVisible());
            EXPECT_EQ(changeDev->isEnabled(), expected == 1);
            // Make() builds the new window before its assignment destroys the old one. Without
            // this reset two windows would be alive at once, sharing `ov` and `slot`.
            window.reset();
        }
    }
}

TEST_F(PageSwitch, ScreenRecordingKeepsTheDeviceEntryDisabledAndRecShowsTheFrame)
{
    Quorvel &w = Make();
    w.show();
    auto lib = std::make_shared<FakeScreenRecBackend::State>();
    // The fake goes in before StartRecord(), so the frame counts as recording without a real
    // recorder behind it.
    w.Pages()->recorderFrame->SetBackend(std::make_unique<FakeScreenRecBackend>(lib));
    ASSERT_TRUE(w.Pages()->recorderFrame->StartRecord(QStringLiteral("/tmp/r.mp4"), 0, 0, 99, 99));
    QAction *changeDev = w.Wheel()->GetAction(QNavigationWidget::ChageDev);
    // With no recording, the directory page would enable this entry, as the table of the test
    // above expects. Staying disabled therefore shows that the switch also heeds a screen
    // recording.
    changeDev->setEnabled(false);
    w.switchToDirectory();
    EXPECT_FALSE(changeDev->isEnabled());
    w.switchToRec();
    EXPECT_TRUE(w.Pages()->recorderFrame->isVisible());
}

// Takes one frame through show, cancel, start, a refused stop and a stop. The same onScreenRec()
// call shows the frame when idle and asks for a stop while it records, so the order of the steps
// decides what each call does.
TEST_F(PageSwitch, TheMenuFollowsTheFrameThroughCancelStartAndStop)
{
    // The menu's recording entry asks the device interface first.
    ov = std::make_unique<OvInterface>();
    Quorvel &w = Make();
    w.show();
    auto lib = std::make_shared<FakeScreenRecBackend::State>();
    QScreenRecRect *frame = w.Pages()->recorderFrame;
    frame->SetBackend(std::make_unique<FakeScreenRecBackend>(lib));
    QAction *record = w.Wheel()->GetAction(QNavigationWidget::RecordScreen);
    QAction *settings = w.Wheel()->GetAction(QNavigationWidget::Setting);
    QAction *changeDev = w.Wheel()->GetAction(QNavigationWidget::ChageDev);
    // Both texts come from the loaded language, so the comparisons hold whichever language that
    // is.
    const QString begin = GetLangString(QStringLiteral("STRING_RecordScreen"));
    const QString end = GetLangString(QStringLiteral("STRING_EndRecordScreen"));

    // Showing the frame takes the settings and camera entries away; cancelling gives them back.
    w.Wheel()->onScreenRec();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(settings->isEnabled());
    frame->CanceScreen();
    EXPECT_TRUE(settings->isEnabled());
    EXPECT_TRUE(changeDev->isEnabled());

    // A recording started from the frame renames the entry, which then stops it.
    w.Wheel()->onScreenRec();
    // The path must be queued before StartScreenRecord(), since IsRecording() is checked as soon
    // as that call returns.
    FakeUiServices ui;
    ui.pathAnswers.push_back(QStringLiteral("/tmp/menu.mp4"));
    frame->StartScreenRecord();
    ASSERT_TRUE(frame->IsRecording());
    EXPECT_EQ(record->text(), end);
    // The test and the backend share this state, so a value set here decides the next stop: -1
    // makes it fail and 0 lets it succeed. After the failure the entry must keep its end text, or
    // the user could not try to stop again.
    lib->stopResult = -1;
    w.Wheel()->onScreenRec();
    EXPECT_TRUE(frame->IsRecording()) << "a failed stop keeps recording";
    EXPECT_EQ(record->text(), end);
    EXPECT_FALSE(settings->isEnabled());
    lib->stopResult = 0;
    w.Wheel()->onScreenRec();
    EXPECT_FALSE(frame->IsRecording());
    EXPECT_EQ(record->text(), begin);
    EXPECT_TRUE(settings->isEnabled());
    // `ui` is local and dies at the end of this body, before TearDown() runs. Destroying the
    // window here lets it go while the UI services it was using still exist.
    window.reset();
}

// Goes through pairs of page and palette button on one window and checks the two annotation layers
// separately: the draw layer depends on the page, the input layer on the page and the button.
TEST_F(PageSwitch, ScreenLayersFollowTheViewTypeAndTheSelectTool)
{
    Quorvel &w = Make();
    w.show();
    QWinMarkToolBar *bar = w.MarkToolBar();
    // One window serves the whole table, so these pointers stay valid through the loop.
    QWidget *draw = &w.ScreenMark()->DrawLayer();
    QWidget *input = &w.ScreenMark()->InputLayer();
    struct Case {
        void (Quorvel::*slot)();
        int button;
        bool draw, input;
    };
    // The rows run in order, each starting from the page the row before left open. With button 122
    // the desktop shows both layers and with 121 the draw layer alone, while the video page shows
    // neither even with 122.
    const Case cases[] = {
        {&Quorvel::switchToVideo, 122, false, false},   {&Quorvel::switchToPresent, 122, false, false},
        {&Quorvel::switchToDesktop, 122, true, true},   {&Quorvel::switchToDesktop, 121, true, false},
        // Every page without marks of its own shows the screen's, the input layer with a tool.
        {&Quorvel::switchToDirectory, 126, true, true}, {&Quorvel::switchToSnap, 121, true, false},
        {&Quorvel::switchToSnap, 123, true, true},      {&Quorvel::switchToDirectory, 121, true, false},
        {&Quorvel::switchToPresent, 126, false, false}, {&Quorvel::switchToDirectory, 122, true, true},
        {&Quorvel::switchToVideo, 124, false, false},   {&Quorvel::switchToDesktop, 126, true, true},
    };
    for (const Case &c : cases) {
        // The button is set before the switch, so the page comes up with the tool already chosen.
        bar->SetCurBtnID(c.button);
        (w.*c.slot)();
        // The layers come over a page once its windows are on the screen.
        waitFor([&] { return draw->isVisible() == c.draw && input->isVisible() == c.input; }, 5000);
        // The result of the wait is not used. If it times out, these two checks tell which layer
        // differs, with the button and the view.
        EXPECT_EQ(draw->isVisible(), c.draw) << "button " << c.button << " view " << int(w.State().m_CurViewType.load());
        EXPECT_EQ(input->isVisible(), c.input) << "button " << c.button << " view " << int(w.State().m_CurViewType.load());
    }
    // ResetMarkTool goes back to the select tool, drawn down, and hides the input layer.
    bar->OnBtClick(CommandIds::MarkPen3);
    // Pins the pen at state 2 (down) first, so that the 0 expected after the reset is a real
    // change.
    ASSERT_EQ(bar->FindBtton(CommandIds::MarkPen3)->GetState(), 2);
    w.ResetMarkTool();
    EXPECT_EQ(bar->GetCurBtnID(), CommandIds::MarkSelect);
    EXPECT_EQ(bar->GetCurToolID(), CommandIds::MarkSelect);
    EXPECT_EQ(bar->FindBtton(CommandIds::MarkSelect)->GetState(), 2);
    EXPECT_EQ(bar->FindBtton(CommandIds::MarkPen3)->GetState(), 0);
    EXPECT_FALSE(input->isVisible());
}

// Ctrl+F leaves the desktop page's drawing however the page was reached: also after another
// page had put the screen annotation window away, when the page shows the layers alone.
TEST_F(PageSwitch, CtrlFTakesTheScreenLayersAwayAfterAnyPageSwitch)
{
    Quorvel &w = Make();
    w.show();
    QWinMarkToolBar *bar = w.MarkToolBar();
    QFullSrnMark *screen = w.ScreenMark();
    // The first round reaches the desktop from the freshly shown window, the second by way of the
    // video page, on the same window after Ctrl+F has already closed the layers once.
    for (bool videoFirst : {false, true}) {
        SCOPED_TRACE(videoFirst);
        if (videoFirst)
            w.switchToVideo();
        // Set again in each round, so the second does not depend on the tool that Ctrl+F left
        // behind. The input layer needs a button such as 122 to show.
        bar->SetCurBtnID(122);
        w.switchToDesktop();
        waitFor([&] { return screen->DrawLayer().isVisible() && screen->InputLayer().isVisible(); }, 5000);
        // Without these two, the checks after the key press would also pass if the layers had
        // never come up.
        ASSERT_TRUE(screen->DrawLayer().isVisible());
        ASSERT_TRUE(screen->InputLayer().isVisible());
        // The key goes to the input layer itself, which has to act on it while the main window is
        // hidden.
        QTest::keyClick(&screen->InputLayer(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_FALSE(screen->DrawLayer().isVisible());
        EXPECT_FALSE(screen->InputLayer().isVisible());
        // The desktop page hides the main window, so seeing it again shows that the page was left
        // and not just its layers closed.
        EXPECT_TRUE(w.isVisible());
    }
}

// The recording frame's row of size buttons and cancel never lies under the wheel or the
// palette, whichever size is chosen; each size button tells its own size.
TEST_F(PageSwitch, TheRecordingFramesButtonsStayClearOfTheBarsAndTellTheirSizes)
{
    // The language file is read from the source tree. Without this variable the test fails instead
    // of being skipped.
    const QString source = qEnvironmentVariable("LUMARO_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    SetLangPackagePathForTest(source + QStringLiteral("/res/lang/lang.xml"));
    for (const char *language : {"0", "1"}) {
        SCOPED_TRACE(language);
        // Loaded before Make(), so the window and its buttons are built under this language.
        ASSERT_TRUE(LoadLanguage(QString::fromLatin1(language)));
        Quorvel &w = Make();
        w.show();
        QScreenRecRect *frame = w.Pages()->recorderFrame;
        w.switchToRec();
        ASSERT_TRUE(frame->isVisible());
        ASSERT_TRUE(w.Wheel()->isVisible());
        ASSERT_TRUE(w.MarkToolBar()->isVisible());
        // Measured once, after the switch, and used for every size below. The palette's left edge
        // moves in by 100 pixels: a palette starting at x 700 blocks from x 800 on, with its right
        // edge unchanged.
        const QRegion bars = QRegion(w.Wheel()->geometry())
                             | QRegion(w.MarkToolBar()->geometry().adjusted(100, 0, 0, 0)); // its frame
        using B = QScreenRecRect;
        // The null entry chooses nothing and so tests the frame just as switchToRec() opened it.
        const std::pair<const char *, void (B::*)()> sizes[] = {{"as opened", nullptr},
                                                                {"full screen", &B::SetFullScreen},
                                                                {"1024", &B::SetOneArelScreen},
                                                                {"800", &B::SetTwoArelScreen},
                                                                {"640", &B::SetThreeArelScreen}};
        for (const auto &[name, choose] : sizes) {
            SCOPED_TRACE(name);
            if (choose)
                (frame->*choose)();
            for (B::Button b : {B::FullScreen, B::Preset1024, B::Preset800, B::Preset640, B::Cancel}) {
                const QWidget *button = frame->GetButton(b);
                // A button's position is relative to the frame, while the bars are top-level
                // windows. Adding the frame's corner brings both into one system: a frame at (100,
                // 50) with a button at (20, 10) gives (120, 60).
                const QRect g(frame->geometry().topLeft() + button->pos(), button->size());
                EXPECT_FALSE(bars.intersects(g)) << "button " << b << " at " << g.x() << "," << g.y();
                // Staying clear of the bars is not enough: a button pushed outside the frame would
                // be cut off by it.
                EXPECT_TRUE(frame->geometry().contains(g)) << "button " << b;
            }
            // The computed layout and the real widget must agree on the cancel button after each
            // change of size.
            EXPECT_TRUE(frame->CurrentLayout().close == frame->GetButton(B::Cancel)->geometry());
        }
        // A set drops duplicates, so two buttons with the same tip would leave 3 entries. One
        // missing tip would still count as an entry of its own, hence the separate check for the
        // empty string.
        QSet<QString> tips;
        for (B::Button b : {B::FullScreen, B::Preset1024, B::Preset800, B::Preset640})
            tips << frame->GetButton(b)->toolTip();
        EXPECT_EQ(tips.size(), 4) << "each size button has its own tip";
        EXPECT_FALSE(tips.contains(QString()));
        window.reset();
    }
    // The language outlives this test, so the last one is loaded explicitly. The path is cleared
    // afterwards, so that this load still reads the file used above.
    LoadLanguage(QStringLiteral("1"));
    SetLangPackagePathForTest(QString());
}

// Without a compositor the input layer shows a picture of the desktop: taken once the main
// window is gone, not of the page being left.
// Without a compositor the input layer shows a picture of the screen: taken once the page it
// lies over is up, never of the page before (from the video page and from another page that
// kept the layers up).
TEST_F(PageSwitch, TheDesktopPictureIsTakenOfThePageUnderTheLayers)
{
    // One switch from a page to another, with what must be true at the moment the picture is
    // taken: whether the main window is shown, and a test that the new page has replaced the old.
    struct Case {
        const char *name;
        void (Quorvel::*from)();
        void (Quorvel::*slot)();
        bool mainShown;
        std::function<bool(Quorvel &)> pageShown;
    };
    // The desktop has no page widget to look for, so it counts as reached once the video page is
    // gone.
    const auto desktop = [](Quorvel &w) { return !w.Pages()->videoPage->isVisible(); };
    const auto directory = [](Quorvel &w) { return w.Pages()->directoryPage->isVisible(); };
    const auto snap = [](Quorvel &w) { return w.Pages()->snapPage->isVisible(); };
    const Case cases[] = {
        {"desktop", &Quorvel::switchToVideo, &Quorvel::switchToDesktop, false, desktop},
        {"directory", &Quorvel::switchToVideo, &Quorvel::switchToDirectory, true, directory},
        {"snapshot page", &Quorvel::switchToVideo, &Quorvel::switchToSnap, false, snap},
        {"directory after the desktop", &Quorvel::switchToDesktop, &Quorvel::switchToDirectory, true, directory},
        {"desktop after the directory", &Quorvel::switchToDirectory, &Quorvel::switchToDesktop, false, desktop},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The override covers only the construction of the window. That is enough, because the
        // input layer keeps the choice made then, as the check of IsDesktopUnder() below confirms.
        Compositor::SetOverride(false);
        Quorvel &w = Make();
        Compositor::SetOverride(std::nullopt);
        w.show();
        // A pen is chosen so that the input layer, and with it the picture, is wanted on the pages
        // that show marks.
        w.MarkToolBar()->SetCurBtnID(CommandIds::MarkPen1);
        (w.*c.from)();
        QFullScrnLabelLayerTop &input = w.ScreenMark()->InputLayer();
        ASSERT_TRUE(input.IsDesktopUnder());
        // Up over the page before, where that page shows the layers.
        if (c.from != &Quorvel::switchToVideo)
            ASSERT_TRUE(waitFor([&] { return input.isVisible(); }, 5000));
        // Empty means that no picture has been taken yet, which a plain bool could not tell from a
        // main window that was hidden at that moment.
        std::optional<bool> mainShownAtGrab, pageShownAtGrab;
        // Installed after the first page has settled, so a picture taken for that page is not
        // mistaken for the one under test. The grabber records what is visible when it is called;
        // its empty pixmap will do, since the image itself is not checked.
        input.SetDesktopGrabber([&] {
            mainShownAtGrab = w.isVisible();
            pageShownAtGrab = c.pageShown(w);
            return QPixmap();
        });
        (w.*c.slot)();
        waitFor([&] { return mainShownAtGrab.has_value(); }, 5000);
        // Must stop the test here, as the lines below read the optionals.
        ASSERT_TRUE(mainShownAtGrab.has_value()) << "no picture taken";
        EXPECT_EQ(*mainShownAtGrab, c.mainShown);
        EXPECT_TRUE(*pageShownAtGrab);
        EXPECT_TRUE(input.isVisible());
    }
}

// Checks that the pages fill their container, then which window geometries are remembered as the
// normal one. The wheel's position serves as a second witness: it moves with an accepted geometry
// and stays put for a filtered one.
TEST_F(PageSwitch, PagesCoverTheSwitcherAndGeometryFilterKeepsNormalGeometry)
{
    Quorvel &w = Make();
    // The sizes set below, such as 600 x 650, stay above this minimum. Qt would enlarge a smaller
    // one, and the comparisons would fail.
    EXPECT_EQ(w.minimumSize(), QSize(510, 610));
    // Without a frame the window can sit at the origin, as under X without a window manager.
    w.setWindowFlag(Qt::FramelessWindowHint);
    w.show();
    // Resizes the container directly; pages that are not showing must follow as well, so that they
    // have the right size when switched to.
    w.Pages()->resize(1024, 700);
    EXPECT_EQ(w.Pages()->videoPage->geometry(), QRect(0, 0, 1024, 700));
    EXPECT_EQ(w.Pages()->presentPage->geometry(), QRect(0, 0, 1024, 700));
    EXPECT_EQ(w.Pages()->directoryPage->geometry(), QRect(0, 0, 1024, 700));

    w.setGeometry(40, 30, 600, 650);
    QApplication::processEvents();
    const QRect normal = w.NormalGeometry();
    EXPECT_EQ(normal, QRect(40, 30, 600, 650));
    const QPoint wheel = w.Wheel()->pos();
    // Two geometries that must be filtered: the normal size at the origin, then the whole forced
    // screen. Events are processed after each, so each reaches the window on its own, and the
    // remembered one stays (40, 30, 600, 650).
    w.setGeometry(0, 0, 600, 650);
    QApplication::processEvents();
    w.setGeometry(0, 0, 1024, 768);
    QApplication::processEvents();
    EXPECT_EQ(w.NormalGeometry(), normal);
    EXPECT_EQ(w.Wheel()->pos(), wheel) << "a filtered geometry leaves the wheel in place";
    w.setGeometry(50, 60, 700, 650);
    QApplication::processEvents();
    EXPECT_EQ(w.NormalGeometry(), QRect(50, 60, 700, 650));
    EXPECT_NE(w.Wheel()->pos(), wheel) << "the wheel follows an accepted geometry";
}

// Clicks the wheel's sectors in turn and checks both effects of a click: the new view type and a
// single signal that puts the palette back to the select tool.
TEST_F(PageSwitch, WheelSectorsSwitchThePageAndSendTheSelectTool)
{
    Quorvel &w = Make();
    w.show();
    QSignalSpy marks(w.MarkToolBar(), &QWinMarkToolBar::PostMarkVBtCmd);
    using enum ViewType;
    // Comparison comes before Video, so that the click on 400 has to change the view.
    const std::pair<int, ViewType> sectors[] = {{401, Comparison}, {400, Video}, {402, Snap}, {404, Desktop}, {405, Directory}};
    for (auto [sector, view] : sectors) {
        // Cleared for each sector, so the count of 1 belongs to this click alone.
        marks.clear();
        w.Wheel()->OnBtClick(sector);
        EXPECT_EQ(w.State().m_CurViewType.load(), view) << sector;
        ASSERT_EQ(marks.size(), 1) << sector;
        EXPECT_EQ(marks.at(0).at(0).toInt(), CommandIds::MarkSelect) << sector;
    }
}

// Follows the palette's two links to the rest of the window: folding it moves the wheel, and its
// pen choices end up in the window's pen store. Last comes the order of the signals when a page
// switch interrupts a rectangle selection.
TEST_F(PageSwitch, PaletteCollapseSlidesTheWheelAndPenChoicesReachThePenStore)
{
    Quorvel &w = Make();
    w.setWindowFlag(Qt::FramelessWindowHint);
    w.show();
    w.setGeometry(50, 60, 700, 650);
    QApplication::processEvents();
    QWinMarkToolBar *bar = w.MarkToolBar();
    ASSERT_EQ(bar, w.Wheel()->GetMarkToolBar());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    bar->repaint(); // places the handle
    const QRect handle = bar->GetHandleRect();
    // Two pixels inside the handle's left edge, in the palette's own coordinates. The same point
    // works for folding and unfolding, although the palette itself has moved on the screen between
    // the clicks.
    const QPoint onHandle(handle.left() + 2, handle.center().y());
    const QPoint wheel = w.Wheel()->pos();
    QTest::mouseClick(bar, Qt::LeftButton, {}, onHandle);
    ASSERT_TRUE(bar->IsCollapsed());
    EXPECT_GT(w.Wheel()->x(), wheel.x()) << "the wheel slides towards the screen edge";
    // The folded palette ends one pixel inside the window. At x 50 and 700 wide the window's
    // right() is 749, so the palette's must be 748.
    EXPECT_EQ(bar->geometry().right(), w.geometry().right() - 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, onHandle);
    EXPECT_FALSE(bar->IsCollapsed());
    EXPECT_EQ(w.Wheel()->pos(), wheel);

    bar->OnBtClick(CommandIds::MarkPen2);
    // Tool types count from 1 and the stored pens from 0, so tool type 2 is the entry at index 1
    // below.
    EXPECT_EQ(w.Pens().GetCurToolType(), 2);
    bar->setCurPenWidth(10);
    bar->setCurPenColor(6);
    EXPECT_EQ(w.Pens().ToolPens()[1].pen.width(), 10);
    // The store keeps the palette index beside the pen's colour, so both are checked: a choice
    // that updated just one of them would leave the two out of step.
    EXPECT_EQ(w.Pens().ToolPens()[1].paletteIndex, 6);
    EXPECT_EQ(w.Pens().ToolPens()[1].pen.color().rgb(), w.Pens().Palette()[6].rgb());

    // The shape tool turns the live view to annotation; a page switch out of rectangle
    // selection sends 50 before the select tool.
    QVideoShowWidget *live = w.Pages()->videoPage->GetVideoShow();
    bar->OnBtClick(CommandIds::MarkShape);
    EXPECT_EQ(live->GetMode(), ViewMode::Draw);
    // The mode is set directly, and the spy is made after it, so the two signals counted below
    // come from the wheel click alone.
    live->SetMode(ViewMode::Select);
    QSignalSpy marks(bar, &QWinMarkToolBar::PostMarkVBtCmd);
    w.Wheel()->OnBtClick(CommandIds::NavVideo);
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks.at(0).at(0).toInt(), 50);
    EXPECT_EQ(marks.at(1).at(0).toInt(), CommandIds::MarkSelect);
    EXPECT_EQ(bar->GetCurToolID(), CommandIds::MarkSelect);
}

// The wheel is a window of its own and does not vanish with the main window by itself. It has to
// react to the change of state, which is why events are processed before each check.
TEST_F(PageSwitch, MinimisingHidesTheWheelAndRestoringShowsIt)
{
    Quorvel &w = Make();
    w.show();
    ASSERT_TRUE(w.Wheel()->isVisible());
    w.setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_FALSE(w.Wheel()->isVisible());
    w.setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_TRUE(w.Wheel()->isVisible());
}

// One step of 360 is taken when the angle lies beyond a full turn: 450 becomes 90 and -450 becomes
// -90, but 810 becomes 450 and not 90. Exactly 360 or -360 stays as it is. The exact comparison is
// fine, since a float holds these whole numbers without rounding.
TEST_F(PageSwitch, TheViewAngleComesBackIntoOneTurnByOneStep)
{
    Quorvel &w = Make();
    const std::pair<float, float> cases[] = {{450, 90}, {-450, -90}, {810, 450}, {360, 360}, {-360, -360}, {90, 90}};
    for (auto [in, out] : cases) {
        w.EditValues().viewAngle.Set(in);
        EXPECT_EQ(w.Values().viewAngle.Degrees(), out) << in;
    }
}

TEST_F(PageSwitch, ZoomViewerShowsTheBackdropFirstThenTogglesWithThePicture)
{
    QTemporaryDir data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // Set before the data folder is asked for below, so the old picture is written to, and deleted
    // from, the temporary folder and not the user's own.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // A picture left by an earlier run must not be shown as this one's capture.
    const QString stale = ProgramPaths::DataFolder() + QStringLiteral("/1111.jpg");
    // A real, loadable image: a viewer that opened the old file would report a size of 40 x 30
    // instead of the empty one expected below.
    QImage old(40, 30, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(old.save(stale));

    // Without a camera the viewer's capture finds no picture, and the teacher is told.
    FakeUiServices ui;
    Quorvel &w = Make();
    w.show();
    w.switchToVideo();
    // The first call makes both widgets and shows the backdrop; each further call swaps which of
    // the two is visible.
    w.ToggleZoomViewer();
    ASSERT_NE(w.ZoomBackdrop(), nullptr);
    ASSERT_NE(w.ZoomPicture(), nullptr);
    EXPECT_TRUE(w.ZoomBackdrop()->isVisible());
    EXPECT_FALSE(w.ZoomPicture()->isVisible());
    EXPECT_EQ(w.ZoomBackdrop()->geometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(w.State().m_CurViewType.load(), ViewType::Desktop);
    EXPECT_FALSE(w.Pages()->videoPage->isVisible());
    // The old file is gone although no new capture replaced it, so it was removed before the
    // capture and cannot pass for its result.
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(static_cast<qimagePrintWidget *>(w.ZoomPicture())->naturalSize().isEmpty());

    // Kept to compare by address later: toggling must reuse the widget and not make another.
    QWidget *const picture = w.ZoomPicture();
    w.ToggleZoomViewer();
    EXPECT_FALSE(w.ZoomBackdrop()->isVisible());
    EXPECT_TRUE(w.ZoomPicture()->isVisible());
    EXPECT_EQ(w.ZoomPicture(), picture);  // made once
    w.ToggleZoomViewer();
    EXPECT_TRUE(w.ZoomBackdrop()->isVisible());
    EXPECT_FALSE(w.ZoomPicture()->isVisible());

    // Any page switch puts both away.
    w.switchToVideo();
    // The backdrop was the visible one when the page was switched, so its check shows a change,
    // while the picture must not come up in its place.
    EXPECT_FALSE(w.ZoomBackdrop()->isVisible());
    EXPECT_FALSE(w.ZoomPicture()->isVisible());
    EXPECT_EQ(w.State().m_CurViewType.load(), ViewType::Video);
    qputenv("XDG_DATA_HOME", oldData);
}

} // namespace
