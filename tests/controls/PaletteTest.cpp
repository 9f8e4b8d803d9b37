// The annotation palette and its shape pop-up: click tables, pop-ups opening and
// closing, pen choices reaching the pen store, placement and collapse geometry.
#include "FakeMarkToolBarHost.h"

#include "BuildTraits.h"
#include "CommandIds.h"
#include "QTitleTip.h"
#include "TestTime.h"

#include "IBtEvent.h"
#include "QColorSet.h"
#include "QCurtain.h"
#include "QGeometryWidget.h"
#include "QLineThickWidget.h"
#include "QLinesStyleWidget.h"
#include "QSetOpcity.h"
#include "QVirBtton.h"
#include "QWinMarkToolBar.h"
#include "ScreenMetrics.h"
#include "ShapeCheck.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Cuts to whole pixels and does not round: 356 · 1.40625 = 500.625 gives 500, where rounding would
// give 501. Expected positions need the same cut at the same step as the palette's.
int T(double v) { return int(v); }

// A screen with the scale factor it must give; SetUp checks that the two belong together before a
// palette is built.
struct Scale
{
    double s;
    QRect screen;
};

// Holds a shown palette, its fake host and a spy on its command signal. The order of the members
// matters: the spy and the palette are destroyed before the host the palette works with.
class PaletteTest : public ::testing::TestWithParam<Scale>
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(GetParam().screen, GetParam().screen);
        ASSERT_DOUBLE_EQ(GetScaleFactor(), GetParam().s);
        Make();
    }
    // Also called by tests that want a fresh palette on a changed host. The spy is attached after
    // the window is shown, so signals from construction and first showing are not counted.
    void Make()
    {
        bar = std::make_unique<QWinMarkToolBar>(&host);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        spy = std::make_unique<QSignalSpy>(bar.get(), &QWinMarkToolBar::PostMarkVBtCmd);
    }
    void Press(QWidget *w, QPoint p)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, p);
        QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    }
    // Aims at the button's centre through its current rectangle, so it works at both scales. The
    // id must be one the palette has, as the result of the search is used unchecked.
    void Click(int uID) { Press(bar.get(), bar->FindBtton(uID)->GetRect().center()); }
    // Inside the bar's frame, on no button and off the handle.
    QPoint Gap() const { return QPoint(bar->GetBarRect().width() - 3, 2); }
    // Names the visible pop-ups in the fixed order of the table, not in the order they were
    // opened. The curtain counts as one of them.
    QStringList OpenPopups() const
    {
        QStringList open;
        const std::pair<const char *, QWidget *> popups[] = {
            {"colour", bar->GetColorSet()}, {"opacity", bar->GetOpcitySet()}, {"style", bar->GetLineStyle()},
            {"width", bar->GetLineThick()}, {"shape", bar->GetGeometry()},   {"curtain", bar->GetCurtain()}};
        for (auto [name, w] : popups)
            if (w->isVisible())
                open << name;
        return open;
    }
    // The ids sent since the spy was made or last cleared, in order; the id is the signal's first
    // argument.
    QList<int> Emitted() const
    {
        QList<int> ids;
        for (const QList<QVariant> &args : *spy)
            ids << args.at(0).toInt();
        return ids;
    }

    FakeMarkToolBarHost host;
    std::unique_ptr<QWinMarkToolBar> bar;
    std::unique_ptr<QSignalSpy> spy;
};

// Runs each button on a palette of its own, so no row depends on the one before.
TEST_P(PaletteTest, ClickTable)
{
    struct Case
    {
        int u;
        int tool;        // current tool afterwards
        QString popup;   // the one pop-up open afterwards, or none
        int emitted;
        int toolType;    // the pen store's tool type afterwards (0 untouched)
        ViewMode liveMode; // the live view's mode afterwards (Move: untouched)
    };
    using enum ViewMode;
    // Three groups show here. Buttons 121 to 128 become the current tool, and 122 to 124 also set
    // the pen store's type 1 to 3. Button 127 sends the current shape, 202, in place of its own id
    // and is the one row that switches the live view to Draw. From 129 on the select tool, 121,
    // stays current, and 129 to 133 open something.
    const Case cases[] = {
        {121, 121, "", 121, 0, Move},        {122, 122, "", 122, 1, Move},        {123, 123, "", 123, 2, Move},
        {124, 124, "", 124, 3, Move},        {125, 125, "", 125, 0, Move},        {126, 126, "", 126, 0, Move},
        {127, 127, "shape", 202, 5, Draw},   {128, 128, "", 128, 0, Move},        {129, 121, "colour", 129, 0, Move},
        {130, 121, "opacity", 130, 0, Move}, {131, 121, "style", 131, 0, Move},   {132, 121, "width", 132, 0, Move},
        {133, 121, "curtain", 133, 0, Move}, {134, 121, "", 134, 0, Move},        {135, 121, "", 135, 0, Move},
        {136, 121, "", 136, 0, Move},
    };
    const std::pair<const char *, BuildTraits> programs[] = {{"USB", BuildTraits::usb()}, {"Wi-Fi", BuildTraits::wifi()}};
    for (const auto &[program, traits] : programs) {
        // The guard has to be in force before Make, so that the palette is built and clicked as
        // this program's.
        BuildTraits::TestGuard guard(traits);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << program << " " << c.u);
            // Assigned over the old host, so the address the palette holds stays valid while the
            // logs and pen values go back to their defaults.
            host = FakeMarkToolBarHost();
            Make();
            Click(c.u);
            EXPECT_EQ(bar->GetCurToolID(), c.tool);
            // The last button is the one pressed, even for 127, where the id sent is 202.
            EXPECT_EQ(bar->GetCurBtnID(), c.u);
            EXPECT_EQ(OpenPopups(), c.popup.isEmpty() ? QStringList() : QStringList{c.popup});
            EXPECT_EQ(Emitted(), QList<int>{c.emitted});
            EXPECT_EQ(host.toolType, c.toolType);
            EXPECT_EQ(host.liveViewMode, c.liveMode);
            EXPECT_EQ(host.calls.value(0), "layers") << "the screen layers follow every click first";
            // The current tool alone is drawn down, at the click, before the pointer moves on.
            for (QVirBtton *b : bar->Bttons())
                EXPECT_EQ(b->GetState(), b->GetID() == c.tool ? 2 : 0) << b->GetID();
            // A page change gives the select tool back through the same click: it shows so.
            bar->OnBtClick(CommandIds::MarkSelect);
            for (QVirBtton *b : bar->Bttons())
                EXPECT_EQ(b->GetState(), b->GetID() == CommandIds::MarkSelect ? 2 : 0) << "after a page change, " << b->GetID();
        }
    }
}

// Opens pop-ups one after another on the same palette. A press spares the pop-up of the last
// clicked button, and the steps differ in which button that is.
TEST_P(PaletteTest, APressClosesEveryPopupButTheLastClickedOnes)
{
    Click(CommandIds::MarkColor);
    EXPECT_EQ(OpenPopups(), QStringList{"colour"});
    Click(CommandIds::MarkLineType);
    EXPECT_EQ(OpenPopups(), QStringList{"style"});
    // A pop-up left open elsewhere closes at a press on no button; the last clicked
    // button's own pop-up stays.
    bar->GetOpcitySet()->show();
    Press(bar.get(), Gap());
    EXPECT_EQ(OpenPopups(), QStringList{"style"});
    // Two ids for three presses: the one on the gap closed a pop-up but sent nothing.
    EXPECT_EQ(Emitted(), (QList<int>{129, 131}));
    // Delete has no pop-up of its own, so once it is the last clicked button nothing is spared.
    Click(CommandIds::MarkDelete);
    EXPECT_TRUE(OpenPopups().isEmpty());
    // The drawing surfaces close them by force.
    Click(CommandIds::MarkLineWidth);
    // With false the last clicked button's pop-up is spared, as at a press on the palette; true
    // closes that one too.
    bar->HideLineThick(false);
    EXPECT_EQ(OpenPopups(), QStringList{"width"});
    bar->HideLineThick(true);
    EXPECT_TRUE(OpenPopups().isEmpty());
    // Other buttons leave the curtain alone: it closes by its own box only.
    Click(CommandIds::MarkCurtain);
    Click(CommandIds::MarkSelect);
    EXPECT_EQ(OpenPopups(), QStringList{"curtain"});
}

TEST_P(PaletteTest, APopupsButtonClosesItAgainAndTheSurfacesCloseEveryPopup)
{
    // The curtain's button is left out, as the curtain does not close with the pop-ups.
    const std::pair<int, QString> buttons[] = {
        {127, "shape"}, {129, "colour"}, {130, "opacity"}, {131, "style"}, {132, "width"}};
    for (const auto &[u, name] : buttons) {
        SCOPED_TRACE(u);
        Click(u);
        EXPECT_EQ(OpenPopups(), QStringList{name});
        Click(u);
        EXPECT_TRUE(OpenPopups().isEmpty()) << "the second press closes it";
        // Opened a third time so that HidePopups has something to close. Each round ends with
        // nothing open, which the next one relies on.
        Click(u);
        EXPECT_EQ(OpenPopups(), QStringList{name});
        // A drawing surface's press closes it by force.
        bar->HidePopups();
        EXPECT_TRUE(OpenPopups().isEmpty());
    }
}

// Follows a choice from the pop-up through the palette to the signal. The last button becomes the
// shape's id while the current tool stays the shape tool.
TEST_P(PaletteTest, ShapesPassThroughThePaletteAndThePopupClosesAfterAChoice)
{
    Click(CommandIds::MarkShape);
    EXPECT_EQ(Emitted(), QList<int>{202});
    QGeometryWidget *shapes = bar->GetGeometry();
    ASSERT_TRUE(shapes->isVisible());
    for (int shape : {204, 204, 201}) { // the current shape again is passed on again
        // Cleared each time so that the second 204 has to send its own signal and cannot pass on
        // the first one's.
        spy->clear();
        Press(shapes, shapes->FindBtton(shape)->GetRect().center());
        EXPECT_EQ(Emitted(), QList<int>{shape});
        EXPECT_EQ(bar->GetCurBtnID(), shape);
        EXPECT_EQ(bar->GetCurToolID(), CommandIds::MarkShape);
        EXPECT_EQ(bar->GetCurShapeID(), shape);
        EXPECT_TRUE(shapes->isVisible()) << "a choice leaves the pop-up open";
    }
    // After a choice the last button is 201 and no longer 127, so this press spares nothing. In
    // the test above, a pop-up opened and not used stayed open at the same press.
    Press(bar.get(), Gap());
    EXPECT_FALSE(shapes->isVisible());
    spy->clear();
    Click(CommandIds::MarkShape);
    // The shape button sends the shape chosen last; at the start of the test the same click sent
    // 202.
    EXPECT_EQ(Emitted(), QList<int>{201});
}

// A drawing surface's press closes the pop-ups, chosen in or left unused, and the tool and
// last button it draws by are those of the choices made: a pop-up opened and left alone
// changes neither.
TEST_P(PaletteTest, ASurfacesPressClosesEachPopupChosenInOrNot)
{
    Click(CommandIds::MarkPen1); // a pen, whose settings the pop-ups change
    // A pop-up's button and one valid choice in it. The choices press on the pop-ups themselves,
    // so each pop-up must be open when its function is called.
    struct Case
    {
        int button;
        std::function<void()> choose;
    };
    const Case cases[] = {
        {127, [&] { Press(bar->GetGeometry(), bar->GetGeometry()->FindBtton(CommandIds::ShapeStar)->GetRect().center()); }},
        {129, [&] { Press(bar->GetColorSet(), bar->GetColorSet()->CellRect(1, 1).center()); }},
        {130, [&] { Press(bar->GetOpcitySet(), bar->GetOpcitySet()->TrackRect().center()); }},
        {131, [&] { Press(bar->GetLineStyle(), bar->GetLineStyle()->GetItemRect(LineWave).center()); }},
        {132, [&] { Press(bar->GetLineThick(), bar->GetLineThick()->GetItemRect(20).center()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Opens each pop-up four times: chosen in then unused, and unused then chosen. What a
        // choice leaves behind must not disturb the next opening, nor the other way round.
        for (bool chooseFirst : {true, false}) {
            for (bool chosen : {chooseFirst, !chooseFirst}) {
                // This has to open the pop-up, although the same button may have been the last one
                // clicked: closing by HidePopups must not make the next click count as a second
                // press.
                Click(c.button);
                ASSERT_EQ(OpenPopups().size(), 1);
                if (chosen)
                    c.choose();
                EXPECT_EQ(OpenPopups().size(), 1) << "a choice leaves the pop-up open";
                // Read after the choice and before the close, so the checks below cover the close
                // alone. A choice may well change the last button; closing may not.
                const int tool = bar->GetCurToolID();
                const int button = bar->GetCurBtnID();
                bar->HidePopups();
                EXPECT_TRUE(OpenPopups().isEmpty());
                EXPECT_EQ(bar->GetCurToolID(), tool);
                EXPECT_EQ(bar->GetCurBtnID(), button);
            }
        }
    }
}

// The shape button shows the current shape: the rectangle at start, then each choice.
TEST_P(PaletteTest, ShapeButtonShowsTheChosenShape)
{
    QGeometryWidget *shapes = bar->GetGeometry();
    // Compares the two buttons' normal pictures pixel by pixel.
    const auto shows = [&](int shape) {
        return bar->FindBtton(CommandIds::MarkShape)->GetNormalPixmap()->toImage() == shapes->FindBtton(shape)->GetNormalPixmap()->toImage();
    };
    EXPECT_TRUE(shows(202));
    Click(CommandIds::MarkShape);
    // The start shape, 202, is not in the list, so the check that its picture is gone holds for
    // each step. The pop-up is opened once and stays open through all three choices.
    for (int shape : {204, 201, 205}) {
        SCOPED_TRACE(shape);
        Press(shapes, shapes->FindBtton(shape)->GetRect().center());
        EXPECT_TRUE(shows(shape));
        EXPECT_FALSE(shows(202));
    }
}

// Ids from the wheel come in by OnBtClick without a button on the palette. Such an id becomes the
// last button and is sent on, while the pen stays the current tool.
TEST_P(PaletteTest, WheelCommandsAreRecordedAndEmittedOnly)
{
    Click(CommandIds::MarkPen2);
    host.calls.clear();
    spy->clear();
    bar->OnBtClick(CommandIds::RectSelect);
    EXPECT_EQ(bar->GetCurBtnID(), 50);
    EXPECT_EQ(bar->GetCurToolID(), CommandIds::MarkPen2);
    EXPECT_EQ(Emitted(), QList<int>{50});
    EXPECT_EQ(host.calls, QStringList{"layers"});
    EXPECT_TRUE(OpenPopups().isEmpty());
}

// Percent becomes an alpha of 0 to 255, cut to a whole number: 50 gives 127.5 and so 127, 33 gives
// 84.15 and so 84. The pen store's type picks the tool: 2 gives 123 and 6 gives 126, both in Draw,
// while 0 leaves the select tool and the Move mode.
TEST_P(PaletteTest, PenSettersReachThePenStore)
{
    struct Case { int toolType; int percent; QString call; int tool; ViewMode liveMode; };
    using enum ViewMode;
    const Case cases[] = {
        {2, 50, "alpha 2 127", 123, Draw}, {2, 100, "alpha 2 255", 123, Draw}, {2, 0, "alpha 2 0", 123, Draw},
        {6, 33, "alpha 6 84", 126, Draw},  {0, 50, "alpha 0 127", 121, Move},
    };
    for (const Case &c : cases) {
        host = FakeMarkToolBarHost();
        // Has to follow the assignment above, which puts the type back to its default.
        host.toolType = c.toolType;
        Make();
        bar->setCurPenOpcity(c.percent);
        // The log is not cleared after Make, so this also demands that building and showing a
        // palette changes no pen.
        EXPECT_EQ(host.calls, QStringList{c.call});
        EXPECT_EQ(bar->GetCurToolID(), c.tool) << c.call.toStdString();
        EXPECT_EQ(host.liveViewMode, c.liveMode) << c.call.toStdString();
        EXPECT_EQ(bar->FindBtton(c.tool)->GetState(), 2);
    }
}

TEST_P(PaletteTest, PopupChoicesReachThePenStoreOfTheCurrentTool)
{
    Click(CommandIds::MarkPen3); // pen 3
    // Drops the calls made by picking the pen, so that the list below starts with the first
    // choice.
    host.calls.clear();

    Click(CommandIds::MarkColor);
    QColorSet *colours = bar->GetColorSet();
    Press(colours, colours->CellRect(2, 1).center());
    Click(CommandIds::MarkLineWidth);
    QLineThickWidget *widths = bar->GetLineThick();
    EXPECT_EQ(widths->GetCurItem(), 3) << "opens on the pen's width";
    Press(widths, widths->GetItemRect(20).center());
    Click(CommandIds::MarkLineType);
    QLinesStyleWidget *styles = bar->GetLineStyle();
    EXPECT_EQ(styles->GetCurItem(), 2) << "opens on the pen's style";
    Press(styles, styles->GetItemRect(LineWave).center());
    Click(CommandIds::MarkOpacity);
    QSetOpcity *opacity = bar->GetOpcitySet();
    const QRect track = opacity->TrackRect();
    // The middle of the track is about 50 percent, which arrives as alpha 127, the same as for the
    // setter above.
    Press(opacity, QPoint(track.left() + track.width() / 2, track.center().y()));

    // The clicks on the palette log "layers" as well. Those entries are dropped here, and the pen
    // calls that remain keep their order.
    QStringList pens;
    for (const QString &c : std::as_const(host.calls))
        if (!c.startsWith("layers"))
            pens << c;
    // Reads as setting, pen type and value: the third pen gets each of the four, in the order they
    // were chosen.
    EXPECT_EQ(pens, (QStringList{"color 3 6", "width 3 20", "style 3 5", "alpha 3 127"}));
    // The store's list counts from 0, so pen type 3 is at index 2.
    EXPECT_EQ(host.pens[2].pen.width(), 20);
    EXPECT_EQ(bar->GetCurToolID(), CommandIds::MarkPen3);
}

// Checks the first placement, made from the screen's size, and then the one after SetScreenRect.
TEST_P(PaletteTest, SizeAndPlacementAgainstTheScreen)
{
    const double s = GetParam().s;
    const QRect sr = GetParam().screen;
    const QRect barRect = bar->GetBarRect();
    // The 10 px are added after scaling: 356 + 10 = 366 at scale 1, 500 + 10 = 510 at 1.40625.
    EXPECT_EQ(barRect.height(), T(356 * s) + 10);
    EXPECT_EQ(bar->size(), QSize(barRect.width(), barRect.height() + 2));
    // Measured from width() and height(), while the later placement uses right() and bottom(),
    // which are one pixel less than the edge. At scale 1 the top is 768 - 366 - 240 = 162.
    const QPoint start(sr.width() - barRect.width(), sr.height() - barRect.height() - T(240 * s));
    EXPECT_EQ(bar->pos(), start);
    // Buttons: sixteen plus the layout's comment, in two columns.
    ASSERT_EQ(bar->Bttons().size(), 17);
    // The layout's comment takes a place in the list with id 0, so code that walks through Bttons
    // meets one entry that is no button.
    EXPECT_EQ(bar->Bttons().at(12)->GetID(), 0);
    const QRect select = bar->FindBtton(CommandIds::MarkSelect)->GetRect();
    const QRect pen1 = bar->FindBtton(CommandIds::MarkPen1)->GetRect();
    EXPECT_EQ(select.size(), QSize(T(38 * s), T(38 * s)));
    // The two left edges are scaled and cut separately. At 1.40625 that is 66 - 11 = 55, whereas
    // scaling the distance of 39 at once would give 54.
    EXPECT_EQ(pen1.left() - select.left(), T(47 * s) - T(8 * s));
    EXPECT_EQ(select.top(), T(12 * s) + 5);
    EXPECT_GE(select.left(), 100) << "the 100 px margin left of the frame holds no button";
    EXPECT_LE(pen1.right(), barRect.right());

    // A pop-up with its offset from the palette's corner, in units at scale 1.
    struct Popup { QWidget *w; double dx, dy; };
    const Popup popups[] = {
        {bar->GetColorSet(), -200, 190}, {bar->GetOpcitySet(), -200, 210}, {bar->GetLineThick(), -200, 150},
        {bar->GetLineStyle(), -200, 150}, {bar->GetGeometry(), -238, 100},
    };
    for (const Popup &p : popups)
        EXPECT_EQ(p.w->pos(), QPoint(T(start.x() + p.dx * s), T(start.y() + p.dy * s)));
    EXPECT_EQ(bar->GetCurtain()->pos(), QPoint(0, 0));

    // At scale 1 this is (30, 20, 924, 708), so right() is 953 and bottom() is 727. An origin away
    // from 0 shows whether left and top are counted in.
    const QRect r(sr.left() + 30, sr.top() + 20, sr.width() - 100, sr.height() - 60);
    bar->SetScreenRect(r, QPoint(0, 0));
    const QPoint placed(r.right() - barRect.width(), r.bottom() - barRect.height() - T(240 * s));
    EXPECT_EQ(bar->pos(), placed);
    // The 100 is not multiplied by the scale: it is 100 px at both.
    for (const Popup &p : popups)
        EXPECT_EQ(p.w->pos(), QPoint(T(placed.x() + p.dx * s + 100), T(placed.y() + p.dy * s)))
            << "placed pop-ups stand 100 px right of their first position";
    EXPECT_EQ(bar->GetCurtain()->geometry(), r) << "a hidden curtain covers the main window";
}

// Without a compositor nothing of the palette shows black: expanded and collapsed, its shape
// is what it paints.
TEST_P(PaletteTest, ShapeFollowsThePainting)
{
    // The expanded look comes first, since the collapsed one is reached from it by a press on the
    // handle.
    for (bool collapsed : {false, true}) {
        SCOPED_TRACE(collapsed);
        if (collapsed)
            Press(bar.get(), bar->GetHandleRect().center());
        // Stops if the press missed the handle, as the expanded shape would otherwise be tested
        // twice.
        ASSERT_EQ(bar->IsCollapsed(), collapsed);
        const ShapeFit fit = FitOfShape(*bar);
        EXPECT_EQ(fit.faintInside, 0);
        EXPECT_EQ(fit.opaqueOutside, 0);
    }
}

TEST_P(PaletteTest, CurtainFollowsTheMainWindow)
{
    const QRect sr = GetParam().screen;
    const QRect r(sr.left() + 30, sr.top() + 20, sr.width() - 100, sr.height() - 60);
    bar->SetScreenRect(r, QPoint(0, 0));
    Click(CommandIds::MarkCurtain);
    QCurtain *curtain = bar->GetCurtain();
    ASSERT_TRUE(curtain->isVisible());
    // A curtain as wide as the window covers it again after a move.
    const QRect moved = r.translated(12, 7);
    // The second argument is the distance the window moved and has to agree with the new
    // rectangle; the test passes the same (12, 7) in both.
    bar->SetScreenRect(moved, QPoint(12, 7));
    EXPECT_EQ(curtain->geometry(), moved);
    // A narrowed one keeps its size and moves with the window.
    curtain->setGeometry(moved.left() + 50, moved.top() + 40, 300, 200);
    bar->SetScreenRect(moved.translated(-5, 9), QPoint(-5, 9));
    // The curtain stood 50 and 40 px inside the window. A move by (-5, 9) takes it to 45 and 49
    // from the old corner, with its size unchanged.
    EXPECT_EQ(curtain->geometry(), QRect(moved.left() + 45, moved.top() + 49, 300, 200));
    EXPECT_EQ(curtain->CloseRect().bottomRight(), QPoint(300 - 3, 200 - 3)) << "handles recomputed";
}

// Presses one point in both states, so the handle has to keep its place within the window when the
// palette collapses.
TEST_P(PaletteTest, HandleCollapsesAndExpandsAndSlidesTheWheel)
{
    bar->repaint(); // the first paint places the handle
    const QRect handle = bar->GetHandleRect();
    ASSERT_FALSE(handle.isEmpty());
    const int hw = handle.width() + 5;
    const QRect barRect = bar->GetBarRect();
    EXPECT_EQ(handle.left(), 105);
    EXPECT_EQ(handle.top(), barRect.height() / 2 - (handle.height() + 12) / 2 + 5) << "centred on the frame";
    const QPoint start = bar->pos();
    // Differs from the screen, so the check below shows that the collapsed palette goes to the
    // main window's right edge. At scale 1 that is 40 + 944 - 1 = 983.
    host.mainGeometry = QRect(GetParam().screen.left() + 40, 30, GetParam().screen.width() - 80, 600);
    // Left part of the handle, clear of the buttons next to it.
    const QPoint onHandle(handle.left() + 2, handle.center().y());

    Press(bar.get(), onHandle);
    EXPECT_TRUE(bar->IsCollapsed());
    EXPECT_EQ(bar->pos(), QPoint(host.mainGeometry.right() - hw - 90, start.y()));
    // The window is 90 px wider than the handle's part, and its left edge stands that much further
    // left, so left edge plus width gives the main window's right().
    EXPECT_EQ(bar->size(), QSize(hw + 90, barRect.height()));
    EXPECT_TRUE(Emitted().isEmpty()) << "the handle clicks no button";

    Press(bar.get(), onHandle);
    EXPECT_FALSE(bar->IsCollapsed());
    EXPECT_EQ(bar->pos(), start);
    // The expanded height is now the frame's own. When first shown the window was 2 px higher, as
    // the size test above expects.
    EXPECT_EQ(bar->size(), barRect.size());
    // The wheel is told to slide out at the collapse and back at the expansion.
    EXPECT_EQ(host.wheelSlides, (QList<bool>{true, false}));

    // Re-placing always expands the palette; the wheel is not told.
    Press(bar.get(), onHandle);
    bar->SetScreenRect(GetParam().screen, QPoint(0, 0));
    EXPECT_FALSE(bar->IsCollapsed());
    EXPECT_EQ(bar->size(), barRect.size());
    // The third entry is from the press before SetScreenRect; the placement expanded the palette
    // without adding a false.
    EXPECT_EQ(host.wheelSlides, (QList<bool>{true, false, true}));
}

// No command is sent between the samples: grab() paints the palette anew, and the paint has to
// read the pen's colour from the store each time. Type 2 uses the pen at index 1.
TEST_P(PaletteTest, ColourButtonShowsTheCurrentPenColour)
{
    const QRect colourBtn = bar->FindBtton(CommandIds::MarkColor)->GetRect();
    auto sampleAt = [&] { return bar->grab().toImage().pixelColor(colourBtn.center()); };
    EXPECT_EQ(sampleAt(), QColor(Qt::red)) << "no current tool";
    host.toolType = 2;
    host.pens[1].pen.setColor(QColor(0, 0, 255));
    EXPECT_EQ(sampleAt(), QColor(0, 0, 255));
}

// The pointer passes from one button to the next and then off the palette: the balloon of
// the last button goes too. Hiding the first balloon repaints the palette, whose hovered
// button shows its own balloon from inside that hide.
TEST_P(PaletteTest, TheBalloonLeavesWithThePointer)
{
    QTitleTip *tip = bar->GetTip();
    ASSERT_NE(tip, nullptr);
    // Moves the real pointer and also delivers a move event directly. The event updates the
    // buttons at once, and the pointer has to agree with it for later checks of where it stands.
    const auto hover = [&](QPoint p) {
        QCursor::setPos(bar->mapToGlobal(p));
        QMouseEvent move(QEvent::MouseMove, QPointF(p), bar->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &move);
    };
    const QRect width = bar->FindBtton(CommandIds::MarkLineWidth)->GetRect();
    const QRect style = bar->FindBtton(CommandIds::MarkLineType)->GetRect();
    hover(width.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, ScaledMs(2000)));
    // The balloon keeps the rectangle of the button it belongs to, which tells one button's
    // balloon from another's.
    EXPECT_EQ(tip->GetButtonRect(), width);

    hover(style.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible() && tip->GetButtonRect() == style; }, ScaledMs(2000)))
        << "the next button's balloon follows the first";

    // Off the palette: the leave puts the buttons back, the balloon's check does the rest.
    QCursor::setPos(bar->mapToGlobal(QPoint(-200, style.center().y())));
    // Sent by hand, so the test does not wait for the platform to report that the pointer left.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar.get(), &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->isVisible(); }, ScaledMs(2000)));
}

// The pointer goes from a button to where no button is and stays there: on the frame, on a gap
// between the columns, on the collapse handle, or on the button's own balloon. The balloon
// goes and stays gone through the palette's next paints, for each of the sixteen buttons.
TEST_P(PaletteTest, TheBalloonGoesWhereverThePointerRestsOffTheButtons)
{
    QTitleTip *tip = bar->GetTip();
    ASSERT_NE(tip, nullptr);
    bar->repaint(); // places the handle
    // Like the hover helper above, but for either window, as one of the resting places lies on the
    // balloon.
    const auto moveTo = [](QWidget *w, QPoint p) {
        QCursor::setPos(w->mapToGlobal(p));
        QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    };
    const QRect select = bar->FindBtton(CommandIds::MarkSelect)->GetRect();
    const QRect pen1 = bar->FindBtton(CommandIds::MarkPen1)->GetRect();
    // Demands at least one free pixel column. At scale 1 the buttons are 38 wide and 39 apart, so
    // exactly one is left, and the point computed below falls on it.
    ASSERT_GT(pen1.left(), select.right() + 1) << "the columns have a gap";
    const QPoint between((select.right() + pen1.left()) / 2, select.center().y());
    const QPoint handle(bar->GetHandleRect().left() + 2, bar->GetHandleRect().center().y());
    // The three places must hit no button at either scale; otherwise a balloon that stayed would
    // be right.
    for (QPoint rest : {Gap(), between, handle})
        for (QVirBtton *b : bar->Bttons())
            ASSERT_FALSE(b->GetRect().contains(rest)) << rest.x() << "," << rest.y() << " is on " << b->GetID();

    const std::pair<const char *, std::function<void()>> rests[] = {
        {"frame", [&] { moveTo(bar.get(), Gap()); }},
        {"gap", [&] { moveTo(bar.get(), between); }},
        {"handle", [&] { moveTo(bar.get(), handle); }},
        {"balloon", [&] {
             // Its far edge over the strip beside the frame: the pointer's tip stands on the
             // button, and a move over the balloon reaches the palette's buttons beneath it.
             const QRect balloon = tip->GetBalloonRect();
             // Sides 1 and 3 put the far edge at the bottom, the others at the top; the point is
             // taken 6 px inside that edge.
             const bool below = tip->GetSide() == 1 || tip->GetSide() == 3;
             const QPoint at(balloon.left() + 12, below ? balloon.bottom() - 6 : balloon.top() + 6);
             ASSERT_LT(at.x(), bar->Bttons().first()->GetRect().left());
             moveTo(tip, at);
         }},
    };
    // Each button to one of the places in turn: every place is left to from four buttons.
    int buttons = 0;
    for (QVirBtton *b : bar->Bttons()) {
        if (b->GetID() == CommandIds::None)
            continue;
        // The counter moves on with each real button, so the first goes to the frame, the second
        // to the gap and the fifth to the frame again: sixteen buttons, four for each place.
        const auto &[where, rest] = rests[buttons++ % std::size(rests)];
        SCOPED_TRACE(testing::Message() << b->GetID() << " to the " << where);
        // Takes away what the round before may have left, so the wait below sees this button's
        // balloon and not an old one.
        tip->HideTip();
        moveTo(bar.get(), b->GetRect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible(); }, ScaledMs(2000))) << "no balloon";
        rest();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->isVisible(); }, ScaledMs(2000))) << "the balloon stayed";
        // A button that still counts as hovered would bring its balloon back from within the
        // paint, so one is forced here.
        bar->repaint();
        EXPECT_FALSE(tip->isVisible()) << "the next paint shows the balloon again";
        // State 3 is the hovered look; 2 is down and 0 is normal.
        for (QVirBtton *other : bar->Bttons())
            EXPECT_NE(other->GetState(), 3) << other->GetID() << " still looks hovered";
    }
    // Makes sure the loop did not pass over a button: seventeen entries less the layout's comment.
    EXPECT_EQ(buttons, 16);
}

INSTANTIATE_TEST_SUITE_P(Scales, PaletteTest,
                         ::testing::Values(Scale{1.0, QRect(0, 0, 1024, 768)},
                                           Scale{1.40625, QRect(0, 0, 1920, 1080)}));

// Pen samples drawn on a button rectangle: each code draws in its own colour below the
// picture's middle, any other code draws nothing.
TEST(PenSample, CodesDrawInsideTheSampleStrip)
{
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    const QRect r(0, 0, 57, 57);
    // 0 and 6 are the neighbours of the valid codes 1 to 5 and must leave the picture empty.
    for (int code : {0, 1, 2, 3, 4, 5, 6}) {
        QImage img(r.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QWinMarkToolBar::DrawPenSample(&p, r, code, QColor(0, 200, 0));
        // The painter has to finish before the image's pixels are read.
        p.end();
        int inside = 0;
        int outside = 0;
        // Sorts each painted pixel into one of two counts: within x 15 to 50 and y 35 to 55, or
        // outside. Even a faint edge pixel beyond the strip counts as outside.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y).alpha() != 0)
                    ++(y >= 35 && y <= 55 && x >= 15 && x <= 50 ? inside : outside);
        EXPECT_EQ(outside, 0) << code;
        // Compares two truth values, so it fails both for a valid code that draws nothing and for
        // an invalid one that draws.
        EXPECT_EQ(inside > 0, code >= 1 && code <= 5) << code;
    }
}

// Takes the palette's place behind the shape pop-up and notes the ids it is handed, repeats
// included.
class RecordingPalette : public IBtEvent
{
public:
    void OnBtClick(int uID) override { clicks << uID; }
    QList<int> clicks;
};

// Tests the shape pop-up without a palette window. The recorder belongs to the fixture and so
// outlives the pop-ups, which are local to the tests.
class GeometryPopupTest : public ::testing::TestWithParam<Scale>
{
protected:
    void SetUp() override { InitScreenMetrics(GetParam().screen, GetParam().screen); }
    RecordingPalette palette;
};

TEST_P(GeometryPopupTest, ButtonsAndClickTable)
{
    const double s = GetParam().s;
    QGeometryWidget shapes(&palette);
    shapes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shapes));
    // At scale 1 the panel is 240 x 110 and the window 252 x 115; at 1.40625 the panel is 333 x
    // 150, and the extra 12 and 5 px stay the same.
    EXPECT_EQ(shapes.GetPanelRect(), QRect(0, 0, T(230 * s + 10), T(100 * s + 10)));
    EXPECT_EQ(shapes.size(), QSize(T(230 * s + 10) + 12, T(100 * s + 10) + 5));
    EXPECT_EQ(shapes.GetCurShapeID(), 202);
    const int ids[5] = {201, 202, 203, 204, 205};
    // Left edges at scale 1, 45 apart with buttons 40 wide. The first button lies at (10, 60)
    // there, and at (12, 82) with a side of 56 at 1.40625.
    const int xs[5] = {5, 50, 95, 140, 185};
    ASSERT_EQ(shapes.Bttons().size(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(shapes.Bttons().at(k)->GetRect(), QRect(T(s * xs[k]) + 5, T(s * 55) + 5, T(40 * s), T(40 * s)))
            << ids[k];

    // A press on the transparent top, on a gap or with the right button clicks nothing.
    QTest::mouseClick(&shapes, Qt::LeftButton, {}, QPoint(20, 5));
    // Two pixels past the first button's right edge but at the height of the buttons: x is 51 at
    // scale 1, and the next button starts at 55.
    QTest::mouseClick(&shapes, Qt::LeftButton, {}, QPoint(shapes.Bttons().at(0)->GetRect().right() + 2, T(80 * s)));
    QTest::mouseClick(&shapes, Qt::RightButton, {}, shapes.FindBtton(CommandIds::ShapeTriangle)->GetRect().center());
    EXPECT_TRUE(palette.clicks.isEmpty());
    // 205 comes twice: choosing the current shape again is reported again, and the button stays
    // down.
    for (int id : {203, 205, 205, 201}) {
        QTest::mouseClick(&shapes, Qt::LeftButton, {}, shapes.FindBtton(id)->GetRect().center());
        EXPECT_EQ(shapes.GetCurShapeID(), id);
        // The chosen shape is down at the click, before the pointer moves on.
        for (QVirBtton *b : shapes.Bttons())
            EXPECT_EQ(b->GetState(), b->GetID() == id ? 2 : 0) << id << ": " << b->GetID();
    }
    EXPECT_EQ(palette.clicks, (QList<int>{203, 205, 205, 201}));
    // Leaving shows the current shape down and ends the hover looks.
    QEvent leave(QEvent::Leave);
    // 201 was the last choice, so it alone has to be down afterwards.
    QApplication::sendEvent(&shapes, &leave);
    for (QVirBtton *b : shapes.Bttons())
        EXPECT_EQ(b->GetState(), b->GetID() == 201 ? 2 : 0);
    EXPECT_TRUE(shapes.isVisible()) << "the pop-up never hides itself";
}

TEST_P(GeometryPopupTest, UnreadableLayoutGivesNoButtons)
{
    QGeometryWidget shapes(&palette);
    // The constructor has already loaded the real layout. Without this the five buttons would
    // still be there and the check for an empty list would say nothing about the failed load.
    shapes.ClearBttons();
    EXPECT_FALSE(shapes.LoadXml(QStringLiteral(":/no/such/layout.xml")));
    EXPECT_TRUE(shapes.Bttons().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scales, GeometryPopupTest,
                         ::testing::Values(Scale{1.0, QRect(0, 0, 1024, 768)},
                                           Scale{1.40625, QRect(0, 0, 1920, 1080)}));

} // namespace

// The two programs' palettes: where the pop-ups open and the handle picture; the wave sample
// with or without the 2-pixel pen.
TEST(PaletteVariants, PopupPlacesAndHandlePicture)
{
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    const QString dir = QStringLiteral(":res/UI/resource/UI/image/");
    const QImage minPic = QImage(dir + QStringLiteral("barRt_LeftOutMin.png"));
    const QImage maxPic = QImage(dir + QStringLiteral("barRt_LeftOutMax.png"));
    // Two pictures that failed to load would be equal, and equal pictures could not show which one
    // the handle uses, so both are ruled out first.
    ASSERT_FALSE(minPic.isNull());
    ASSERT_NE(minPic, maxPic);
    // What differs between the programs. The 100 px shift comes with the placement in one and with
    // the start in the other, and handleFollows says whether the collapsed handle changes to the
    // other picture.
    const struct {
        const char *name;
        BuildTraits traits;
        int shiftAtStart, shiftPlaced;
        bool handleFollows;
    } variants[] = {{"USB", BuildTraits::usb(), 0, 100, false},
                    {"Wi-Fi", BuildTraits::wifi(), 100, 0, true}};
    for (const auto &v : variants) {
        SCOPED_TRACE(v.name);
        BuildTraits::TestGuard guard(v.traits);
        FakeMarkToolBarHost host;
        QWinMarkToolBar bar(&host);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        // Counts a signal that must stay silent through both toggles; the wheel hears of them
        // through the host.
        QSignalSpy hides(&bar, &QWinMarkToolBar::PostIsHide);
        // Whole numbers suffice here, as the metrics above give scale 1.
        struct Popup { QWidget *w; int dx, dy; };
        const Popup popups[] = {{bar.GetColorSet(), -200, 190}, {bar.GetOpcitySet(), -200, 210},
                                {bar.GetLineThick(), -200, 150}, {bar.GetLineStyle(), -200, 150},
                                {bar.GetGeometry(), -238, 100}};
        const QPoint start = bar.pos();
        for (const Popup &p : popups)
            EXPECT_EQ(p.w->pos(), start + QPoint(p.dx + v.shiftAtStart, p.dy));
        bar.SetScreenRect(QRect(30, 20, 924, 708), QPoint(0, 0));
        const QPoint placed = bar.pos();
        for (const Popup &p : popups)
            EXPECT_EQ(p.w->pos(), placed + QPoint(p.dx + v.shiftPlaced, p.dy));

        bar.repaint(); // the first paint places the handle
        const QPoint onHandle(bar.GetHandleRect().left() + 2, bar.GetHandleRect().center().y());
        const auto toggle = [&] {
            QTest::mousePress(&bar, Qt::LeftButton, {}, onHandle);
            QTest::mouseRelease(&bar, Qt::LeftButton, {}, onHandle);
        };
        toggle();
        ASSERT_TRUE(bar.IsCollapsed());
        // Brought to one format first, since images that look alike can compare as different when
        // their formats differ.
        EXPECT_EQ(bar.GetHandlePicture()->toImage().convertToFormat(minPic.format()),
                  v.handleFollows ? minPic : maxPic.convertToFormat(minPic.format()));
        toggle();
        EXPECT_EQ(bar.GetHandlePicture()->toImage().convertToFormat(maxPic.format()), maxPic);
        EXPECT_EQ(hides.count(), 0);
        EXPECT_EQ(host.wheelSlides, (QList<bool>{true, false}));
    }
}

TEST(PaletteVariants, WaveSampleKeepsThePenOnWifi)
{
    // Paints the sample as one program would and returns how many pixels were touched. The guard
    // lives inside the function, so the two calls do not share their traits.
    const auto painted = [](const BuildTraits &traits) {
        BuildTraits::TestGuard guard(traits);
        QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter painter(&img);
        QWinMarkToolBar::DrawPenSample(&painter, QRect(0, 0, 190, 190), 5, Qt::black);
        painter.end();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qAlpha(img.pixel(x, y)) > 0;
        return n;
    };
    // The two counts are compared with each other and not with fixed numbers, so the test does not
    // depend on exactly how the edges are smoothed.
    const int usb = painted(BuildTraits::usb());
    const int wifi = painted(BuildTraits::wifi());
    EXPECT_GT(wifi, 0);
    EXPECT_GT(usb, wifi) << "the USB sample draws with a 2-pixel copy of the 1.5-pixel pen";
}

// Without a compositor nothing of the palette's pop-ups shows black, in either program: their
// shapes are what they paint, as the message boxes' are.
TEST(PaletteVariants, PopupShapesFollowThePainting)
{
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    const std::pair<const char *, BuildTraits> variants[] = {{"USB", BuildTraits::usb()},
                                                             {"Wi-Fi", BuildTraits::wifi()}};
    // Builds a palette for each program and checks its five pop-ups; the curtain is not among
    // them.
    for (const auto &[program, traits] : variants) {
        SCOPED_TRACE(program);
        BuildTraits::TestGuard guard(traits);
        FakeMarkToolBarHost host;
        QWinMarkToolBar bar(&host);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        const std::pair<const char *, QWidget *> popups[] = {
            {"colour", bar.GetColorSet()},    {"opacity", bar.GetOpcitySet()}, {"line style", bar.GetLineStyle()},
            {"line width", bar.GetLineThick()}, {"shape", bar.GetGeometry()}};
        for (auto [name, popup] : popups) {
            SCOPED_TRACE(name);
            // Shown directly and not by its button, so no click rule closes it while it is being
            // measured.
            popup->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
            const ShapeFit fit = FitOfShape(*popup);
            EXPECT_EQ(fit.faintInside, 0);
            EXPECT_EQ(fit.opaqueOutside, 0);
            // Hidden again so that the next pop-up is measured with no other one open.
            popup->hide();
        }
    }
}
