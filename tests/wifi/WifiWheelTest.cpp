// The wheel with the Wi-Fi program's menu spec beside the USB one: entries, start
// position, page clicks, the menu run at the cursor, the recording hook and the second
// hide slot.
#include "CommandIds.h"
#include "FakeNavigationHost.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "QNavigationWidget.h"
#include "QWinMarkToolBar.h"
#include "ScreenMetrics.h"
#include "WheelMenuEntries.h"
#include "WifiWindowStrategy.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using N = QNavigationWidget;

// Builds the navigation wheel over a fake host and fake dialogs on a forced 1024 x 768 screen and
// compares what it does under the Wi-Fi and USB menu specs. Make replaces the wheel with one for
// the chosen program, while the host and the fakes live through the whole test, so calls recorded
// for an earlier wheel stay until a test clears them. Answers for menus and path questions have to
// be queued before the call that asks for them.
class WifiWheel : public ::testing::Test
{
protected:
    void SetUp() override { ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)); }
    void TearDown() override
    {
        // The wheel goes while the forced screen is still in place and before the host it points
        // to is destroyed.
        wheel.reset();
        UnforceScreenMetrics();
    }
    QNavigationWidget &Make(bool wifi)
    {
        // The new wheel is built before the assignment destroys the old one, so in a loop two
        // wheels share the host for a moment.
        wheel = std::make_unique<QNavigationWidget>(&host, nullptr,
                                                    wifi ? WifiWindowStrategy::WifiMenu() : NavigationMenuSpec::usb());
        return *wheel;
    }

    FakeNavigationHost host;
    FakeUiServices ui;
    // Declared after the host and the fakes, so it is destroyed before them even if TearDown has
    // not released it.
    std::unique_ptr<QNavigationWidget> wheel;
};

TEST_F(WifiWheel, MenuEntriesAndStartByProgram)
{
    struct Case {
        bool wifi;
        QList<int> entries;
        QPoint start;
    };
    const Case cases[] = {
        {true, {N::RecordScreen, N::RecordVideo, 0, N::WifiSettings, N::Setting, -1, 0, N::Exit}, {867, 571}},
        {false,
         {N::RecordScreen, N::RecordVideo, 0, N::MoreScan, N::RecognScan, 0, N::AutoExposureAct, N::AutoFocusAct, -1,
          0, N::Setting, N::SkevraAct, N::Barcode, N::FindError, N::Exit},
         {767, 551}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wifi ? "Wi-Fi" : "USB");
        Make(c.wifi);
        EXPECT_EQ(WheelMenuEntries(*wheel), c.entries);
        EXPECT_EQ(wheel->pos(), c.start);
        EXPECT_GT(wheel->GetLangActions().size(), 1);
        // Made though the menu does not show them.
        for (int n : {N::HideToolBar, N::HideMarkBar, N::FontSetting, N::About})
            EXPECT_NE(wheel->GetAction(n), nullptr);
    }
}

TEST_F(WifiWheel, TheWifiEntryOpensThePanelAndTheMenuRunsAtTheCursor)
{
    Make(true);
    // Without a language package every caption is the same fallback text.
    wheel->GetAction(N::WifiSettings)->setText(QStringLiteral("Wi-Fi entry"));
    // The menu runs inside OnBtClick, so the answer, which names the entry by its caption, has to
    // be waiting.
    ui.menuAnswers.push_back(QStringLiteral("Wi-Fi entry"));
    wheel->OnBtClick(CommandIds::NavMenu);
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Menu).size(), 1u);
    EXPECT_FALSE(wheel->GetMenu()->isVisible());
    EXPECT_EQ(host.calls.filter(QStringLiteral("SetWifi")).size(), 1);
}

TEST_F(WifiWheel, PageClicksOnlySwitchInTheWifiProgram)
{
    for (bool wifi : {true, false}) {
        SCOPED_TRACE(wifi ? "Wi-Fi" : "USB");
        Make(wifi);
        QWinMarkToolBar *bar = wheel->GetMarkToolBar();
        bar->OnBtClick(CommandIds::MarkPen2); // a pen
        wheel->OnBtClick(CommandIds::NavContrast);
        // Compares two truth values: tool 121 must be current after the click in the USB program
        // and must not be in the Wi-Fi one.
        EXPECT_EQ(bar->GetCurToolID() == 121, !wifi);
        EXPECT_EQ(host.viewType, 3);
    }
}

TEST_F(WifiWheel, RecordingTurnsTheStepperOffAndBackOnlyWithMoreThanOneSize)
{
    for (int sizes : {3, 1}) {
        SCOPED_TRACE(sizes);
        Make(true);
        host.resolutionCount = sizes;
        // Drops what building the wheel recorded, so the check below sees calls made by the
        // recording.
        host.calls.clear();
        ui.pathAnswers.push_back(QStringLiteral("/tmp/lesson"));
        wheel->onVideoRec();
        ASSERT_EQ(wheel->m_recording, 1);
        EXPECT_TRUE(host.calls.contains(QStringLiteral("resolution 0")));
        // Cleared again so that "resolution 1" can come from the second call, the one that stops
        // the recording.
        host.calls.clear();
        wheel->onVideoRec();
        EXPECT_EQ(wheel->m_recording, 0);
        // With 3 sizes the call must be there, with 1 it must be absent.
        EXPECT_EQ(host.calls.contains(QStringLiteral("resolution 1")), sizes > 1);
    }
}

TEST_F(WifiWheel, TheSecondHideSlotMovesAsideAndBackWithoutForgettingThePlace)
{
    Make(true);
    const QPoint start = wheel->pos();
    const QSize size = wheel->size();
    // The annotation toolbar's signal is connected to it (nothing emits it in the program).
    emit wheel->GetMarkToolBar()->PostIsHide(true, QPoint(40, 0));
    // The wheel moves left by half of the x given: 40 gives 20.
    EXPECT_EQ(wheel->pos(), start - QPoint(20, 0));
    wheel->HideNavigationeWdget(false, QPoint(40, 0));
    EXPECT_EQ(wheel->pos(), start);
    EXPECT_EQ(wheel->size(), size);
}

TEST_F(WifiWheel, ATranslatedCaptionIsLoggedAsTextNotAsAFormat)
{
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    ASSERT_TRUE(ParseLangXmlData(QByteArrayLiteral(
        "<Language_package><Language id=\"77\" name=\"Test\"><Item><ID>STRING_HideToolBar</ID>"
        "<Lang>hide %s%n bar</Lang><Abbr></Abbr><Describe></Describe></Item></Language></Language_package>")));
    ASSERT_EQ(SelectLanguage("77"), 1);
    Make(true);
    // The captions were taken while the wheel was built, so the language can go now; left in place
    // it would change the captions other tests see.
    ResetLanguagesForTest();
    QFile log(state.filePath(QStringLiteral("ov/ov.log")));
    const bool opened = log.open(QIODevice::ReadOnly);
    const QByteArray text = opened ? log.readAll() : QByteArray();
    qputenv("XDG_STATE_HOME", saved);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(text.contains("[4]")) << text.constData();
    // Used as a printf format, the caption would lose its %s and %n; finding it whole shows it was
    // passed as an argument.
    EXPECT_TRUE(text.contains("hide %s%n bar")) << text.constData();
}

} // namespace
