/*
 * Drives the wheel through synthetic mouse events, direct slot calls and menu actions, then
 * compares what a fake host logged with the expected texts. The log keeps its calls as strings in
 * order, so one list comparison checks both which calls came and their sequence. Geometry is
 * tested at two screen scales; the menu tests stay at scale 1 and build the wheel themselves,
 * because some host and language settings have to be in place before it is constructed. Language,
 * program folders and the process handler outlive a single test, so the tests that change them put
 * them back at their end.
 */
#include "CommandIds.h"
#include "FakeNavigationHost.h"
#include "FakeUiServices.h"
#include "WheelMenuEntries.h"

#include "DetachedProcess.h"
#include "LangPackage.h"
#include "ProgramPaths.h"
#include "QNavigationWidget.h"
#include "QWinMarkToolBar.h"
#include "ScreenMetrics.h"
#include "ShapeCheck.h"

#include <QDir>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One run of the scaled tests: a screen and the factor it has to produce. For 1920 x 1080 that is
// 1080 / 768 = 1.40625, the ratio of the heights, not 1920 / 1024 = 1.875.
struct Scale
{
    double s;
    QRect screen;
};

// The wheel keeps working with the host it was given, so the host is declared first: members are
// destroyed in reverse order, and the wheel goes before it.
class WheelTest : public ::testing::TestWithParam<Scale>
{
protected:
    // The metrics come before the wheel, whose sizes depend on the scale. A factor that does not
    // match stops the test here, before a wheel exists and before its body runs.
    void SetUp() override
    {
        InitScreenMetrics(GetParam().screen, GetParam().screen);
        ASSERT_DOUBLE_EQ(GetScaleFactor(), GetParam().s);
        wheel = std::make_unique<QNavigationWidget>(&host);
    }
    // Middle of the wheel in the widget's own coordinates, which the mouse events and HitTest
    // take. Halves are cut: a wheel 155 wide has its centre at 77. The tests give their points as
    // offsets from here.
    QPoint Centre() const { return QPoint(wheel->GetWheelRect().width() / 2, wheel->GetWheelRect().height() / 2); }

    FakeNavigationHost host;
    FakeUiServices ui;
    std::unique_ptr<QNavigationWidget> wheel;
};

// Angles run clockwise from the right, since y grows downwards: the offset (45, 26) is atan2(26,
// 45), about 30°, and (0, -50) is 270°.
TEST_P(WheelTest, HitTestBySectorAngleAndDistance)
{
    const double s = GetParam().s;
    // Radius of the centre button: 32 at scale 1 and exactly 45 at 1.40625. The fixed offsets in
    // the table are at least 50 px long, so they stay outside the centre at both scales.
    const int inner = int(32 * s);
    struct Case { QPoint offset; int uID; };
    const Case cases[] = {
        {{0, inner - 1}, 406},  // inside the centre button
        {{0, inner}, 403},      // exactly 32·s is no longer the centre
        {{45, 26}, 402},        // 30°
        {{0, 50}, 403},         // 90°, straight down
        {{-45, 26}, 404},       // 150°
        {{-45, -26}, 405},      // 210°
        {{0, -50}, 400},        // 270°, straight up
        {{45, -26}, 401},       // 330°
        {{50, 0}, 402},         // 0°
        {{-50, 0}, 405},        // 180°
        {{26, 45}, 403},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wheel->HitTest(Centre() + c.offset), c.uID) << c.offset.x() << "," << c.offset.y();
}

// HitTest carries state from call to call. A point in a corner belongs to no sector and gives back
// the previous answer, 400 before there was one, so the order of these calls is part of the test.
TEST_P(WheelTest, CornerKeepsTheLastHit)
{
    EXPECT_EQ(wheel->HitTest(QPoint(0, 0)), 400); // never hovered
    EXPECT_EQ(wheel->HitTest(Centre() + QPoint(45, -26)), 401);
    EXPECT_EQ(wheel->HitTest(QPoint(0, 0)), 401);
    EXPECT_EQ(wheel->HitTest(QPoint(wheel->GetWheelRect().width() - 1, 0)), 401);
}

// The sector straight down is not in the table: it opens the menu and makes no host call, which
// the next test covers.
TEST_P(WheelTest, PressOnEachSectorCallsItsSlot)
{
    struct Case { QPoint offset; QString call; int viewType; };
    // A view type of -1 means the host's value was left as the loop set it: the centre button asks
    // for an exit and switches to no view.
    const Case cases[] = {
        {{0, -50}, "switchToVideo", 0},      {{45, -26}, "switchToPresent", 3},
        {{50, 0}, "switchToSnap", 1},        {{-45, 26}, "switchToDesktop", 6},
        {{-50, 0}, "switchToDirectory", 2},  {{0, 0}, "ExitSystem", -1},
    };
    // Both the log and the view type are reset for each sector, so a press that does nothing
    // cannot pass on what the sector before it left behind.
    for (const Case &c : cases) {
        host.calls.clear();
        host.viewType = -1;
        QTest::mousePress(wheel.get(), Qt::LeftButton, {}, Centre() + c.offset);
        QTest::mouseRelease(wheel.get(), Qt::LeftButton, {}, Centre() + c.offset);
        // Guards first(), which must not be called on an empty list.
        ASSERT_FALSE(host.calls.isEmpty());
        EXPECT_EQ(host.calls.first(), c.call);
        EXPECT_EQ(host.viewType, c.viewType) << c.call.toStdString();
    }
    // The table's last row is the centre button, so its page is the current one now. A row added
    // after it would change this value.
    EXPECT_EQ(wheel->GetCurPage(), CommandIds::NavExit);
}

TEST_P(WheelTest, MenuSectorOpensTheMenuAndOtherButtonsDoNothing)
{
    QTest::mouseClick(wheel.get(), Qt::RightButton, {}, Centre() + QPoint(0, -50));
    QTest::mouseClick(wheel.get(), Qt::MiddleButton, {}, Centre() + QPoint(0, 50));
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_FALSE(wheel->GetMenu()->isVisible());
    // The menu has to open without blocking. If it ran an event loop of its own, this click would
    // not return until the menu closed, and the check below would find it hidden.
    QTest::mouseClick(wheel.get(), Qt::LeftButton, {}, Centre() + QPoint(0, 50));
    EXPECT_TRUE(wheel->GetMenu()->isVisible());
    EXPECT_EQ(wheel->GetCurPage(), CommandIds::NavMenu);
    EXPECT_TRUE(host.calls.isEmpty());
    // An open pop-up takes the mouse and keyboard input, so it is closed before the next test.
    wheel->GetMenu()->hide();
}

// QRect::right() is left + width - 1, here 1009, and bottom() is 719. At scale 1 the wheel
// therefore stands at (1009 - 157, 719 - 217) = (852, 502), and slid out at (982, 502), 130
// further right.
TEST_P(WheelTest, PlacementAgainstTheScreenRect)
{
    const double s = GetParam().s;
    const QRect r(10, 20, 1000, 700);
    wheel->SetScreenRect(r, QPoint(5, 5));
    EXPECT_EQ(wheel->pos(), QPoint(int(r.right() - 157 * s), int(r.bottom() - 217 * s)));
    wheel->HideNavigationeWdget(true);
    EXPECT_EQ(wheel->pos(), QPoint(int(r.right() - 27 * s), int(r.bottom() - 217 * s)));
    // The wheel keeps its height: a taller window would lie over the bottom bar's buttons.
    const QSize restored = wheel->GetWheelRect().size() + QSize(5, 5);
    // The width shrinks by the same 130 the window moved right: 155 - 130 = 25 at scale 1. The
    // height stays at 160, which is the wheel's 155 plus the 5 px margin.
    EXPECT_EQ(wheel->size(), QSize(int(wheel->GetWheelRect().width() - 130 * s), restored.height()));
    wheel->HideNavigationeWdget(false);
    EXPECT_EQ(wheel->pos(), QPoint(int(r.right() - 157 * s), int(r.bottom() - 217 * s)));
    EXPECT_EQ(wheel->size(), restored);
}

// Without a compositor nothing of the wheel shows black: its shape is what it paints, the
// faint edge of its rim left out, at full size and slid out, whichever page's sector is lit
// (the shape was taken with another one lit).
TEST_P(WheelTest, ShapeFollowsThePainting)
{
    wheel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wheel.get()));
    for (bool slid : {false, true}) {
        wheel->HideNavigationeWdget(slid);
        for (int page : {400, 401, 402, 403, 404, 405}) {
            SCOPED_TRACE(testing::Message() << "slid " << slid << ", sector " << page);
            // Lights another sector without a click, so no page is switched and no host call is
            // needed to repaint the wheel in each of its looks.
            wheel->OnBtState(page);
            const ShapeFit fit = FitOfShape(*wheel);
            EXPECT_EQ(fit.faintInside, 0);
            EXPECT_EQ(fit.opaqueOutside, 0);
        }
    }
}

// The second scale is a fraction on purpose of the cuts to whole pixels: 157 · 1.40625 is 220.78,
// and a sum cut at a different step can come out one pixel off, which scale 1 would not show.
INSTANTIATE_TEST_SUITE_P(Scales, WheelTest,
                         ::testing::Values(Scale{1.0, QRect(0, 0, 1024, 768)},
                                           Scale{1.40625, QRect(0, 0, 1920, 1080)}));

// Works at scale 1. SetUp leaves the wheel unbuilt, so that a test can first set up the host or
// the language it is to be constructed with and then call Make.
class NavigationMenuTest : public ::testing::Test
{
protected:
    void SetUp() override { InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)); }
    // Can be called again within a test. The new wheel is constructed before the old one is
    // destroyed, so two exist for a moment on the same host; pointers to the old one's actions are
    // invalid afterwards.
    void Make() { wheel = std::make_unique<QNavigationWidget>(&host); }
    // Looks a text up in the language current at the moment of the call, so expectations follow a
    // change of language during the test.
    QString Text(const char *key) { return GetLangString(QString::fromLatin1(key)); }

    FakeNavigationHost host;
    FakeUiServices ui;
    std::unique_ptr<QNavigationWidget> wheel;
};

TEST_F(NavigationMenuTest, SizesOfTheWheel)
{
    Make();
    EXPECT_EQ(wheel->GetWheelRect().size(), QSize(155, 155));
    EXPECT_EQ(wheel->size(), QSize(160, 160));
    // As many buttons as there are codes for HitTest to return, 400 to 406.
    EXPECT_EQ(wheel->Bttons().size(), 7);
}

TEST_F(NavigationMenuTest, ResetToolsAfterSwitch)
{
    Make();
    QWinMarkToolBar *bar = wheel->GetMarkToolBar();
    // The palette's signals go into the same log as the host's calls, so the expected list also
    // fixes the order between the two.
    QObject::connect(bar, &QWinMarkToolBar::PostMarkVBtCmd, [this](int id) { host.calls << QString("mark %1").arg(id); });
    for (ViewMode mode : {ViewMode::Move, ViewMode::Draw, ViewMode::Select}) {
        // Puts a pen in place first, so that the return to the select tool is a real change in
        // each mode. The calls this click causes are then dropped from the log.
        bar->OnBtClick(CommandIds::MarkPen2);
        host.calls.clear();
        host.liveViewMode = mode;
        wheel->ResetToolsAfterSwitch();
        // Only the Select mode sends 50 and resets the bottom bar first; Move and Draw go straight
        // to 121, the select tool.
        const QStringList expected = mode == ViewMode::Select ? QStringList{"mark 50", "bottom state 0", "mark 121"}
                                               : QStringList{"mark 121"};
        EXPECT_EQ(host.calls, expected) << int(mode);
        EXPECT_EQ(bar->GetCurToolID(), CommandIds::MarkSelect) << "the select tool is current again";
    }
}

TEST_F(NavigationMenuTest, PaletteShowsHidesAndMovesWithTheWheel)
{
    Make();
    QWinMarkToolBar *bar = wheel->GetMarkToolBar();
    ASSERT_NE(bar, nullptr);
    // With no parent widget the palette is a window of its own. Qt would not show or hide it along
    // with the wheel, so the wheel has to do that itself.
    EXPECT_EQ(bar->parentWidget(), nullptr);
    wheel->show();
    EXPECT_TRUE(bar->isVisible());
    wheel->hide();
    EXPECT_FALSE(bar->isVisible());
    wheel->show();
    const QRect r(10, 20, 900, 700);
    wheel->SetScreenRect(r, QPoint(3, 4));
    // At scale 1 the palette is 366 high, so its top is 719 - 366 - 240 = 113. The 240 leave room
    // for the wheel below it.
    EXPECT_EQ(bar->pos(), QPoint(r.right() - bar->GetBarRect().width(),
                                 r.bottom() - bar->GetBarRect().height() - int(240 * GetScaleFactor())));
    // The menu's hide entry hides the palette, its second use shows it again.
    wheel->GetAction(QNavigationWidget::HideMarkBar)->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(wheel->GetAction(QNavigationWidget::HideMarkBar)->text(), Text("STRING_DisplayMarkBar"));
    wheel->GetAction(QNavigationWidget::HideMarkBar)->trigger();
    EXPECT_TRUE(bar->isVisible());
    wheel->hide();
}

TEST_F(NavigationMenuTest, EntriesInOrderWithOrWithoutAssistantCamera)
{
    for (int assist : {0, 1}) {
        // Set before Make, as the entries are checked on a wheel constructed with this count. With
        // a camera, 17 comes in at index 3: 6, 7, 0, 17, 22 and so on.
        host.assistCount = assist;
        Make();
        const QList<int> order = WheelMenuEntries(*wheel);
        QList<int> expected{6, 7, 0, 22, 23, 0, 15, 16, -1, 0, 5, 20, 12, 13, 10};
        if (assist)
            expected.insert(3, 17);
        EXPECT_EQ(order, expected) << assist;
        EXPECT_EQ(wheel->GetAction(QNavigationWidget::Barcode)->text(), QString::fromUtf8("条码识别"));
    }
}

TEST_F(NavigationMenuTest, RecordingStartAndStopToggleStateOnlyOnSuccess)
{
    Make();
    // A refused start must leave no trace: the state, the entry's text and the device entry stay
    // as they were, and the log holds the attempt alone, without the calls that lock the camera
    // buttons and the resolution.
    host.startOk = false;
    ui.pathAnswers = {"lesson"};
    wheel->onVideoRec();
    EXPECT_EQ(wheel->m_recording, 0);
    EXPECT_EQ(wheel->GetAction(QNavigationWidget::RecordVideo)->text(), Text("STRING_BeginRecordVideo"));
    EXPECT_TRUE(wheel->GetAction(QNavigationWidget::ChageDev)->isEnabled());
    EXPECT_EQ(host.calls, QStringList{"StartRecord lesson.mp4"});

    host.startOk = true;
    host.calls.clear();
    ui.pathAnswers = {"lesson"};
    wheel->onVideoRec();
    EXPECT_EQ(wheel->m_recording, 1);
    EXPECT_EQ(wheel->GetAction(QNavigationWidget::RecordVideo)->text(), Text("STRING_EndRecordVideo"));
    EXPECT_FALSE(wheel->GetAction(QNavigationWidget::ChageDev)->isEnabled());
    // The name answered as "lesson" reaches the host with ".mp4" added. The controls are locked
    // after the start has succeeded, not before.
    EXPECT_EQ(host.calls, (QStringList{"StartRecord lesson.mp4", "camera btns 0", "resolution 0"}));

    // A failed stop keeps the state at 1, so the next use of the entry tries to stop again instead
    // of starting a second recording.
    host.stopOk = false;
    wheel->onVideoRec();
    EXPECT_EQ(wheel->m_recording, 1);

    // Stopping brings the camera buttons back even with a single size.
    for (int count : {0, 1, 2}) {
        host.stopOk = true;
        host.resolutionCount = count;
        // Puts the wheel into the recording state directly, so each turn tests the stop without a
        // start before it.
        wheel->m_recording = 1;
        host.calls.clear();
        wheel->onVideoRec();
        EXPECT_EQ(wheel->m_recording, 0);
        EXPECT_EQ(wheel->GetAction(QNavigationWidget::RecordVideo)->text(), Text("STRING_BeginRecordVideo"));
        EXPECT_TRUE(wheel->GetAction(QNavigationWidget::ChageDev)->isEnabled());
        // The resolution choice comes back only when there is something to choose: counts 0 and 1
        // give "resolution 0", 2 gives "resolution 1".
        EXPECT_EQ(host.calls, (QStringList{"StopRecord", "camera btns 1",
                                           count > 1 ? "resolution 1" : "resolution 0"}));
    }
}

TEST_F(NavigationMenuTest, RemovedDeviceStartsNoRecordingButStopsARunningOne)
{
    Make();
    host.deviceRemoved = true;
    // An answer lies ready, so a wheel that asked for a name in spite of the removed device would
    // get as far as StartRecord and show up in the log.
    ui.pathAnswers = {"lesson"};
    wheel->onVideoRec();
    wheel->onScreenRec();
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(ui.calls.empty());

    // Unplugged during a recording: "Stop recording" still stops it.
    wheel->m_recording = 1;
    host.stopOk = true;
    wheel->onVideoRec();
    EXPECT_EQ(wheel->m_recording, 0);
    // value(0) gives an empty string for an empty list, so a stop that was not sent fails here
    // without ending the test program.
    EXPECT_EQ(host.calls.value(0), "StopRecord");
    EXPECT_EQ(wheel->GetAction(QNavigationWidget::RecordVideo)->text(), Text("STRING_BeginRecordVideo"));
}

// RecordEnded does the same clearing up as a stop, but must not send StopRecord, as the host has
// already finished.
TEST_F(NavigationMenuTest, ARecordingEndedByItselfPutsTheEntryBack)
{
    Make();
    ui.pathAnswers = {"lesson"};
    wheel->onVideoRec();
    ASSERT_EQ(wheel->m_recording, 1);
    host.calls.clear();
    wheel->RecordEnded(); // the disk filled up
    EXPECT_EQ(wheel->m_recording, 0);
    EXPECT_EQ(wheel->GetAction(QNavigationWidget::RecordVideo)->text(), Text("STRING_BeginRecordVideo"));
    EXPECT_TRUE(wheel->GetAction(QNavigationWidget::ChageDev)->isEnabled());
    EXPECT_FALSE(host.calls.contains("StopRecord")) << "the recording is already over";
    EXPECT_TRUE(host.calls.contains("camera btns 1"));
}

TEST_F(NavigationMenuTest, ScreenRecordingDisablesSettingsUntilStopped)
{
    Make();
    wheel->onScreenRec();
    EXPECT_FALSE(wheel->GetAction(QNavigationWidget::Setting)->isEnabled());
    EXPECT_FALSE(wheel->GetAction(QNavigationWidget::ChageDev)->isEnabled());
    // The same entry both opens and stops the recorder, and the host's state decides which. The
    // test sets that state by hand between the two uses.
    host.screenRecording = true;
    wheel->onScreenRec();
    EXPECT_TRUE(wheel->GetAction(QNavigationWidget::Setting)->isEnabled());
    EXPECT_TRUE(wheel->GetAction(QNavigationWidget::ChageDev)->isEnabled());
    EXPECT_EQ(host.calls, (QStringList{"ShowScreenRecorder", "StopScreenRecord"}));
}

// The scan entry sends 63 for starting and for stopping alike; its text tells the two apart.
// Exposure and focus start out ticked, so their first trigger turns them off and sends 0.
TEST_F(NavigationMenuTest, ScanExposureAndFocusEntries)
{
    Make();
    wheel->GetAction(QNavigationWidget::MoreScan)->trigger();
    wheel->GetAction(QNavigationWidget::RecognScan)->trigger();
    EXPECT_EQ(wheel->GetAction(QNavigationWidget::RecognScan)->text(), Text("STRING_StopRecognScan"));
    wheel->GetAction(QNavigationWidget::RecognScan)->trigger();
    EXPECT_EQ(wheel->GetAction(QNavigationWidget::RecognScan)->text(), Text("STRING_RecognScan"));
    wheel->GetAction(QNavigationWidget::AutoExposureAct)->trigger();
    EXPECT_FALSE(host.exposure[0]);
    EXPECT_FALSE(wheel->GetAction(QNavigationWidget::AutoExposureAct)->isChecked());
    wheel->GetAction(QNavigationWidget::AutoFocusAct)->trigger();
    EXPECT_FALSE(wheel->GetAction(QNavigationWidget::AutoFocusAct)->isChecked());
    EXPECT_EQ(host.calls, (QStringList{"video 62", "video 63", "video 63", "SetAutoExposure 0", "SetAutoFocus 0"}));
}

TEST_F(NavigationMenuTest, TheLanguageTickFollowsTheLanguageShown)
{
    // The language is shared by the whole test program, so the one current before is kept for the
    // end.
    const QByteArray before = CurrentLanguageId();
    SetLangPackagePathForTest(qEnvironmentVariable("LUMARO_SOURCE_DIR") + "/res/lang/lang.xml");
    // The built-in list names language "0" first and "1" second.
    for (const char *shown : {"1", "0"}) {
        SCOPED_TRACE(shown);
        ASSERT_TRUE(LoadLanguage(QString::fromLatin1(shown)));
        Make();
        const QList<QAction *> &langs = wheel->GetLangActions();
        ASSERT_EQ(langs.size(), 2);
        for (int i = 0; i < langs.size(); ++i)
            EXPECT_EQ(langs[i]->isChecked(), QByteArray::number(i) == shown) << i;
    }
    SetLangPackagePathForTest(QString());
    // Goes back to the earlier language if there was one. With none, or if selecting it does not
    // return 1, the language state is reset instead.
    if (before.isEmpty() || SelectLanguage(before) != 1)
        ResetLanguagesForTest();
}

TEST_F(NavigationMenuTest, LanguageChangeStoresThePositionAndRetexts)
{
    const QString source = qEnvironmentVariable("LUMARO_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    SetLangPackagePathForTest(source + "/res/lang/lang.xml");
    ASSERT_TRUE(LoadLanguage("0"));
    Make();
    ASSERT_EQ(wheel->GetLangActions().size(), 2);
    // Kept to prove that the text changes. Comparing with Text alone would also pass if neither
    // the language nor the entry had moved.
    const QString chinese = wheel->GetAction(QNavigationWidget::RecordVideo)->text();
    wheel->GetLangMenu()->actions().at(1)->trigger();
    EXPECT_EQ(host.languageIndex, 1);
    EXPECT_FALSE(wheel->GetLangActions().at(0)->isChecked());
    EXPECT_TRUE(wheel->GetLangActions().at(1)->isChecked());
    EXPECT_NE(wheel->GetAction(QNavigationWidget::RecordVideo)->text(), chinese);
    EXPECT_EQ(wheel->GetAction(QNavigationWidget::RecordVideo)->text(), Text("STRING_BeginRecordVideo"));
    EXPECT_TRUE(host.calls.contains("dir lang 1"));
    EXPECT_TRUE(host.calls.contains("dir retranslate"));
    // The first language is loaded again while the test's package path still applies; the path is
    // put back after that.
    LoadLanguage("0");
    SetLangPackagePathForTest(QString());
}

TEST_F(NavigationMenuTest, KeyboardStartsOnlyAnExecutableInTheProgramFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProgramPaths::SetProgramFolderOverride(dir.path());
    ProgramPaths::SetConfigFolderOverride(QDir(dir.path()).filePath(QStringLiteral("config")));
    QStringList started;
    // Records the start in place of a real process. The lambda refers to the local list, so the
    // handler has to be taken out before the test returns.
    DetachedProcess::SetHandler([&started](const QString &program, const QStringList &args) {
        started << program + "|" + args.join(',');
        return true;
    });
    Make();
    const QString path = dir.filePath("Skevra");
    wheel->showKeyBoard(); // missing
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty file is enough, since nothing runs it. Created this way it has no execute
    // permission, which is the second refused case.
    f.close();
    wheel->showKeyBoard(); // not executable
    EXPECT_TRUE(started.isEmpty());
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    wheel->showKeyBoard();
    // One entry for three calls: the first two started nothing. Nothing follows the bar, so the
    // program gets no arguments.
    EXPECT_EQ(started, QStringList{path + "|"});
    DetachedProcess::SetHandler({});
    ProgramPaths::SetProgramFolderOverride(QString());
    ProgramPaths::SetConfigFolderOverride(QString());
}

// Closing the window hands the decision to the host. The exact list also shows that it is asked
// once.
TEST_F(NavigationMenuTest, CloseAsksTheProgramToEnd)
{
    Make();
    wheel->close();
    EXPECT_EQ(host.calls, QStringList{"ExitSoft 1"});
}

} // namespace
