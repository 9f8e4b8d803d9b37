// The Wi-Fi bottom bar: the Wi-Fi layout read whole, the resolution stepper's placement,
// ticks, label, disabled state and slider release, and the bar's geometry at scale 1.
#include "CommandIds.h"
#include "WifiPageFixture.h"

#include "EventWait.h"

#include "QVirBtton.h"
#include "QVirSlider.h"

#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest/QTest>

namespace {

// Holds a parentless bar over a fake camera. The bar's label is read through the camera's
// readings, so a test changes what it shows by writing the camera's fields. The camera is declared
// before the bar and therefore outlives it.
class WifiBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Screen and work area differ in height, 768 against 700, so a bar bottom of 767 can only
        // come from the screen.
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 700));
        bar = std::make_unique<WifiDnToolbar>(nullptr, camera.Readings());
    }
    int SliderValue() const { return bar->GetResolutionSlider()->GetValue(); }
    QPoint OnTrack(int x) const { return QPoint(x, bar->ResolutionTrack().center().y()); }
    void Click(int id)
    {
        // A failed ASSERT here ends only this helper; the test that called it goes on.
        QVirBtton *b = bar->FindBtton(id);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(bar.get(), Qt::LeftButton, {}, b->GetRect().center());
    }

    FakeCamera camera;
    std::unique_ptr<WifiDnToolbar> bar;
};

TEST_F(WifiBar, ReadsEveryNodeOfItsLayoutAlongTheWholeScreen)
{
    QList<int> ids;
    for (QVirBtton *b : bar->Bttons())
        ids << b->GetID();
    EXPECT_EQ(ids, (QList<int>{20, 90, 0, 113, 114, 110, 112, 30, 31, 40, 41, 80, 60, 50, 70}));
    EXPECT_TRUE(bar->FindBtton(CommandIds::None)->GetRect().isEmpty()) << "the comment gives an invisible button";
    EXPECT_EQ(bar->FindBtton(CommandIds::AddResolution)->GetRect().left(), 265);
    EXPECT_EQ(bar->FindBtton(CommandIds::ZoomIn)->GetRect().left(), 585);
    EXPECT_EQ(bar->GetBarRect().width(), 1024);
    EXPECT_EQ(bar->GetBarRect().bottom(), 767) << "the screen, not the work area";
    // Both tracks are placed from the right edge: on this 1024 wide screen they start at 493 and
    // 308.
    EXPECT_EQ(bar->GetTrackRect().left(), 1024 - 531);
    EXPECT_EQ(bar->ResolutionTrack(), QRect(1024 - 716, bar->GetTrackRect().top(), 90, 5));
}

TEST_F(WifiBar, StepperPlacesTheHandleAndTheTicksPerSize)
{
    struct Case
    {
        int count;
        QList<int> values; // slider value per position
        QList<int> ticks;
    };
    // With five sizes the ticks start 5 pixels into the track, at 308 + 5 = 313, and step by 80 /
    // 4 = 20 pixels, while the values step by 50 / 4 = 12.5 and lose their fraction: 0, 12, 25,
    // 37, 50. Four sizes end at 49 and 392, not at 50 and 393. A single size, and none at all,
    // leave one tick at 355.
    const Case table[] = {
        {5, {0, 12, 25, 37, 50}, {313, 333, 353, 373, 393}},
        {4, {0, 16, 33, 49}, {313, 339, 366, 392}},
        {1, {10}, {355}},
        {0, {0}, {355}},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(testing::Message() << c.count << " sizes");
        bar->SetResolutionCount(c.count);
        for (int p = 0; p < c.values.size(); ++p) {
            bar->SetCurIndex(p);
            EXPECT_EQ(SliderValue(), c.values[p]) << "position " << p;
        }
        EXPECT_EQ(bar->TickXs(), c.ticks);
    }
}

TEST_F(WifiBar, LabelShowsTheChosenSizeOnceFramesArrive)
{
    // Between the first two reads only the camera's flag changes; the text follows without a call
    // to the bar.
    camera.firstFrame = false;
    camera.position = 0;
    bar->SetResolutionCount(3);
    EXPECT_EQ(bar->ResolutionText(), QStringLiteral("0*0")) << "before the first frame";
    camera.firstFrame = true;
    EXPECT_EQ(bar->ResolutionText(), QStringLiteral("1920*1080"));
    bar->SetCurIndex(2);
    EXPECT_EQ(bar->ResolutionText(), QStringLiteral("640*480"));

    // Before the list: position -1 reads "0*0"; the next frame raises it to the first size.
    camera.position = -1;
    bar->SetCurIndex(-1);
    EXPECT_EQ(bar->ResolutionText(), QStringLiteral("0*0"));
    bar->UpdateResolutionLabel();
    EXPECT_EQ(bar->CurIndex(), 0);
    EXPECT_EQ(bar->ResolutionText(), QStringLiteral("1920*1080"));
}

TEST_F(WifiBar, ANewSizeRepaintsTheLabelAboveTheTrack)
{
    // Over a frozen picture nothing beneath the bar repaints it: the bar repaints its label itself.
    struct Paints : QObject
    {
        QRegion region;
        // Gathers the painted areas and returns false, so the bar still receives its paint events.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } paints;
    camera.position = 0;
    bar->SetResolutionCount(3);
    bar->show();
    // Runs the paints of the first show before the filter is installed; left pending, they would
    // be counted as the repaint of the first step.
    QApplication::processEvents();
    bar->installEventFilter(&paints);
    const QRect track = bar->ResolutionTrack();
    const QFontMetrics fm(bar->font());
    const int w = fm.horizontalAdvance(QStringLiteral("1920*1080"));
    // The label's box is centred on the track, its baseline 10 pixels above the track's middle,
    // and it reaches up by the font's ascent.
    const QRect label(track.center().x() - w / 2, track.center().y() - 10 - fm.ascent(), w, fm.ascent());
    const std::function<void()> steps[] = {
        [&] { camera.position = 1; bar->UpdateResolutionLabel(); }, // the camera moved
        [&] { bar->SetCurIndex(2); },                               // 114 served by the page
    };
    for (const auto &step : steps) {
        paints.region = QRegion();
        step();
        QApplication::processEvents();
        EXPECT_TRUE(paints.region.contains(label)) << "label not repainted";
    }
    paints.region = QRegion();
    // The camera still says 1 while the bar was last set to 2. That standing difference is not a
    // change, so this update must paint nothing.
    bar->UpdateResolutionLabel();
    QApplication::processEvents();
    EXPECT_TRUE(paints.region.isEmpty()) << "nothing changed, yet the bar repainted";
}

TEST_F(WifiBar, DisabledStepperDrawsItsButtonsDisabledAndIgnoresEverything)
{
    bar->SetResolutionCount(3);
    bar->SetCurIndex(0);
    QSignalSpy commands(bar.get(), &WifiDnToolbar::PostVBtCmd);
    QSignalSpy requests(bar.get(), &WifiDnToolbar::ResolutionRequested);
    bar->SetEnable(false);
    // The button states are read after this call, both here and after enabling again: 4 is the
    // disabled state, 0 the normal one.
    bar->OnBtState(CommandIds::None);
    EXPECT_EQ(bar->FindBtton(CommandIds::AddResolution)->GetState(), 4);
    EXPECT_EQ(bar->FindBtton(CommandIds::SubResolution)->GetState(), 4);
    Click(CommandIds::AddResolution);
    Click(CommandIds::SubResolution);
    EXPECT_EQ(commands.count(), 0);
    // On an enabled stepper a release this near the track's end would ask for the last size, so a
    // value still at 0 and no request show that the whole drag was ignored.
    const QPoint end = OnTrack(bar->ResolutionTrack().right() - 1);
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, end);
    QTest::mouseMove(bar.get(), end);
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, end);
    EXPECT_EQ(SliderValue(), 0);
    EXPECT_EQ(requests.count(), 0);
    (void)bar->grab(); // drawn in the default look, without a crash

    bar->SetEnable(true);
    bar->OnBtState(CommandIds::None);
    EXPECT_EQ(bar->FindBtton(CommandIds::SubResolution)->GetState(), 0);
    Click(CommandIds::SubResolution);
    EXPECT_EQ(commands.count(), 1);
    EXPECT_EQ(bar->CurIndex(), 0) << "the page steps the stepper, not the click";
}

TEST_F(WifiBar, ReleaseAsksOnlyForAnotherSizeAndSnapsToItsTick)
{
    bar->SetResolutionCount(5);
    bar->SetCurIndex(0);
    QSignalSpy requests(bar.get(), &WifiDnToolbar::ResolutionRequested);
    const QRect track = bar->ResolutionTrack();
    // The press lands just inside the track's start, where the handle stands at position 0, so the
    // helper suits only drags that begin with the first size applied.
    const auto drag = [&](int x) {
        QTest::mousePress(bar.get(), Qt::LeftButton, {}, OnTrack(track.left() + 1));
        QTest::mouseMove(bar.get(), OnTrack(x));
        QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, OnTrack(x));
    };
    // 308 + 3 = 311 is nearest to the tick at 313, which is position 0 already: nothing is asked
    // for and the handle returns to 0.
    drag(track.left() + 3); // on the applied tick
    EXPECT_EQ(requests.count(), 0);
    EXPECT_EQ(SliderValue(), 0);
    // 308 + 67 + 1 = 376 is three pixels from the tick at 373, so position 3 is asked for and the
    // handle snaps to its value, 37. Unlike a button click, the release moves CurIndex itself.
    drag(track.left() + track.width() * 3 / 4 + 1); // near the fourth tick
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(0).toInt(), 3);
    EXPECT_EQ(SliderValue(), 37);
    EXPECT_EQ(bar->CurIndex(), 3);
}

// What the screen shows after each release is what a whole repaint draws: one handle, at
// its tick. The bar's window keeps whatever was not repainted, so it is read back as shown.
TEST_F(WifiBar, AReleasedHandleLeavesNoSecondHandleOnScreen)
{
    bar->SetResolutionCount(5);
    bar->SetCurIndex(0);
    bar->show();
    // The screen can be read back only once the window is exposed; before that the grab might not
    // hold the bar.
    ASSERT_TRUE(waitFor([&] { return bar->windowHandle() && bar->windowHandle()->isExposed(); }, 10000));
    const QRect track = bar->ResolutionTrack();
    // Pending paints are delivered first, then the window's pixels are read as they stand. This
    // differs from bar->grab(), which draws the whole bar afresh and would hide a leftover handle.
    const auto shown = [&] {
        QApplication::processEvents();
        return bar->screen()->grabWindow(bar->winId()).toImage();
    };
    ASSERT_EQ(HandleCentres(shown(), track).size(), 1);
    // The ticks of positions 2 and 3 are at 353 and 373, so their midpoint is 363. Letting go at
    // 308 + 60 = 368 or 308 + 58 = 366 therefore gives 3, and 318 gives 0. The third release lands
    // on the size already applied, where the handle must still be put back on its tick.
    const struct
    {
        int at;       // where the pointer lets go, from the track's left
        int position; // the tick the handle snaps to
    } releases[] = {{10, 0}, {60, 3}, {58, 3}, {10, 0}};
    for (const auto &r : releases) {
        SCOPED_TRACE(testing::Message() << "let go at +" << r.at);
        // The handle's place is read anew in each round, because the release before may have left
        // it on another tick.
        const QPoint from = OnTrack(bar->GetResolutionSlider()->GetHandlePos().x() + 1);
        QTest::mousePress(bar.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(bar.get(), OnTrack(track.left() + r.at));
        // Without this step the dragged handle might not reach the window, and there would be no
        // old image for the release to clear.
        shown(); // the dragged handle is drawn where the pointer is
        QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, OnTrack(track.left() + r.at));
        EXPECT_EQ(bar->CurIndex(), r.position);
        const QList<int> onScreen = HandleCentres(shown(), track);
        // The fresh drawing is the reference: it must hold exactly one handle, and the screen must
        // show the same centre.
        const QList<int> repainted = HandleCentres(bar->grab().toImage(), track);
        ASSERT_EQ(repainted.size(), 1);
        EXPECT_EQ(onScreen, repainted);
    }
}

TEST_F(WifiBar, WithoutALayoutTheBarKeepsFrameSlidersAndLabel)
{
    // A layout file that cannot be found leaves the bar without buttons, but both sliders exist
    // and the bar can still be painted at its full size.
    bar = std::make_unique<WifiDnToolbar>(nullptr, camera.Readings(), QStringLiteral("/nonexistent/ToolBars.xml"));
    EXPECT_TRUE(bar->Bttons().isEmpty());
    ASSERT_NE(bar->GetSlider(), nullptr);
    ASSERT_NE(bar->GetResolutionSlider(), nullptr);
    camera.firstFrame = false;
    EXPECT_EQ(bar->ResolutionText(), QStringLiteral("0*0"));
    const QImage shot = bar->grab().toImage();
    EXPECT_EQ(shot.size(), bar->size());
}

TEST_F(WifiBar, FoldingKeepsTheBarsSize)
{
    (void)bar->grab(); // the fold handle is placed by the first paint
    const QSize size = bar->size();
    // Folding slides the bar down instead of shrinking it: x and size stay, and only the top moves
    // below its usual place.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, bar->GetArrowRect().center());
    EXPECT_TRUE(bar->IsCollapsed());
    EXPECT_EQ(bar->size(), size);
    EXPECT_EQ(bar->pos().x(), 0);
    EXPECT_GT(bar->pos().y(), bar->GetBarRect().top());
    // The arrow is looked up again for the second click, which must bring the bar back to exactly
    // its first position.
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, bar->GetArrowRect().center());
    EXPECT_FALSE(bar->IsCollapsed());
    EXPECT_EQ(bar->pos(), bar->GetBarRect().topLeft());
}

} // namespace
