// The camera property panel and the assistant-camera window in the main window, over the
// demo cameras (a document camera 62C0 and an assistant camera 0585).
#include "AssistFileNames.h"
#include "CommandIds.h"
#include "EventWait.h"
#include "FailureTexts.h"
#include "FakeUiServices.h"
#include "FullDisk.h"
#include "LangPackage.h"
#include "MainWindowFixture.h"
#include "OvInterface.h"
#include "QAssisDevWidget.h"
#include "QCamaraDevice.h"
#include "QConstrastSigWidget.h"
#include "QMoreSnapWidget.h"
#include "QNavigationWidget.h"
#include "QSnapWidget.h"
#include "QVideoWidget.h"
#include "QVirEdit.h"
#include "TempFolder.h"
#include "QSnapTipWidget.h"
#include "QVideoPropertyChange.h"
#include "QVideoShowWidget.h"
#include "QVirBtton.h"
#include "QVirSlider.h"
#include "QVisualizer.h"
#include "VideoProbe.h"
#include "ovtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImageReader>
#include <QAction>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The first call passes no buffer and yields the length to allocate. At least one byte is kept, so
// that strlen finds a terminator when the log is empty, and the final resize drops what lies
// behind the text.
std::string callLog()
{
    const int n = ovTestGetCallLog(nullptr, 0);
    std::string s(size_t(std::max(n, 1)), '\0');
    ovTestGetCallLog(s.data(), n);
    s.resize(std::strlen(s.c_str()));
    return s;
}

// Delivers the event to `w` directly and returns once it is handled. No hit test takes place, so
// `pos` may lie outside the widget and the main window need not be on the screen.
void send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The button states follow Qt's own: a press already counts its button as held, a move names no
// button but keeps the left one held, and a release no longer lists it.
void press(QWidget *w, QPoint p) { send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
void drag(QWidget *w, QPoint p) { send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
void release(QWidget *w, QPoint p) { send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

// Counts the presses a widget is given.
struct PressSpy : QObject {
    int presses = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The comparison adds 1 for a press and 0 for anything else.
        presses += e->type() == QEvent::MouseButtonPress;
        // Returning false lets the event go on, so the watched widget still reacts to it.
        return false;
    }
};

class CaptureExtras : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Forced results are not part of the fixture object, so they are cleared at both ends: one
        // left behind would change the next test's camera.
        ovTestForceResult(nullptr, 0);
    }
    void TearDown() override
    {
        ovTestForceResult(nullptr, 0);
        MainWindowFixture::TearDown();
        // The interface goes after the base teardown. Where a test takes both down itself, the
        // window is likewise dropped before it.
        ov.reset();
    }
    // The interface has to exist before Make() builds the window. A test that forces a camera
    // result for the start, or changes the camera list, must do so before calling this.
    Quorvel &Start()
    {
        ov = std::make_unique<OvInterface>();
        Quorvel &w = Make();
        return w;
    }
    QVideoPropertyChange *panel() { return usbParts->PropertyPanel(); }
    // A point on the middle line of track `i`, in the panel's coordinates. For the first track,
    // QRect(50, 25, 100, 5), the fraction 0.25 gives (75, 27) and 0.75 gives (125, 27).
    QPoint onTrack(int i, double fraction)
    {
        const QRect t = panel()->GetTrackRect(i);
        return QPoint(t.left() + int(t.width() * fraction), t.center().y());
    }

    // Records the messages and drags that the program asks for and supplies queued answers to its
    // file dialogs. Tests clear `calls` just before the step they judge, so that messages from the
    // start do not count.
    FakeUiServices ui;
};

// ---------------------------------------------------------------- property panel

TEST_F(CaptureExtras, PanelGeometryAtScaleOne)
{
    Start();
    ASSERT_TRUE(panel());
    EXPECT_EQ(panel()->size(), QSize(204, 234));
    // The tops are listed because the gaps between them are uneven: 40, 38, 37 and 40.
    const int ys[] = {25, 65, 103, 140, 180};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(panel()->GetTrackRect(i), QRect(50, ys[i], 100, 5)) << i;
    ASSERT_EQ(panel()->GetButtons().size(), 1);
    QVirBtton *reset = panel()->GetButtons()[0];
    EXPECT_EQ(reset->GetRect(), QRect(85, 195, 40, 20));
    EXPECT_EQ(reset->GetID(), 104);
    EXPECT_EQ(reset->GetNormalPixmap(), nullptr) << "drawn as a caption";
    // The panel starts hidden, which is why the tests that press on it show it first.
    EXPECT_TRUE(panel()->isHidden());
}

TEST_F(CaptureExtras, BrightnessDragReachesTheCameraItsLogAndTheSettings)
{
    Quorvel &w = Start();
    panel()->show();
    // Emptied after the start, so that a value written while the window was built cannot pass for
    // the drag's.
    ovTestClearCallLog();
    press(panel(), onTrack(0, 0.25));
    drag(panel(), onTrack(0, 0.75));
    release(panel(), onTrack(0, 0.75));
    const int v = panel()->GetCurrentValue(0);
    EXPECT_EQ(v, panel()->GetSlider(0)->GetValue());
    // The drag ends at three quarters of the track, so the value must lie above the middle of the
    // range. Comparing with the middle keeps the test free of the camera's actual limits and of
    // rounding.
    EXPECT_GT(v, panel()->GetSlider(0)->GetMin() + (panel()->GetSlider(0)->GetMax() - panel()->GetSlider(0)->GetMin()) / 2);
    EXPECT_EQ(ov->GetVideoProperty(0), v);
    // Matches the tail of the logged call, from the argument before the value to the closing
    // bracket, so the arguments in front of it do not matter.
    EXPECT_NE(callLog().find(", 1, " + std::to_string(v) + ", 0)"), std::string::npos) << callLog();
    EXPECT_EQ(w.str_birght, QString::number(v));
}

TEST_F(CaptureExtras, ADragStaysOnTheSliderItStartedOn)
{
    Start();
    panel()->show();
    const int exposure = panel()->GetCurrentValue(3);
    const int threshold = panel()->GetCurrentValue(4);
    // The threshold slider takes no input while this mode is off. Without it, the check on slider
    // 4 would pass even if the drag did spill over.
    ov->SetThresholdOn(true);
    press(panel(), onTrack(2, 0.1));
    const int first = panel()->GetCurrentValue(2);
    drag(panel(), onTrack(2, 0.9));
    const int moved = panel()->GetCurrentValue(2);
    EXPECT_GT(moved, first);
    // The pointer now crosses two other tracks with the button held. On the last one x falls from
    // 140 to 70, and still slider 2 has to keep the value it had on its own track.
    drag(panel(), onTrack(3, 0.9));
    drag(panel(), onTrack(4, 0.2));
    release(panel(), onTrack(4, 0.2));
    EXPECT_EQ(panel()->GetCurrentValue(2), moved);
    EXPECT_EQ(panel()->GetCurrentValue(3), exposure);
    EXPECT_EQ(panel()->GetCurrentValue(4), threshold);
    // The interface is asked as well as the panel, since a stray write could reach the camera
    // without moving the slider.
    EXPECT_EQ(ov->GetThreshold(), threshold);
}

TEST_F(CaptureExtras, ThresholdIsWrittenOnlyInBlackAndWhiteMode)
{
    Quorvel &w = Start();
    panel()->show();
    // The same press at nine tenths of the track is made twice, with the mode as the one
    // difference. While it is off, both the slider and the stored threshold must stay at 128.
    ov->SetThresholdOn(false);
    press(panel(), onTrack(4, 0.9));
    release(panel(), onTrack(4, 0.9));
    EXPECT_EQ(ov->GetThreshold(), 128);
    EXPECT_EQ(panel()->GetCurrentValue(4), 128);
    ov->SetThresholdOn(true);
    press(panel(), onTrack(4, 0.9));
    release(panel(), onTrack(4, 0.9));
    EXPECT_GT(ov->GetThreshold(), 200);
    EXPECT_EQ(w.str_twovaual, QString::number(ov->GetThreshold()));
}

TEST_F(CaptureExtras, ResetRestoresTheReadValuesThenSwitchesAutomaticExposureOn)
{
    Quorvel &w = Start();
    panel()->show();
    ov->SetThresholdOn(true);
    // Moves three sliders well away from the values read at the start. The reset is then checked
    // on all five, including the two that were never touched.
    for (int i : {0, 1, 4}) {
        press(panel(), onTrack(i, 0.95));
        release(panel(), onTrack(i, 0.95));
    }
    // From here on the log holds just what the reset itself sends.
    ovTestClearCallLog();
    const QPoint resetAt = panel()->GetButtons()[0]->GetRect().center();
    press(panel(), resetAt);
    release(panel(), resetAt);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(panel()->GetCurrentValue(i), panel()->GetReadValue(i)) << i;
    EXPECT_EQ(ov->GetVideoProperty(0), panel()->GetReadValue(0));
    EXPECT_EQ(ov->GetThreshold(), 128);
    EXPECT_EQ(w.str_birght, QString::number(panel()->GetReadValue(0)));
    EXPECT_EQ(w.str_twovaual, QStringLiteral("128"));
    // The exposure goes in as a manual value first, then automatic exposure is switched on.
    std::vector<std::string> exposureCalls;
    // Cuts every exposure call out of the log, from its name to the first closing bracket after
    // it. Searching on from `at + 1` keeps the loop from finding the same call again.
    std::string log = callLog();
    for (size_t at = log.find("ovSetCameraControl("); at != std::string::npos;
         at = log.find("ovSetCameraControl(", at + 1))
        exposureCalls.push_back(log.substr(at, log.find(')', at) - at + 1));
    // Two calls are needed for the order to mean anything: with a single one, front and back would
    // be the same string. The last four characters, such as ", 0)", hold the final argument, which
    // tells manual from automatic.
    ASSERT_GE(exposureCalls.size(), 2u) << log;
    EXPECT_EQ(exposureCalls.back().substr(exposureCalls.back().size() - 4), ", 1)") << exposureCalls.back();
    EXPECT_EQ(exposureCalls.front().substr(exposureCalls.front().size() - 4), ", 0)") << exposureCalls.front();
}

TEST_F(CaptureExtras, APressOutsideOrWithAnotherButtonHidesThePanelAndReachesTheView)
{
    Quorvel &w = Start();
    QVideoShowWidget *view = w.Pages()->videoPage->GetVideoShow();
    PressSpy spy;
    view->installEventFilter(&spy);
    panel()->show();
    // A right press on a track that a left press would move: the button alone decides that the
    // panel gives way.
    send(panel(), QEvent::MouseButtonPress, onTrack(0, 0.5), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(panel()->isHidden());
    EXPECT_EQ(spy.presses, 1);
    panel()->show();
    // Two pixels right of the panel's own rectangle, although the event is still addressed to the
    // panel. The spy's count runs on, so 2 means exactly one more press handed on.
    press(panel(), QPoint(panel()->GetPanelRect().right() + 2, 10));
    EXPECT_TRUE(panel()->isHidden());
    EXPECT_EQ(spy.presses, 2);
    view->removeEventFilter(&spy);
}

// A press the panel hands on to the view ends with its release, delivered as the window system
// delivers it: to the window, routed by the toolkit to the widget that took the press (the
// panel, hidden since) or to the one under the pointer. The picture runs again, and the next
// move without a button pans nothing.
TEST_F(CaptureExtras, AHandedOnPressEndsWithItsReleaseWhereverThatGoes)
{
    Quorvel &w = Start();
    w.show();
    // The presses below go through the window system's route, which needs a window that is really
    // on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QVideoShowWidget *view = w.Pages()->videoPage->GetVideoShow();
    // The picture laid out for good: a layout still to come would move it from under the press.
    QRect shown;
    // Each poll compares the picture's place with the one from the poll before. The first can
    // never succeed, because `shown` is still empty and an empty rectangle is refused, so the
    // place has to hold for two polls running.
    ASSERT_TRUE(waitFor([&] {
        const QRect now = view->ViewMatrix().mapRect(view->ImageRect());
        const bool steady = view->IsLaidOut() && view->FrameCount() > 2 && now == shown && !now.isEmpty();
        shown = now;
        return steady;
    })) << "no camera picture laid out";
    PressSpy spy;
    view->installEventFilter(&spy);
    QWindow *window = w.windowHandle();
    // QTest addresses the top-level window here, so points in a child widget have to be turned
    // into window coordinates.
    const auto inWindow = [&](QWidget *widget, QPoint p) { return w.mapFromGlobal(widget->mapToGlobal(p)); };
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        // The panel over the middle of the picture.
        const QPoint middle = inWindow(view, view->ViewMatrix().mapRect(view->ImageRect()).center());
        // Shifts the panel by the distance between the middle of its first track and the middle of
        // the picture, which brings the two points together.
        panel()->move(panel()->pos() + middle - inWindow(panel(), onTrack(0, 0.5)));
        panel()->show();
        panel()->raise();
        const QPoint on = inWindow(panel(), onTrack(0, 0.5));
        ASSERT_EQ(on, middle);
        // Makes sure that the toolkit would route the press to the panel. If another widget lay on
        // top, the test would go on without trying the handover at all.
        ASSERT_EQ(w.childAt(on), panel());
        const int presses = spy.presses;
        // Sent to the window, not with send(): which widget gets the press and the later release
        // is left to Qt, and that routing is what is being tested.
        QTest::mousePress(window, button, {}, on);
        ASSERT_TRUE(panel()->isHidden());
        ASSERT_EQ(spy.presses, presses + 1) << "the press was not handed on";
        ASSERT_FALSE(ov->IsFrameProcessingOn()) << "the view did not hold the picture while pressed";
        QTest::mouseRelease(window, button, {}, on);
        EXPECT_TRUE(waitFor([&] { return ov->IsFrameProcessingOn(); }, 5000)) << "the picture stays held";
        // Counted from after the release and asking for at least two more, so that a single frame
        // already on its way is not taken for a running picture.
        const int frames = view->FrameCount();
        EXPECT_TRUE(waitFor([&] { return view->FrameCount() > frames + 1; })) << "no new frames shown";
        const QRect before = view->ImageRect();
        // Two moves, because panning follows the distance from one position to the next: a view
        // that still believed itself pressed would shift the picture by the second at the latest.
        QTest::mouseMove(window, on + QPoint(-120, -90));
        QTest::mouseMove(window, on + QPoint(-200, -150));
        EXPECT_EQ(view->ImageRect(), before) << "a move without a button panned the picture";
    }
    view->removeEventFilter(&spy);
}

TEST_F(CaptureExtras, ExposureIsInertWhenTheCameraLacksIt)
{
    // Forced before Start(), since the panel takes its ranges and values from the camera while the
    // window is built.
    ovTestForceResult("ovGetCameraControl", 10001);
    Quorvel &w = Start();
    QVirSlider *exposure = panel()->GetSlider(3);
    EXPECT_EQ(exposure->GetMin(), -5);
    EXPECT_EQ(exposure->GetMax(), 5);
    EXPECT_EQ(panel()->GetReadValue(3), 0);
    // Besides the fallback range of -5 to 5 with the value 0, the window has to remember that
    // exposure cannot be used; the press below must then neither move the slider nor send a call.
    EXPECT_FALSE(w.Values().exposureUsable[1]);
    panel()->show();
    ovTestClearCallLog();
    press(panel(), onTrack(3, 0.9));
    release(panel(), onTrack(3, 0.9));
    EXPECT_EQ(panel()->GetCurrentValue(3), 0);
    EXPECT_EQ(callLog().find("ovSetCameraControl("), std::string::npos) << callLog();
}

TEST_F(CaptureExtras, PanelWithoutACameraShowsAndTakesPresses)
{
    // No device interface: every figure reads as a missing camera's, every range is empty.
    QVideoPropertyChange bare(nullptr, nullptr, nullptr);
    // Both ends are the same number, so the range has no width.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bare.GetSlider(i)->GetMin(), -10000);
        EXPECT_EQ(bare.GetSlider(i)->GetMax(), -10000);
    }
    bare.show();
    // Presses and drags on all five tracks with nothing behind them. A position worked out from
    // maximum minus minimum would divide by zero on an empty range, and repaint() draws at once,
    // so drawing is tried in that state too.
    for (int i = 0; i < 5; ++i) {
        const QRect t = bare.GetTrackRect(i);
        press(&bare, t.center());
        drag(&bare, QPoint(t.right(), t.center().y()));
        release(&bare, QPoint(t.right(), t.center().y()));
        bare.repaint();
    }
    EXPECT_EQ(bare.GetCurrentValue(0), -10000);
    // On an empty range the handle rests at the left end of the track.
    EXPECT_EQ(bare.GetSlider(0)->GetHandlePos().x(), bare.GetTrackRect(0).left());
}

// ---------------------------------------------------------------- timed snapshots and the snapshot page

TEST_F(CaptureExtras, TimedRunSavesItsCountAndTheMenuCaptionFollows)
{
    Quorvel &w = Start();
    QVideoWidget *page = w.Pages()->videoPage;
    // Shortens the run's second to 400 ms, so that the test does not wait in real seconds.
    page->SetSecondLength(std::chrono::milliseconds(400));
    QVideoShowWidget *view = page->GetVideoShow();
    // Snapshots need a picture, so the run starts after the first few frames have been shown.
    ASSERT_TRUE(waitFor([&] { return view->FrameCount() > 2; }));
    QAction *entry = w.Wheel()->GetAction(QNavigationWidget::MoreScan);
    page->HandleBtnInd(CommandIds::MoreScan);
    QMoreSnapWidget *popup = page->GetMoreSnapWidget();
    ASSERT_FALSE(popup->isHidden());
    popup->Edit(0)->SetText(QStringLiteral("1"));
    // This field is the number of pictures, as the three files expected at the end show.
    popup->Edit(1)->SetText(QStringLiteral("3"));
    page->HandleBtnInd(CommandIds::MoreSnapConfirm);
    EXPECT_TRUE(popup->isHidden());
    EXPECT_EQ(entry->text(), GetLangString(QStringLiteral("STRING_StopMoreScan")));
    // The running state is waited for, not a fixed time, and the generous limit matters only when
    // the run hangs.
    ASSERT_TRUE(waitFor([&] { return !page->IsRepeatRunning(); }, 60000));
    EXPECT_EQ(entry->text(), GetLangString(QStringLiteral("STRING_MoreScan")));
    const QDir folder(w.WorkFolder());
    // Files may still be on their way to the disk when the run ends, hence a wait here as well.
    ASSERT_TRUE(waitFor([&] { return folder.entryList(QDir::Files).size() >= 3; }))
        << w.WorkFolder().toStdString() << " last " << w.LastSavedFileName().toStdString();
    // The condition is never true, so this is a plain pause of 300 ms. It gives a surplus fourth
    // picture time to appear before the exact count is checked.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 3) << folder.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
}

TEST_F(CaptureExtras, SnapshotPageDragsAFreshCaptureInTheChosenFormatCroppedToTheSelection)
{
    Quorvel &w = Start();
    w.EditValues().imageFormat = 2; // PNG
    QVideoShowWidget *view = w.Pages()->videoPage->GetVideoShow();
    ASSERT_TRUE(waitFor([&] { return view->FrameCount() > 2; }));
    view->SetMode(ViewMode::Select);
    const QRect widgetSel(QPoint(100, 100), QPoint(300, 250));
    view->SetSelectRect(widgetSel.topLeft(), widgetSel.bottomRight());
    // The selection was set in widget coordinates. The region the view reports for capture is what
    // the saved picture is measured against, since the view may show the picture scaled.
    const QRect selection = view->GetCaptureRegion().selection;
    ASSERT_FALSE(selection.isEmpty());
    auto data = w.Pages()->snapPage->PrepareDrag();
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->path.startsWith(TempFolder::Path()));
    EXPECT_TRUE(data->path.endsWith(QStringLiteral(".PNG")));
    QImageReader reader(data->path);
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_EQ(reader.size(), selection.size());
    QFile::remove(data->path);

    // Outside the select mode the earlier selection no longer crops, so the second capture has to
    // be wider than it.
    view->SetMode(ViewMode::Move);
    auto whole = w.Pages()->snapPage->PrepareDrag();
    ASSERT_TRUE(whole.has_value());
    EXPECT_GT(QImageReader(whole->path).size().width(), selection.width());
    QFile::remove(whole->path);
}

TEST_F(CaptureExtras, ASnapshotPageDragWithoutItsFolderNamesTheFolderAndDragsNothing)
{
    Quorvel &w = Start();
    QVideoShowWidget *view = w.Pages()->videoPage->GetVideoShow();
    ASSERT_TRUE(waitFor([&] { return view->FrameCount() > 2; }));
    // The temporary folder is gone (cleaned away under the running program), then put back.
    const QString folder = TempFolder::Path();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ui.calls.clear();
    w.Pages()->snapPage->StartDrag();
    // Done before any assertion that could end the test early, because later tests in this process
    // use the same folder. Its owner-only mode is restored too, and whether all this worked is
    // checked last.
    const bool madeAgain = QDir().mkpath(folder)
                           && QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto messages = ui.callsOf(FakeUiServices::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].text, SnapshotCannotSaveText(folder));
    // Without a saved file there is nothing to hand over, so no drag may begin.
    EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::Drag).empty());
    EXPECT_TRUE(madeAgain);
}

TEST_F(CaptureExtras, ASnapshotPageDragOnAFullDiskNamesTheFolderAndLeavesNoFile)
{
    Quorvel &w = Start();
    QVideoShowWidget *view = w.Pages()->videoPage->GetVideoShow();
    ASSERT_TRUE(waitFor([&] { return view->FrameCount() > 2; }));
    const QString folder = TempFolder::Path();
    // The folder may already hold files, such as the process's owner lock, so the test compares
    // lists instead of expecting an empty folder.
    const QStringList before = QDir(folder).entryList(QDir::Files);
    ui.calls.clear();
    {
        // The disk counts as full until the end of this block. The results are looked at after it,
        // when writing works again.
        FullDisk disk;
        ASSERT_TRUE(disk.active());
        w.Pages()->snapPage->StartDrag();
    }
    const auto messages = ui.callsOf(FakeUiServices::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].text, SnapshotCannotSaveText(folder)) << "the picture was called empty";
    EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::Drag).empty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), before) << "a cut-off picture is left";
}

// ---------------------------------------------------------------- assistant window

class AssistWindow : public CaptureExtras
{
protected:
    // Goes through the wheel's own entry, as a user would. The result can be null when no window
    // was made, so callers check it before use.
    QAssisDevWidget *Open()
    {
        Start();
        window->Wheel()->ShowAssistantDev();
        return window->AssistWindow();
    }
    // Runs a command by its number, without depending on where its button lies.
    void Click(QAssisDevWidget *a, int uID) { a->OnBtClick(uID); }
};

TEST_F(AssistWindow, ShowsTheSecondCamerasFrames)
{
    QAssisDevWidget *a = Open();
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->GetDevPid().toUpper(), QStringLiteral("0585"));
    ASSERT_TRUE(waitFor([&] { return a->FrameCount() > 2; }));
    // The size announced by the window and the size of the pictures that really arrive are checked
    // against each other, then against the expected figure.
    EXPECT_EQ(a->CurrentFrame().size(), a->GetFrameSize());
    EXPECT_EQ(a->GetFrameSize(), QSize(1920, 1080)) << "size index 0 of its MJPG sizes";
    // Draws at once with a live frame in place, so a failure in painting shows up inside this
    // test.
    a->repaint();
}

TEST_F(AssistWindow, FourLeftTurnsAreUprightAgain)
{
    QAssisDevWidget *a = Open();
    ASSERT_TRUE(a);
    // A corner is far from the centre of the turn, so any rotation short of a full one moves it.
    const QPointF corner = a->GetPictureRect().topLeft();
    Click(a, CommandIds::AssistRotateLeft90);
    EXPECT_NE(a->GetRotation().map(corner), corner);
    for (int i = 0; i < 3; ++i)
        Click(a, CommandIds::AssistRotateLeft90);
    // The angle runs on and is not brought back to 0: four turns of -90 make -360. The matrix has
    // to be upright all the same, within the rounding of its sines and cosines.
    EXPECT_EQ(a->GetAngle(), -360);
    const QPointF back = a->GetRotation().map(corner);
    EXPECT_NEAR(back.x(), corner.x(), 1e-6);
    EXPECT_NEAR(back.y(), corner.y(), 1e-6);
}

TEST_F(AssistWindow, SnapshotsGoToAssistFilesWithDistinctNamesAndShowTheTip)
{
    QAssisDevWidget *a = Open();
    ASSERT_TRUE(a);
    const QDir folder(QDir(window->WorkFolder()).filePath(QStringLiteral("Assist Files")));
    Click(a, CommandIds::AssistScan);
    // The click does not save on the spot, so the tip is waited for as the sign that the first
    // file is there.
    ASSERT_TRUE(waitFor([&] { return a->GetSnapTip() && !a->GetSnapTip()->isHidden(); }));
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 1);
    Click(a, CommandIds::AssistScan); // within the same second as a rule
    // A second picture under the first one's name would overwrite it and leave the count at 1, so
    // reaching 2 shows that the names differ.
    ASSERT_TRUE(waitFor([&] { return folder.entryList(QDir::Files).size() == 2; }))
        << folder.entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(a->GetSnapTip()->GetFolderPath(), folder.path());
    EXPECT_TRUE(QFileInfo::exists(a->GetSnapTip()->GetFilePath()));
}

TEST_F(AssistWindow, AnUncreatableSnapshotFolderIsReportedAndNothingRequested)
{
    QAssisDevWidget *a = Open();
    ASSERT_TRUE(a);
    // A file where the picture folder should be.
    const QString blocker = program.filePath(QStringLiteral("blocked"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    window->picturePath = blocker;
    ui.calls.clear();
    Click(a, CommandIds::AssistScan);
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.calls[0].title, GetLangString(QStringLiteral("STRING_TITLE")));
    EXPECT_EQ(ui.calls[0].text, SnapshotCannotSaveText(blocker + QStringLiteral("/Assist Files")));
    float angle = 0;
    QString path;
    // Asks for a waiting request the way the saving side does. One filed in spite of the message
    // would be handed out here.
    EXPECT_FALSE(a->TakeSnapshotRequest(a->GetDevPid(), &angle, &path));
}

// A full disk until the window has answered.
TEST_F(AssistWindow, ASnapshotThatCannotBeWrittenNamesTheFolderShowsNoTipAndIsNotRetried)
{
    QAssisDevWidget *a = Open();
    ASSERT_TRUE(a);
    ASSERT_TRUE(waitFor([&] { return a->FrameCount() > 2; }));
    const QString folder = QDir(window->WorkFolder()).filePath(QStringLiteral("Assist Files"));
    ui.calls.clear();
    // Declared outside the block, so that the wait runs while the disk is full and the verdict is
    // given once it is not.
    bool told = false;
    {
        FullDisk disk;
        ASSERT_TRUE(disk.active());
        Click(a, CommandIds::AssistScan);
        told = waitFor([&] { return !ui.callsOf(FakeUiServices::Kind::Message).empty(); });
    }
    ASSERT_TRUE(told) << "a lost snapshot said nothing";
    const auto messages = ui.callsOf(FakeUiServices::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages[0].text, SnapshotCannotSaveText(folder));
    // This window has saved nothing before, so a tip could come only from the failed snapshot.
    EXPECT_EQ(a->GetSnapTip(), nullptr);
    float angle = 0;
    QString path;
    EXPECT_FALSE(a->TakeSnapshotRequest(a->GetDevPid(), &angle, &path)) << "every frame tries again";
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty()) << "an empty picture is left";
}

TEST_F(AssistWindow, RecordingWithTheAviFilterMakesAPlayableFileAndTogglesTheCaption)
{
    QAssisDevWidget *a = Open();
    ASSERT_TRUE(a);
    ASSERT_TRUE(waitFor([&] { return a->FrameCount() > 0; }));
    // The name has no ending. The answer queued for the filter makes the program add ".avi", which
    // is the file decoded further down.
    const QString base = program.filePath(QStringLiteral("abc"));
    ui.pathAnswers.push_back(base);
    ui.filterAnswers.push_back(QStringLiteral("(*.avi)"));
    Click(a, CommandIds::AssistRecord);
    ASSERT_TRUE(a->IsRecording());
    // The button holds the key of its text, not the translated words, so the key is compared here.
    EXPECT_EQ(a->GetButton(CommandIds::AssistRecord)->GetCaption(), QStringLiteral("STRING_EndRecordVideo"));
    // Records for a little over a second, so that the file has pictures to decode.
    waitFor([] { return false; }, 1200);
    Click(a, CommandIds::AssistRecord);
    EXPECT_FALSE(a->IsRecording());
    EXPECT_EQ(a->GetButton(CommandIds::AssistRecord)->GetCaption(), QStringLiteral("STRING_BeginRecordVideo"));
    std::vector<VideoPicture> pictures;
    EXPECT_TRUE(decodePictures((base + QStringLiteral(".avi")).toStdString(), pictures, 5));
    EXPECT_FALSE(pictures.empty());

    // A cancelled save dialog starts nothing.
    Click(a, CommandIds::AssistRecord);
    // The one queued path was used up by the first recording, so this time the dialog comes back
    // without an answer.
    EXPECT_FALSE(a->IsRecording());
}

TEST_F(AssistWindow, SettingsRefillTheSizesAndReopenAtTheChosenSize)
{
    QAssisDevWidget *a = Open();
    ASSERT_TRUE(a);
    // Keeps the wait before the camera reopens short.
    a->SetReopenDelay(20);
    Click(a, CommandIds::AssistSetting);
    ASSERT_TRUE(a->GetSettingsDialog() && a->GetSettingsDialog()->isVisible());
    QComboBox *sizes = a->GetSizeBox();
    ASSERT_EQ(sizes->count(), 3);
    EXPECT_EQ(sizes->itemText(0), QStringLiteral("1920*1080"));
    // Moves away from the first entry, so that the return to index 0 below proves that the list
    // was filled again.
    sizes->setCurrentIndex(1);
    ovTestClearCallLog();
    a->OnOutPicType(QStringLiteral("YUY2"));
    EXPECT_EQ(a->GetOutputType(), 1);
    EXPECT_NE(callLog().find("ovGetResolutionCountEx("), std::string::npos) << "asked anew for the new type";
    EXPECT_EQ(sizes->currentIndex(), 0) << "the list was filled again";
    // Cleared once more, because the log still holds the query from the first change of type.
    ovTestClearCallLog();
    a->OnOutPicType(QStringLiteral("YUY2"));
    EXPECT_EQ(callLog().find("ovGetResolutionCountEx("), std::string::npos) << "the same type keeps its list";
    a->OnOutPicType(QStringLiteral("MJPG"));
    ASSERT_EQ(sizes->count(), 3);
    sizes->setCurrentIndex(2);
    EXPECT_EQ(a->GetSizeIndex(), 2);

    // A running recording is finished before the camera reopens under it.
    ui.pathAnswers.push_back(program.filePath(QStringLiteral("before")));
    ui.filterAnswers.push_back(QStringLiteral("(*.mp4)"));
    ASSERT_TRUE(waitFor([&] { return a->FrameCount() > 0; }));
    Click(a, CommandIds::AssistRecord);
    ASSERT_TRUE(a->IsRecording());
    // Applies the chosen size: the recording ends at once, while the dialog closes and the camera
    // reopens after the delay, which is why the next step waits.
    a->setCamareOutPicAgr();
    EXPECT_FALSE(a->IsRecording());
    ASSERT_TRUE(waitFor([&] { return a->GetSettingsDialog()->isHidden(); }));
    EXPECT_EQ(a->GetFrameSize(), QSize(640, 480));
    // The announced size changes first. A frame of the old size may still be the current one, so
    // the new size is waited for in the picture itself.
    ASSERT_TRUE(waitFor([&] { return a->CurrentFrame().size() == QSize(640, 480); }));
}

TEST_F(AssistWindow, ACameraShownInAPaneOrAFailedOpenIsRefused)
{
    QAssisDevWidget *a = Open();
    ASSERT_TRUE(a);
    QVideoShowWidget *pane = window->Pages()->presentPage->Panes()[0]->GetVideoShow();
    // The pane is made to look as if it showed this very camera: same model number and active.
    pane->SetDeviceName(a->GetDevPid());
    pane->SetActive(true);
    ui.calls.clear();
    EXPECT_FALSE(a->OpenDevice());
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.calls[0].text, GetLangString(QStringLiteral("STRING_ConnectFaild")));
    // Released again, so that the next refusal can come only from the forced preview failure.
    pane->SetActive(false);

    ui.calls.clear();
    ovTestForceResult("ovStartPreview", -1);
    // Either a false result or a hidden window satisfies this line; the next one insists that the
    // window is hidden.
    EXPECT_FALSE(a->OpenDevice() && a->isVisible());
    EXPECT_TRUE(a->isHidden());
    ASSERT_GE(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.calls[0].text, GetLangString(QStringLiteral("STRING_ConnectFaild")));

    // A camera gone from the list gives no handle: opening at a size fails like the plain open.
    ovTestForceResult(nullptr, 0);
    // Now the camera cannot be found in the list at all, which fails earlier than a preview that
    // does not start.
    ovTestForceResult("ovGetDevIndex", -1);
    EXPECT_FALSE(a->OpenDevice());
    EXPECT_FALSE(a->OpenDeviceAt(1));
}

TEST_F(AssistWindow, AnUnpluggedCameraIsDroppedAndTheReturningOneTakenUp)
{
    QAssisDevWidget *a = Open();
    ASSERT_TRUE(a);
    ASSERT_TRUE(waitFor([&] { return a->FrameCount() > 0; }));
    // Index 1 is the second camera in the list, the assistant one; the main camera at 0 stays.
    ASSERT_EQ(ovTestRemoveDemoCamera(1), 0);
    ASSERT_TRUE(waitFor([&] { return a->GetCamera() == nullptr; }));
    // Its commands find no camera and do nothing.
    for (int id : {1003, 1005, 1000})
        Click(a, id);
    ASSERT_GE(ovTestAddDemoCamera("0585", 2), 0);
    ASSERT_TRUE(waitFor([&] { return a->GetCamera() != nullptr; }));
    // Taken after the camera is back, so the old camera's frames do not count and a new one has to
    // arrive.
    const int before = a->FrameCount();
    EXPECT_TRUE(waitFor([&] { return a->FrameCount() > before; })) << "the main window reopens it";
}

// Cameras of models the program does not know are all of type 2: the first is the main one,
// and only another can be the assistant camera. The main view's frames go on through the
// menu, the window and its closing.
TEST_F(AssistWindow, TheMainViewsCameraIsNeverTheAssistantCamera)
{
    // With "1234:2" the sole camera is already the main one, so nothing is offered. With
    // "1234:2,5678:2" the first is taken by the main view and 5678 is left for the assistant
    // window.
    const struct {
        const char *cameras;
        bool offered;       // the menu lists the assistant preview
        const char *shown;  // the window's camera; empty: refused with the program's word
    } cases[] = {
        {"1234:2", false, ""},
        {"1234:2,5678:2", true, "5678"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cameras);
        // Set before Start(), which creates the interface that reads the list.
        setenv("OV_DEMO_CAMERAS", c.cameras, 1);
        ui.calls.clear();
        Start();
        QVideoShowWidget *live = window->Pages()->videoPage->GetVideoShow();
        // Each call counts from the moment it is made and asks for three further frames, so it can
        // be repeated after every step to see whether the main view still runs.
        const auto liveMoves = [&] {
            const int before = live->FrameCount();
            return waitFor([&] { return live->FrameCount() > before + 2; });
        };
        ASSERT_TRUE(liveMoves()) << "the main camera's frames";
        EXPECT_EQ(window->Wheel()->GetMenu()->actions().contains(window->Wheel()->GetAction(QNavigationWidget::AssistaPreview)),
                  c.offered);

        // Called even when the menu hides it, so that the refusal itself is tested and not just
        // the missing entry.
        window->Wheel()->ShowAssistantDev(); // the entry, offered or not
        QAssisDevWidget *a = window->AssistWindow();
        const QString shown = QString::fromLatin1(c.shown);
        if (shown.isEmpty()) {
            EXPECT_TRUE(!a || a->isHidden());
            const auto boxes = ui.callsOf(FakeUiServices::Kind::Message);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, GetLangString(QStringLiteral("STRING_NoAssiDev")));
        } else {
            ASSERT_TRUE(a && a->isVisible());
            EXPECT_EQ(a->GetDevPid(), shown);
            ASSERT_TRUE(waitFor([&] { return a->FrameCount() > 2; }));
        }
        EXPECT_TRUE(liveMoves()) << "the main view froze when the window opened";
        if (a && a->isVisible()) {
            // Kept before closing, since the window may let go of its camera then and the state is
            // still to be read.
            QCamaraDevice *camera = a->GetCamera();
            Click(a, CommandIds::AssistClose);
            EXPECT_TRUE(a->isHidden());
            EXPECT_EQ(camera->GetState(), 0) << "the window's own camera stops";
        }
        EXPECT_EQ(ov->GetDevState(), 2) << "the main camera stopped with the window";
        EXPECT_TRUE(liveMoves()) << "the main view froze when the window closed";
        // The window goes before the interface it works with, and the next case starts with a new
        // pair.
        window.reset();
        ov.reset();
    }
    // Puts back the list that the other tests expect: the document camera first, the assistant
    // camera second.
    setenv("OV_DEMO_CAMERAS", "62C0:1,0585:2", 1);
}

TEST(AssistNames, SnapshotNamesInOneSecondStayDistinct)
{
    QTemporaryDir dir;
    // A fixed moment makes the names predictable: 4 March 2026 at 05:06:07 becomes
    // "2026-03-04_050607".
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString first = AssistFileNames::UniqueSnapshotName(dir.path(), now, QStringLiteral("JPG"), QString());
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("2026-03-04_050607.JPG"));
    // Given but not yet written: still taken.
    const QString second = AssistFileNames::UniqueSnapshotName(dir.path(), now, QStringLiteral("JPG"), first);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("2026-03-04_050607_001.JPG"));
    // Leaves an empty file under the second name; the temporary object closes it at the end of the
    // statement.
    QFile(second).open(QIODevice::WriteOnly);
    // Both kinds of taken name meet here: the plain one is known only through `first`, which was
    // never written, and _001 exists on the disk, so the next free name is _002.
    const QString third = AssistFileNames::UniqueSnapshotName(dir.path(), now, QStringLiteral("JPG"), first);
    EXPECT_EQ(QFileInfo(third).fileName(), QStringLiteral("2026-03-04_050607_002.JPG"));
}

} // namespace
