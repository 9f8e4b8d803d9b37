// The video page's bottom toolbar and its pop-ups.
#include "BarTips.h"
#include "CommandIds.h"
#include "ICommandSink.h"
#include "LangPackage.h"
#include "QPicMoldWidget.h"
#include "QResolutionWidget.h"
#include "QScanBttonWidget.h"
#include "QTitleTip.h"
#include "QTureColorWidget.h"
#include "QVirBtton.h"
#include "QVirSlider.h"
#include "QWindDnToolbar.h"
#include "ScreenMetrics.h"
#include "TestTime.h"
#include "ToolbarLayout.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the toolbar and its pop-ups with synthetic mouse events and checks what comes out. The
// main bar answers by Qt signals, caught with QSignalSpy, while pop-up buttons call HandleBtnInd
// on the sink, which keeps the ids in click order. Geometry, button states, captions and painted
// pixels are then compared with fixed numbers for a 1024 x 768 screen, so the fixture's SetUp has
// to run before a bar is built.
class RecordingSink : public ICommandSink
{
public:
    void HandleBtnInd(int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

// sendEvent runs the handler before it returns, so a test can read signals and state on the next
// line without an event loop.
void Press(QWidget *w, QPoint p)
{
    // The left button is given twice: as the button that caused the event and as one held after
    // it. Release keeps the first and clears the second.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A drag step: no button caused the event, but the left one is held. Hover differs only in holding
// none.
void Move(QWidget *w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Hover(QWidget *w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Release(QWidget *w, QPoint p)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Click(QWidget *w, QPoint p)
{
    Press(w, p);
    Release(w, p);
}

// The ids come in the bar's own button order, not sorted, so a comparison with this list also
// checks the order.
std::vector<int> Ids(const QVirToolBar &bar)
{
    std::vector<int> ids;
    for (QVirBtton *b : bar.Bttons())
        ids.push_back(b->GetID());
    return ids;
}

class VideoBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before a test builds a bar, whose expected geometry is worked out from this
        // size.
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        main.resize(1024, 768);
    }
    // Parent of the bars and pop-ups. The tests make those on the stack, so they are destroyed
    // before this member and the parent never deletes them itself.
    QWidget main;
    RecordingSink sink;
};

TEST_F(VideoBar, EveryButtonClickLeavesAsItsCommand)
{
    QWindDnToolbar bar(&main);
    ASSERT_FALSE(bar.Bttons().isEmpty());
    // 768 - 69 puts the top at 699, so the bar fills the full width down to the screen's last row.
    EXPECT_EQ(bar.geometry(), QRect(0, 768 - 69, 1024, 69));
    QSignalSpy spy(&bar, &QWindDnToolbar::PostVBtCmd);
    for (QVirBtton *b : bar.Bttons()) {
        Click(&bar, b->GetRect().center());
        ASSERT_FALSE(spy.isEmpty()) << b->GetID();
        // takeLast removes the signal it reads. With one signal per click the spy is empty again
        // before the next, so the isEmpty check above speaks for the current button.
        EXPECT_EQ(spy.takeLast().at(0).toInt(), b->GetID());
        EXPECT_EQ(bar.GetLastBtnID(), b->GetID());
    }
    for (int id : {60, 90, 30, 31, 110, 112, 50, 70})
        EXPECT_NE(bar.FindBtton(id), nullptr) << id;
}

TEST_F(VideoBar, ZoomTrackDrivesTheZoomWithinTenToSixHundred)
{
    QWindDnToolbar bar(&main);
    QSignalSpy spy(&bar, &QWindDnToolbar::ZoomDragged);
    const QRect track = bar.GetTrackRect();
    // That is x 448, y 40, 90 wide and 5 high. QRect::right() is left + width - 1, here 537, and
    // the centre row is 42.
    EXPECT_EQ(track, QRect(1024 - 576, 10 + 15 + 15, 90, 5));
    // A press on the track already sets the zoom, before a move: the leftmost pixel gives the
    // minimum, 10.
    Press(&bar, QPoint(track.left(), track.center().y()));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.last().at(0).toInt(), 10);
    Move(&bar, QPoint(track.right(), track.center().y()));
    // Pixel 537 is the track's last one but still one short of its full width of 90, so the value
    // only has to be near 600; the exact maximum is asked for from 538 on.
    EXPECT_GT(spy.last().at(0).toInt(), 550);
    EXPECT_LE(spy.last().at(0).toInt(), 600);
    // Past either end the drag stops at the end's value, and the bar shows it.
    struct End { int x; int zoom; };
    // Measured from the track's left the stops are 90, 129, -1, -40 and 389. The last one leaves
    // the zoom at 600, which the check after the loop relies on.
    for (const End &e : {End{track.right() + 1, 600}, End{track.right() + 40, 600}, End{track.left() - 1, 10},
                         End{track.left() - 40, 10}, End{track.right() + 300, 600}}) {
        SCOPED_TRACE(e.x - track.left());
        // Row 45 is one below the track's last row, 44, and the drag still follows x there.
        Move(&bar, QPoint(e.x, track.center().y() + 3));
        EXPECT_EQ(spy.last().at(0).toInt(), e.zoom);
        EXPECT_EQ(bar.GetZoom(), e.zoom);
        EXPECT_EQ(bar.GetSlider()->GetValue(), e.zoom);
    }
    // The pointer is at half the track's width but 30 pixels under it. Had this x counted, the
    // zoom would fall to a middle value, so 600 shows that the move was ignored.
    Move(&bar, QPoint(track.center().x(), track.bottom() + 30)); // below the track: kept
    EXPECT_EQ(bar.GetZoom(), 600);
    Release(&bar, QPoint(track.center().x(), track.center().y()));
    const int moves = spy.size();
    // Move still reports the left button as held, so the bar has to end the drag on the release
    // itself and not by looking at the buttons of a later move.
    Move(&bar, QPoint(track.left() + 10, track.center().y())); // released: no more zoom
    EXPECT_EQ(spy.size(), moves);

    struct Case { int value; int shown; };
    // ChangZoomSlider limits its value: 5 becomes 10, 700 becomes 600 and 250 stays. SetZoomValue
    // below does not.
    for (const Case &c : {Case{5, 10}, Case{700, 600}, Case{250, 250}}) {
        bar.ChangZoomSlider(c.value);
        EXPECT_EQ(bar.GetZoom(), c.shown);
        EXPECT_EQ(bar.GetSlider()->GetValue(), c.shown);
    }
    bar.SetZoomValue(700); // taken as it stands
    EXPECT_EQ(bar.GetSlider()->GetValue(), 700);
}

TEST_F(VideoBar, ArrowFoldsAndUnfolds)
{
    QWindDnToolbar bar(&main);
    QImage canvas(bar.size(), QImage::Format_ARGB32);
    bar.render(&canvas); // the first paint places the arrow
    const QRect arrow = bar.GetArrowRect();
    ASSERT_FALSE(arrow.isEmpty());
    // 1024 * 0.8 is 819.2, cut to 819, plus 5 gives 824.
    EXPECT_EQ(arrow.left(), int(1024 * 0.8f) + 5);
    const QRect unfolded = bar.geometry();
    // One pixel inside the corner hits the arrow whatever its size. The rectangle was read while
    // unfolded, and the same point in the bar's own coordinates also has to hit when folded.
    Press(&bar, arrow.topLeft() + QPoint(1, 1));
    EXPECT_TRUE(bar.IsCollapsed());
    // Folding keeps the bottom edge and the width: 21 rows from 747 down.
    EXPECT_EQ(bar.geometry(), QRect(0, 768 - 21, 1024, 21));
    Press(&bar, arrow.topLeft() + QPoint(1, 1));
    EXPECT_FALSE(bar.IsCollapsed());
    EXPECT_EQ(bar.geometry(), unfolded);
    // Folds once more, so that the unfolding checked below can only come from SetScreenRect.
    Press(&bar, arrow.topLeft() + QPoint(1, 1));
    bar.SetScreenRect(QRect(0, 0, 1024, 768)); // a new layout unfolds
    EXPECT_FALSE(bar.IsCollapsed());
    EXPECT_EQ(bar.height(), 69);
}

TEST_F(VideoBar, DisabledCameraButtonsStayDisabledThroughStateRefreshes)
{
    QWindDnToolbar bar(&main);
    QSignalSpy spy(&bar, &QWindDnToolbar::PostVBtCmd);
    bar.SetCameraBtnsEnable(false);
    // The second round refreshes the states after a click on a disabled button, so neither the
    // refresh nor the click may bring a camera button back.
    for (int round = 0; round < 2; ++round) {
        bar.OnBtState(CommandIds::FitWindow);
        for (QVirBtton *b : bar.Bttons()) {
            const bool camera = QList<int>{115, 90, 10, 92, 93, 100}.contains(b->GetID());
            // Camera buttons must show state 4, the disabled one. The last clicked button is
            // compared with itself, so its state is left open; the others must be at 0.
            EXPECT_EQ(b->GetState(), camera ? 4 : (b->GetID() == bar.GetLastBtnID() ? b->GetState() : 0))
                << b->GetID();
        }
        if (QVirBtton *b = bar.FindBtton(CommandIds::PausePreview))
            Click(&bar, b->GetRect().center());
    }
    EXPECT_TRUE(spy.isEmpty());
    bar.SetCameraBtnsEnable(true);
    // The enabled look is read after a refresh, which has to give state 0 now that the buttons are
    // no longer held disabled.
    bar.OnBtState(CommandIds::None);
    if (QVirBtton *b = bar.FindBtton(CommandIds::PausePreview))
        EXPECT_EQ(b->GetState(), 0);
}

TEST_F(VideoBar, AutoCropAndSelectButtonsShowTheirFlags)
{
    QWindDnToolbar bar(&main);
    bool crop = true;
    ViewMode mode = ViewMode::Select;
    // The lambdas hold references to the locals, so changing crop or mode is enough; the next
    // OnBtState asks again. Both locals must outlive the calls.
    bar.SetStateSources([&] { return mode; }, [&] { return crop; });
    bar.OnBtState(CommandIds::None);
    const auto &list = bar.Bttons();
    // Guards the index size - 2 used below: the auto-crop button is the last one and the select
    // button stands just before it.
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list.last()->GetState(), 2);
    EXPECT_EQ(list.last()->GetCaption(), QStringLiteral("STRING_DisAtuoCorrecAndCut"));
    EXPECT_EQ(list[list.size() - 2]->GetCaption(), QStringLiteral("STRING_DisRTSelected"));
    crop = false;
    mode = ViewMode::Move;
    bar.OnBtState(CommandIds::None);
    EXPECT_EQ(list.last()->GetState(), 0);
    EXPECT_EQ(list[list.size() - 2]->GetCaption(), QStringLiteral("STRING_RECT_SELECT"));
}

TEST_F(VideoBar, ValueToIndexTakesTheNearestSizeWithLowerTies)
{
    struct Case { int count; int value; int index; };
    // The sizes are spread evenly over 0 to 50. With 3 sizes they lie at 0, 25 and 50, so 12 gives
    // 1 and 13 gives 2. With 6 the step is 10, and 15, halfway between 10 and 20, goes to the
    // lower, index 2. With 4 the step is the true 16.67, not 16: 25 is then an exact tie and gives
    // 2, where a whole step would give 3. Values outside the range go to the first or last size.
    const Case table[] = {
        {1, 0, 1},  {1, 50, 1},  {2, 25, 1},  {2, 26, 2},  {2, -7, 1}, {3, 12, 1}, {3, 13, 2},
        {3, 37, 2}, {3, 38, 3},  {4, 8, 1},   {4, 9, 2},   {4, 25, 2}, {4, 26, 3}, {4, 60, 4},
        {5, 6, 1},  {5, 7, 2},   {5, 44, 5},  {6, 5, 1},   {6, 6, 2},  {6, 15, 2}, {6, 45, 5},
        {6, 46, 6}, {6, -20, 1}, {6, 80, 6},
    };
    for (const Case &c : table) {
        QResolutionWidget res(&main, &sink, c.count, {});
        EXPECT_EQ(res.ValueToIndex(c.value), c.index) << c.count << " sizes, value " << c.value;
    }
}

TEST_F(VideoBar, ResolutionReleaseChoosesOnceAndSnaps)
{
    // The callback takes an index from 0, so the fourth size is i = 3: 2560 by 1920, as the label
    // shows below.
    QResolutionWidget res(&main, &sink, 4, [](int i) { return QSize(640 * (i + 1), 480 * (i + 1)); });
    QSignalSpy spy(&res, &QResolutionWidget::ResolutionChosen);
    const QRect track = res.GetTrackRect();
    const int y = track.center().y();
    Press(&res, QPoint(track.left() + 1, y));
    Release(&res, QPoint(track.right() - 1, y));
    ASSERT_EQ(spy.size(), 1);
    // The signal counts from 0, while ValueToIndex and GetCurrent count from 1: the fourth size is
    // 3 here.
    EXPECT_EQ(spy.last().at(0).toInt(), 3);
    // The division is whole, 50 / 3 = 16, so the last of four sizes rests at 48 and not at the
    // slider's end, 50.
    EXPECT_EQ(res.GetSlider()->GetValue(), 48); // 3 * (50 / 3)
    EXPECT_EQ(res.GetLabel(), QStringLiteral("2560*1920"));
    Press(&res, QPoint(track.right() - 2, y));
    Release(&res, QPoint(track.right() - 2, y)); // the same size again
    EXPECT_EQ(spy.size(), 1);

    // With no sizes at all a drag chooses nothing, and the current index is still held at 1
    // however far below it is set or stepped.
    QResolutionWidget none(&main, &sink, 0, {});
    QSignalSpy noneSpy(&none, &QResolutionWidget::ResolutionChosen);
    Press(&none, QPoint(track.left() + 1, y));
    Release(&none, QPoint(track.right() - 1, y));
    EXPECT_TRUE(noneSpy.isEmpty());
    none.SetCurIndex(-5);
    EXPECT_EQ(none.GetCurrent(), 1);
    none.StepIndex(-3);
    EXPECT_EQ(none.GetCurrent(), 1);
}

TEST_F(VideoBar, OneSizeDisablesTheStepButtons)
{
    QResolutionWidget res(&main, &sink, 4, {});
    ASSERT_NE(res.FindBtton(CommandIds::AddResolution), nullptr);
    res.ChangPixCount(1);
    EXPECT_FALSE(res.FindBtton(CommandIds::AddResolution)->IsEnabled());
    EXPECT_FALSE(res.FindBtton(CommandIds::SubResolution)->IsEnabled());
    res.SliderToIndex(0);
    // With one size there is no gap between sizes to divide 50 by; the slider goes to its end
    // instead.
    EXPECT_EQ(res.GetSlider()->GetValue(), 50);
    // Disabling is not final: a later count above one enables the buttons again.
    res.ChangPixCount(3);
    EXPECT_TRUE(res.FindBtton(CommandIds::AddResolution)->IsEnabled());
}

TEST_F(VideoBar, PopupClicksReachThePageHandler)
{
    QTureColorWidget colour(&main, &sink);
    QPicMoldWidget picMode(&main, &sink);
    QResolutionWidget res(&main, &sink, 4, {});
    QScanBttonWidget scan(&main, &sink);
    EXPECT_EQ(Ids(colour), (std::vector<int>{21, 22, 23, 24}));
    EXPECT_EQ(Ids(picMode), (std::vector<int>{101, 102, 103}));
    EXPECT_EQ(Ids(scan), (std::vector<int>{61, 63, 62}));
    // The pop-ups are handled as widgets for the clicks and as QVirToolBar for their buttons,
    // hence the cast. The order of this list sets the order of ids expected below.
    for (QWidget *w : std::initializer_list<QWidget *>{&colour, &picMode, &res, &scan})
        for (QVirBtton *b : dynamic_cast<QVirToolBar *>(w)->Bttons())
            Click(w, b->GetRect().center());
    EXPECT_EQ(sink.ids, (std::vector<int>{21, 22, 23, 24, 101, 102, 103, 113, 114, 61, 63, 62}));
    picMode.SetEnable(false);
    Click(&picMode, picMode.FindBtton(CommandIds::PicVideoMode)->GetRect().center());
    // The total stays at the 4 + 3 + 2 + 3 ids collected before, so the disabled pop-up passed
    // nothing on.
    EXPECT_EQ(sink.ids.size(), 12u);
}

// The colour modes by the numbers the device interface and the layouts' buttons know them by:
// each way between a button, a mode and its number, and the mark under the mode's button.
TEST_F(VideoBar, ColourModesMatchTheirButtonsNumbersAndMarks)
{
    using enum ColorMode;
    // The marks are 45 pixels apart: 10, 55, 100, 145. Each must equal the left edge of its mode's
    // button, so moving a button in the layout moves the expected mark too.
    const struct {
        int button;
        ColorMode mode;
        int number; // the device interface's
        int markLeft;
    } table[] = {{21, Color, 0, 10}, {22, Inverse, 1, 55}, {23, Gray, 2, 100}, {24, Binary, 3, 145}};
    QTureColorWidget colour(&main, &sink);
    for (const auto &c : table) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(CommandIds::ColorModeOfButton(c.button), c.mode);
        EXPECT_EQ(CommandIds::ColorModeButton(c.mode), c.button);
        EXPECT_EQ(ColorModeIndex(c.mode), c.number);
        EXPECT_EQ(kColorModes[size_t(c.number)], c.mode);
        colour.SetColorMode(c.mode);
        EXPECT_EQ(colour.MarkLeft(), c.markLeft);
        const QVirBtton *button = colour.FindBtton(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(colour.MarkLeft(), button->GetRect().left());
    }
    // Numbers outside 21 to 24, among them 25 just past the end, must give no mode instead of a
    // nearby one.
    for (int other : {0, CommandIds::ColorMode, 25, CommandIds::MarkSelect})
        EXPECT_EQ(CommandIds::ColorModeOfButton(other), std::nullopt) << other;
}

TEST_F(VideoBar, PopupsSitAboveTheBar)
{
    QTureColorWidget colour(&main, &sink);
    QPicMoldWidget picMode(&main, &sink);
    QResolutionWidget res(&main, &sink, 4, {});
    QScanBttonWidget scan(&main, &sink);
    // The origin is deliberately not zero: were it added, the pop-ups would stand at y 628 instead
    // of 608, and x would shift by 50.
    const QRect screen(50, 20, 1024, 768); // only the size counts
    colour.SetScreenRect(screen);
    picMode.SetScreenRect(screen);
    res.SetScreenRect(screen);
    scan.SetScreenRect(screen);
    EXPECT_EQ(colour.geometry(), QRect(0, 608, 207, 115));
    EXPECT_EQ(picMode.geometry(), QRect(120, 608, 162, 115));
    EXPECT_EQ(res.geometry(), QRect(263, 608, 205, 115));
    EXPECT_EQ(scan.geometry(), QRect(735, 608, 162, 115));
    // A press in the strip right of the panel rectangle is not a button press.
    Click(&colour, QPoint(200, 80));
    EXPECT_TRUE(sink.ids.empty());
}

TEST_F(VideoBar, ScanPopupShowsRunningStates)
{
    QScanBttonWidget scan(&main, &sink);
    bool autoScan = true, running = true;
    // Both flags are read through references, so the one assignment below turns both off before
    // the next refresh.
    scan.SetStateSources([&] { return autoScan; }, [&] { return running; });
    scan.OnBtState(CommandIds::None);
    EXPECT_EQ(scan.FindBtton(CommandIds::MoreScan)->GetState(), 2);
    EXPECT_EQ(scan.FindBtton(CommandIds::MoreScan)->GetCaption(), QStringLiteral("STRING_StopMoreScan"));
    EXPECT_EQ(scan.FindBtton(CommandIds::RecognScan)->GetCaption(), QStringLiteral("STRING_StopRecognScan"));
    // The single scan keeps state 0 while both flags are on; only the other two buttons change.
    EXPECT_EQ(scan.FindBtton(CommandIds::ScanOnce)->GetState(), 0);
    autoScan = running = false;
    scan.OnBtState(CommandIds::None);
    EXPECT_EQ(scan.FindBtton(CommandIds::MoreScan)->GetCaption(), QStringLiteral("STRING_MoreScan"));
    EXPECT_EQ(scan.FindBtton(CommandIds::MoreScan)->GetState(), 0);
}

} // namespace

// The bar stands at the screen's bottom edge: every button's balloon must stand
// above it, on the screen, at both program sizes and in both languages.
// A bar read from either program's layout file, every node a button.
class LayoutBar : public QWindDnToolbar
{
public:
    // Takes the layout path as a parameter, so one test body can run over both programs' files.
    LayoutBar(QWidget *parent, const QString &path)
        : QWindDnToolbar(parent, Shape{GetAvailableRect(), 2, false, 576, {}, true, false, path})
    {
    }
};

// Near-white pixels: the glyph of a button, in the button's rectangle.
QList<QPoint> GlyphPixels(const QImage &img, QRect r)
{
    QList<QPoint> out;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The limit of 230 picks the glyph's bright core. Kept accepts 200, so a state's
            // picture may dim the glyph a little without losing it.
            if (c.red() >= 230 && c.green() >= 230 && c.blue() >= 230)
                out << QPoint(x, y);
        }
    return out;
}

// How much of the normal glyph a state's picture keeps.
double Kept(const QList<QPoint> &normal, const QImage &img)
{
    // Avoids dividing by zero, and the 0 fails the 0.8 limit instead of passing an empty glyph.
    if (normal.isEmpty())
        return 0;
    int kept = 0;
    for (const QPoint &p : normal) {
        const QColor c = img.pixelColor(p);
        // The comparison adds 1 or 0. With 100 normal pixels and 85 still bright the result is
        // 0.85, enough for the test's 0.8.
        kept += c.red() >= 200 && c.green() >= 200 && c.blue() >= 200;
    }
    return double(kept) / normal.size();
}

// Hovered and pressed, every picture button of both programs' bars still shows its own
// glyph; Pause shows the play or pause picture it has at the time.
TEST_F(VideoBar, HoverAndDownKeepEachButtonsGlyph)
{
    const QString source = qEnvironmentVariable("LUMARO_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    for (const QString &path : {ToolbarLayout::kToolBarsPath, source + QStringLiteral("/res/wifi/UI/resource/UI/ToolBars.xml")}) {
        SCOPED_TRACE(path.toStdString());
        LayoutBar bar(&main, path);
        int checked = 0;
        for (bool playing : {true, false}) {
            bar.SetPlayState(playing);
            for (QVirBtton *b : bar.Bttons()) {
                // Skips buttons without a picture or a place. The second pass, with playing false,
                // looks only at button 90, since the others were checked in the first.
                if (!b->GetNormalPixmap() || b->GetRect().isEmpty() || (!playing && b->GetID() != 90))
                    continue;
                SCOPED_TRACE(b->GetID());
                const QRect r = b->GetRect();
                // The reference picture has to be taken in the normal state, before the hover
                // changes it.
                b->SetState(0);
                const QList<QPoint> normal = GlyphPixels(bar.grab().toImage(), r);
                if (normal.size() < 10)
                    continue; // a coloured glyph (the colour mode's)
                Hover(&bar, r.center());
                ASSERT_EQ(b->GetState(), 3);
                EXPECT_GE(Kept(normal, bar.grab().toImage()), 0.8) << "hover";
                // The down look is set directly, with no press, so only the painting is tested and
                // no command is involved.
                b->SetState(2);
                EXPECT_GE(Kept(normal, bar.grab().toImage()), 0.8) << "down";
                b->SetState(0);
                ++checked;
            }
        }
        // Since buttons may be skipped above, this keeps the test from passing with hardly any of
        // them compared.
        EXPECT_GT(checked, 10);
    }
}

// Counts the paints a widget gets.
class PaintCount : public QObject
{
public:
    // Qt drops the filter when this object is destroyed, so it needs no removal by hand.
    explicit PaintCount(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint;
        // False lets the event go on to the widget, which still paints as usual.
        return false;
    }
    int paints = 0;
};

// A hovered button of either program's bar, clicked before or not, loses its hover look when
// the pointer leaves the bar or rests on the bar where no button is, and the bar repaints to
// show it: no move follows that would.
TEST_F(VideoBar, AHoverLookGoesWithThePointerAndIsRepainted)
{
    const QString source = qEnvironmentVariable("LUMARO_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    // A child widget gets no paint events while its window is hidden, so the window has to be on
    // screen before paints can be counted.
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    for (const QString &path : {ToolbarLayout::kToolBarsPath, source + QStringLiteral("/res/wifi/UI/resource/UI/ToolBars.xml")}) {
        for (int id : {CommandIds::FitWindow, CommandIds::AddResolution, CommandIds::AutoCrop}) {
            for (bool clicked : {false, true}) {
                for (bool leave : {true, false}) {
                    SCOPED_TRACE(testing::Message() << path.toStdString() << " button " << id << (clicked ? " clicked" : "")
                                                    << (leave ? ", the bar left" : ", on the bar's frame"));
                    LayoutBar bar(&main, path);
                    // A child made after its parent was shown stays hidden until it is shown
                    // itself.
                    bar.show();
                    QVirBtton *b = bar.FindBtton(id);
                    if (!b)
                        continue;
                    // Two pixels from the left edge, level with the button. The loop below makes
                    // sure that no button covers this point.
                    const QPoint frame(2, b->GetRect().center().y());
                    for (QVirBtton *other : bar.Bttons())
                        ASSERT_FALSE(other->GetRect().contains(frame)) << other->GetID();
                    if (clicked)
                        Click(&bar, b->GetRect().center());
                    Hover(&bar, b->GetRect().center());
                    ASSERT_EQ(b->GetState(), 3);
                    // Lets the paints owed to the show, click and hover happen before the counter
                    // is installed; otherwise they could be taken for the repaint under test.
                    QApplication::processEvents();
                    PaintCount count(&bar);
                    if (leave) {
                        // Sent by hand because Hover moves no real pointer, so no leave would come
                        // from the window system.
                        QEvent e(QEvent::Leave);
                        QApplication::sendEvent(&bar, &e);
                    } else {
                        Hover(&bar, frame);
                    }
                    for (QVirBtton *other : bar.Bttons())
                        EXPECT_NE(other->GetState(), 3) << other->GetID() << " still looks hovered";
                    // A repaint asked for with update() comes later through the event loop, so the
                    // test waits for it, up to a scaled second.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return count.paints > 0; }, ScaledMs(1000)))
                        << "nothing paints the new look";
                }
            }
        }
    }
}

TEST(VideoBarTips, EveryTipStandsAboveItsButtonOnTheScreen)
{
    CheckEveryTip<QWindDnToolbar>({QSize(1024, 768), QSize(1920, 1080)}, 6, [](const ShownTip &t) {
        EXPECT_TRUE(t.ownWindow);
        EXPECT_TRUE(t.screen.contains(t.balloon))
            << t.balloon.x() << "," << t.balloon.y() << " " << t.balloon.width() << "x" << t.balloon.height();
        // The balloon may cover the button's upper half but must not reach below its centre.
        EXPECT_LE(t.balloon.bottom(), t.button.center().y());
    });
}
