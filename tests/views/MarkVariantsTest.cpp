// The annotation surfaces of the two programs side by side: each table runs the USB and
// the Wi-Fi values of the live-view and screen surfaces (BuildTraits).
#include "AnnotationFakes.h"
#include "BuildTraits.h"
#include "CommandIds.h"
#include "QFullSrnMark.h"
#include "QVideoMarkTopWidget.h"
#include "QvideoMarkWidget.h"

#include <QPointingDevice>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Values put into host.toolType to choose the tool. The pen and shape numbers also index
// host.pens, so a test sets the pen of the same tool it draws with.
constexpr int kPen = 1, kShape = 5, kTextTool = 7;

// One row of the tables: name goes into the failure trace, traits build the surface, and wifi
// picks the expected value. The flag has to agree with traits, since the tests never look inside
// the traits themselves.
struct Variant
{
    const char *name;
    BuildTraits traits;
    bool wifi;
};

std::vector<Variant> Variants()
{
    return {{"USB", BuildTraits::usb(), false}, {"Wi-Fi", BuildTraits::wifi(), true}};
}

// Starts switched on, so a surface that never touches the switch reads as "on". That is why tests
// check calls as well: on alone cannot tell "never stopped" from "stopped and started again".
struct CountingFrames : IFrameSwitch
{
    bool on = true;
    int calls = 0;
    void SetFrameProcessingOn(bool v) override
    {
        on = v;
        ++calls;
    }
};

// One live view with its two layers, made with a program's values.
struct Live
{
    // Members are destroyed in reverse order, so the two layers go first, while the host, frames,
    // geometry and view whose addresses they were given still exist. Keep them declared last.
    FakeHost host;
    CountingFrames frames;
    FakeGeometry geometry;
    QWidget view;
    std::unique_ptr<QvideoMarkWidget> layer;
    std::unique_ptr<QVideoMarkTopWidget> input;

    explicit Live(const BuildTraits &traits)
    {
        // The guard ends with this constructor, so the traits cover the making of the layers and
        // not what a test does afterwards.
        BuildTraits::TestGuard guard(traits);
        layer = std::make_unique<QvideoMarkWidget>(&view, &geometry, &host, &frames);
        input = std::make_unique<QVideoMarkTopWidget>(&view, layer.get(), &host);
        view.resize(320, 240);
        layer->resize(320, 240);
        input->resize(320, 240);
        host.pens[kShape] = QPen(Qt::blue, 2);
    }
    MarkLayerCore &core() { return layer->Core(); }
    // Drives the core directly, without mouse events. The extra move through the midpoint makes
    // the shape change size on its way: from (100, 200) to (200, 100) it passes (150, 150).
    void Drag(QPoint from, QPoint to)
    {
        core().OnPress(from);
        core().OnMove((from + to) / 2);
        core().OnMove(to);
        core().OnRelease(to);
    }
    QImage Draw(int type, QPoint from, QPoint to)
    {
        // Earlier marks go first, so the picture holds just the new shape and Marks()[0] is that
        // shape, also when a test draws several times on one layer.
        core().ClearMarks();
        host.toolType = kShape;
        layer->SetMarkType(type);
        Drag(from, to);
        return Shown(*layer);
    }
};

// Counts pixels with any opacity at all, so faint antialiased edge pixels count too. The row has
// to lie inside the image. Tests therefore compare against tolerances where a stroke may bleed
// into its neighbours.
int PaintedInRow(const QImage &img, int y)
{
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

int PaintedInColumn(const QImage &img, int x)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += qAlpha(img.pixel(x, y)) > 0;
    return n;
}

// Zero means the layer is fully transparent, which is how the tests state that nothing was drawn.
int Painted(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += PaintedInRow(img, y);
    return n;
}

TEST(LiveSurfaceVariants, FramesHeldOnlyByTheUsbPress)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Live live(v.traits);
        live.host.toolType = kPen;
        live.core().OnPress({20, 20});
        // USB stops the frames with one call on the press, so the switch reads off while drawing.
        // Wi-Fi makes no call, and the switch keeps its initial "on".
        EXPECT_EQ(live.frames.calls, v.wifi ? 0 : 1);
        EXPECT_EQ(live.frames.on, v.wifi);
        live.core().OnMove({80, 30});
        live.core().OnRelease({80, 30});
        // USB: the frames come back after the resume delay; Wi-Fi: no timer at all.
        EXPECT_EQ(live.core().DoneTimer().isActive(), !v.wifi);
        // Calling the timer's slot by hand spares the test the wait for the delay. It makes the
        // second USB call, the one that turns the frames on again.
        if (!v.wifi)
            live.core().timerDoneMark();
        EXPECT_TRUE(live.frames.on);
        EXPECT_EQ(live.frames.calls, v.wifi ? 0 : 2);
    }
}

TEST(LiveSurfaceVariants, TriangleDraggedUpwards)
{
    // Pressed at row 200, released at row 100: the USB triangle points up (apex at the
    // top of its rectangle), the Wi-Fi one has its apex on the press row.
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Live live(v.traits);
        const QImage img = live.Draw(QMarkItem::Triangle, {100, 200}, {200, 100});
        // The USB rows come from the mark's own rectangle and not from the drag points, while the
        // Wi-Fi rows are the press and release rows themselves.
        const QRect usb = live.core().Marks()[0]->ShapeRect(QPointF(0, 0));
        const int apexRow = v.wifi ? 200 : usb.top();
        const int baseRow = v.wifi ? 100 : usb.bottom();
        // The drag is 100 pixels wide. A row through the tip may hold a few stroke pixels (up to
        // 6), while the base row is nearly filled (80 or more), so the two limits cannot be met by
        // a triangle standing the wrong way up.
        EXPECT_LE(PaintedInRow(img, apexRow), 6);
        EXPECT_GE(PaintedInRow(img, baseRow), 80);
        // The few pixels of the tip must also sit in the middle of the drag: halfway between
        // columns 100 and 200 is 150, with 3 pixels of room for the stroke.
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, apexRow)) > 0)
                EXPECT_NEAR(x, 150, 3);
    }
}

TEST(LiveSurfaceVariants, ShapesCoverTheSamePixelsWhicheverWayDragged)
{
    for (const Variant &v : Variants()) {
        for (int type : {QMarkItem::Rectangle, QMarkItem::Ellipse, QMarkItem::Highlight}) {
            SCOPED_TRACE(testing::Message() << v.name << " type " << type);
            Live live(v.traits);
            const QImage down = live.Draw(type, {50, 40}, {170, 130});
            // Row 85 is halfway between 40 and 130. Without this check, four empty pictures would
            // be equal and the test would pass with nothing drawn.
            EXPECT_GT(PaintedInRow(down, 85), 0);
            // The three drags join the remaining corner pairs of the same rectangle, 50 to 170
            // across and 40 to 130 down. The images must match pixel for pixel, with no tolerance.
            EXPECT_EQ(live.Draw(type, {170, 130}, {50, 40}), down);
            EXPECT_EQ(live.Draw(type, {170, 40}, {50, 130}), down);
            EXPECT_EQ(live.Draw(type, {50, 130}, {170, 40}), down);
        }
    }
}

TEST(LiveSurfaceVariants, RectangleTurnedAndBack)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Live live(v.traits);
        live.Draw(QMarkItem::Rectangle, {100, 80}, {200, 140});
        const QMarkItem &mark = *live.core().Marks()[0];
        // Copies, because the turning below changes the mark in place and mark is a reference to
        // it.
        const QRect before = mark.m_rect;
        const QPointF lastBefore = mark.m_points.last();
        // The angle is absolute, counted from the unturned state: 30 and then 0 means "turn, then
        // go back", not "turn by 30, then by nothing". The Wi-Fi checks below rest on that.
        live.core().RotateMarks(30, {160, 120});
        live.core().RotateMarks(0, {160, 120});
        const QRect after = mark.m_rect;
        if (v.wifi) {
            // Wi-Fi returns to where it started, apart from one pixel of rounding in the rectangle
            // and in the last point.
            EXPECT_NEAR(after.left(), before.left(), 1);
            EXPECT_NEAR(after.top(), before.top(), 1);
            EXPECT_NEAR(after.right(), before.right(), 1);
            EXPECT_NEAR(after.bottom(), before.bottom(), 1);
            EXPECT_NEAR(mark.m_points.last().x(), lastBefore.x(), 1);
            EXPECT_NEAR(mark.m_points.last().y(), lastBefore.y(), 1);
        } else {
            // The USB rectangle does not shrink back: it encloses the old one and stays more than
            // 10 wider. For scale, the upright box around a 100 by 60 rectangle turned by 30
            // degrees is about 117 wide (86.6 + 30).
            EXPECT_TRUE(after.contains(before));
            EXPECT_GT(after.width(), before.width() + 10);
        }
        // Panning moves what is drawn: the drawing follows the points on Wi-Fi.
        const QImage shown = Shown(*live.layer);
        live.core().MoveMarks({0, 30});
        const QImage moved = Shown(*live.layer);
        // The top edge was dragged at row 80. Wi-Fi compares row 80 before the pan with row 110
        // after it; USB looks two rows further down, at 82 and 112. Equal counts mean the drawing
        // moved by the full 30 rows.
        EXPECT_EQ(PaintedInRow(moved, 80 + 30 + (v.wifi ? 0 : 2)), PaintedInRow(shown, 80 + (v.wifi ? 0 : 2)));
    }
}

TEST(LiveSurfaceVariants, TextLandsAtThePressPointAndZoomsByTwoPoints)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Live live(v.traits);
        // The view and the main window get different, non-zero places, so the two ways of placing
        // the box cannot give the same answer by chance. On USB the box belongs at (100 + 30, 50 +
        // 40) = (130, 90).
        live.view.move(37, 21);
        live.host.mainOrigin = QPoint(100, 50);
        live.host.toolType = kTextTool;
        live.layer->SetMarkType(QMarkItem::Text);
        live.core().OnPress({30, 40});
        live.core().OnRelease({30, 40});
        QTextEdit *box = live.core().TextBox();
        ASSERT_NE(box, nullptr);
        // USB adds the main window's place; Wi-Fi lays the box over the press point.
        EXPECT_EQ(box->pos(), v.wifi ? live.layer->mapToGlobal(QPoint(30, 40)) : QPoint(130, 90));
        box->setPlainText(QStringLiteral("note"));
        live.layer->FinishTextEdit();
        ASSERT_EQ(live.core().Marks().size(), 1u);
        const QMarkItem &mark = *live.core().Marks()[0];
        // Wherever the box stood on the screen, the mark keeps the press point in the layer's own
        // coordinates, in both programs.
        EXPECT_EQ(mark.m_origin, QPointF(30, 40));
        const int size = mark.m_font.pointSize();
        live.core().ZoomMarks(1.25f, {0, 0});
        // Zooming steps the font by two points and does not multiply it: a 12 point text zoomed by
        // 1.25 becomes 14, not 15. Zooming by 0.8 takes the same two points off, so in and out
        // again ends at the starting size.
        EXPECT_EQ(mark.m_font.pointSize(), size + 2);
        live.core().ZoomMarks(0.8f, {0, 0});
        EXPECT_EQ(mark.m_font.pointSize(), size);
    }
}

TEST(LiveSurfaceVariants, PenDragPaintsAtOnceOnWifi)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Live live(v.traits);
        live.view.show();
        live.layer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&live.view, 5000));
        // Lets the paints caused by showing the window finish before the counter is installed, so
        // they are not taken for paints of the drag.
        QCoreApplication::processEvents();
        int paints = 0;
        // Watches the layer's events from outside. Returning false passes each event on, so the
        // layer still paints as usual while it is being counted.
        struct Counter : QObject
        {
            int *n;
            explicit Counter(int *count) : n(count) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                *n += e->type() == QEvent::Paint;
                return false;
            }
        } counter(&paints);
        live.layer->installEventFilter(&counter);
        live.host.toolType = kPen;
        live.core().OnPress({20, 20});
        live.core().OnMove({120, 60});
        // No events are processed between the press and this check, so a merely scheduled repaint
        // cannot have arrived. A count above zero means the layer painted inside the calls
        // themselves, which Wi-Fi does and USB does not.
        EXPECT_EQ(paints > 0, v.wifi);
        live.core().OnRelease({120, 60});
        live.layer->removeEventFilter(&counter);
    }
}

// ---------------------------------------------------------------- screen

struct Screen
{
    // Declared before the window, and so destroyed after it: the window was handed the host's
    // address.
    FakeHost host;
    std::unique_ptr<QFullSrnMark> window;

    explicit Screen(const BuildTraits &traits)
    {
        // As in Live, the traits hold just while the window and its layers are being made.
        BuildTraits::TestGuard guard(traits);
        window = std::make_unique<QFullSrnMark>(nullptr, &host);
        draw().SetRect(0, 0, 320, 240);
        input().SetRect(0, 0, 320, 240);
    }
    QFullScrnLabelLayerBt &draw() { return window->DrawLayer(); }
    QFullScrnLabelLayerTop &input() { return window->InputLayer(); }
    MarkLayerCore &core() { return draw().Core(); }
    // Goes to the end point in a single move, unlike Live::Drag, and leaves earlier marks in
    // place. A test that wants an empty layer has to delete them itself.
    void Mark(int tool, int type, QPoint from, QPoint to)
    {
        host.toolType = tool;
        draw().SetMarkType(type);
        core().OnPress(from);
        core().OnMove(to);
        core().OnRelease(to);
    }
};

// A press closes a palette pop-up left open, chosen in or not, and draws all the same, with
// a pen or a shape, on the live view and over the screen.
TEST(SurfaceVariants, APressClosesAPopupAndDraws)
{
    for (const Variant &v : Variants()) {
        for (const auto &[tool, type] : {std::pair{kPen, QMarkItem::Stroke}, std::pair{kShape, QMarkItem::Rectangle}}) {
            SCOPED_TRACE(testing::Message() << v.name << " tool " << tool);
            Live live(v.traits);
            Screen screen(v.traits);
            // Both surfaces are driven through the same two types, the host that holds the pop-up
            // flag and the core that takes the press, so one loop body covers the live view and
            // the screen.
            const std::pair<FakeHost *, MarkLayerCore *> surfaces[] = {{&live.host, &live.core()},
                                                                       {&screen.host, &screen.core()}};
            for (auto [host, core] : surfaces) {
                host->toolType = tool;
                host->lineMarkType = type;
                core->SetMarkType(type);
                // Marks add up on a surface: one after the round with the pop-up open, two after
                // the round without. A press used up by closing the pop-up would leave the count
                // one short.
                size_t marks = 0;
                for (bool popupOpen : {true, false}) {
                    host->popupOpen = popupOpen;
                    core->OnPress({60, 50});
                    EXPECT_FALSE(host->popupOpen) << "the press leaves the pop-up open";
                    // A drag of two pixels across and one down is enough for a mark.
                    core->OnMove({62, 51});
                    core->OnRelease({62, 51});
                    EXPECT_EQ(core->Marks().size(), ++marks) << "pop-up open " << popupOpen;
                }
            }
        }
    }
}

TEST(ScreenSurfaceVariants, RectangleEdges)
{
    // drawRect strokes one pixel further right and down than the polygon through the corners.
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Screen s(v.traits);
        s.host.pens[kShape] = QPen(Qt::blue, 2);
        s.Mark(kShape, QMarkItem::Rectangle, {60, 50}, {200, 150});
        // QRect::right() is left + width - 1, while drawRect puts its right line at left + width.
        // A pen 2 wide centred there covers columns right() and right() + 1; centred on the corner
        // at right() it covers right() - 1 and right(). The checks below look at the outer column
        // of either case.
        const QRect r = s.core().Marks()[0]->ShapeRect(QPointF(0, 0));
        const QImage img = Shown(s.draw());
        // The middle row and middle column keep clear of the corners, so each probe meets one edge
        // only.
        const int y = r.center().y();
        EXPECT_EQ(qAlpha(img.pixel(r.right() + 1, y)) > 0, v.wifi);
        EXPECT_EQ(qAlpha(img.pixel(r.right() - 1, y)) > 0, !v.wifi);
        EXPECT_EQ(qAlpha(img.pixel(r.center().x(), r.bottom() + 1)) > 0, v.wifi);
    }
}

TEST(ScreenSurfaceVariants, WavesAreTwoPixelsAndShortOnesDrawNothing)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Screen s(v.traits);
        // The pen is far wider than a wave may be: at most 6 painted pixels in a column shows that
        // the wave ignores the 12.
        s.host.pens[kPen] = QPen(Qt::red, 12);
        s.host.lineMarkType = QMarkItem::WaveLine;
        s.Mark(kPen, QMarkItem::WaveLine, {40, 100}, {240, 100});
        // Renders the layer afresh on each call and measures column 140, halfway between the
        // wave's ends at 40 and 240. Undo must bring it to zero and redo to exactly the first
        // value.
        const auto thickness = [&] { return PaintedInColumn(Shown(s.draw()), 140); };
        const int drawn = thickness();
        EXPECT_GT(drawn, 0);
        EXPECT_LE(drawn, 6);
        s.window->HandleToolBarId(CommandIds::MarkUndo);
        EXPECT_EQ(thickness(), 0);
        s.window->HandleToolBarId(CommandIds::MarkRedo);
        EXPECT_EQ(thickness(), drawn);

        // Under 10 pixels: nothing drawn, but a mark that undo takes away.
        s.window->HandleToolBarId(CommandIds::MarkDelete);
        // From 40 to 48 is 8 pixels, under the limit of 10.
        s.Mark(kPen, QMarkItem::WaveLine, {40, 100}, {48, 100});
        ASSERT_EQ(s.core().Marks().size(), 1u);
        EXPECT_EQ(Painted(Shown(s.draw())), 0);
        s.window->HandleToolBarId(CommandIds::MarkUndo);
        // Undo hides the mark and leaves it in the list, which is what lets redo bring it back. It
        // is gone for good once PurgeHiddenMarks has run.
        EXPECT_TRUE(s.core().Marks()[0]->m_hidden);
        s.core().PurgeHiddenMarks();
        EXPECT_TRUE(s.core().Marks().empty());
    }
}

TEST(ScreenSurfaceVariants, RepaintTimerRunsFromPressToRelease)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Screen s(v.traits);
        s.host.toolType = kPen;
        s.core().OnPress({10, 10});
        // The same timer has another job on the live view: there it runs after the release on USB,
        // while here it runs during the stroke on Wi-Fi.
        EXPECT_EQ(s.core().DoneTimer().isActive(), v.wifi);
        if (v.wifi) {
            // It repeats every 80 milliseconds for as long as the stroke lasts, so it has to be
            // stopped by the release; a single shot would end by itself.
            EXPECT_EQ(s.core().DoneTimer().interval(), 80);
            EXPECT_FALSE(s.core().DoneTimer().isSingleShot());
        }
        s.core().OnMove({60, 10});
        s.core().OnRelease({60, 10});
        EXPECT_FALSE(s.core().DoneTimer().isActive());
    }
}

TEST(ScreenSurfaceVariants, TextBoxFirstAndSecondPress)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Screen s(v.traits);
        s.host.toolType = kTextTool;
        s.draw().SetMarkType(QMarkItem::Text);
        s.core().OnPress({100, 100});
        QTextEdit *box = s.core().TextBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->pos(), QPoint(100, 100));
        EXPECT_TRUE(box->isVisible());
        // Above the layers, and typing goes into it from the first press on.
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        // focusWidget() names the widget that has or would get the focus in its window, so this
        // holds even when the window system has not activated the box.
        EXPECT_EQ(box->focusWidget(), box);
        const int firstHeight = box->height();
        EXPECT_EQ(box->width(), 100);

        // The box grows with what is typed, line by line, so nothing typed is hidden.
        const QString line = QStringLiteral("Photosynthesis happens in the leaves");
        QTest::keyClicks(box, line);
        ASSERT_EQ(box->toPlainText(), line);
        const QFontMetrics fm(box->currentFont());
        // Strictly wider than the text, because the box needs room for its margins too. The scroll
        // bar check below is the stronger one: a maximum of 0 means no part of the line lies
        // outside the view.
        EXPECT_GT(box->width(), fm.horizontalAdvance(line));
        EXPECT_EQ(box->height(), firstHeight);
        EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << "part of the line is scrolled away";
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, QStringLiteral("and"));
        // Return adds one line, so the height grows by one line of the font. The width stays with
        // the longer first line although "and" is short.
        EXPECT_EQ(box->height(), firstHeight + fm.height());
        EXPECT_GT(box->width(), fm.horizontalAdvance(line)) << "the widest line decides";
        box->clear();
        EXPECT_EQ(box->size(), QSize(100, firstHeight));

        // The second press, inside the box: USB leaves it to the box; Wi-Fi commits the
        // text and moves the emptied box there, now on top, its size kept.
        box->setPlainText(QStringLiteral("first"));
        // Resized after the text is set, since a change of text fits the box to its contents
        // again. At (100, 100) and 200 by 90 its centre is (199, 144), well inside.
        box->resize(200, 90);
        const QPoint inside = box->geometry().center();
        s.core().OnPress(inside);
        EXPECT_EQ(box->pos(), v.wifi ? inside : QPoint(100, 100));
        EXPECT_EQ(s.core().Marks().size(), v.wifi ? 1u : 0u);
        // This press lies outside the box, so both programs move it there. It is the same widget
        // throughout, which is why the pointer taken after the first press still serves.
        s.core().OnPress({20, 30});
        EXPECT_EQ(box->pos(), QPoint(20, 30));
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(box->size(), QSize(100, firstHeight)); // emptied, it fits its empty text again
        EXPECT_EQ(box->focusWidget(), box);
    }
}

TEST(ScreenSurfaceVariants, FinishingTextOfAHiddenBox)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Screen s(v.traits);
        s.host.toolType = kTextTool;
        s.draw().SetMarkType(QMarkItem::Text);
        s.core().OnPress({100, 100});
        ASSERT_NE(s.core().TextBox(), nullptr);
        s.core().TextBox()->setPlainText(QStringLiteral("hidden"));
        s.core().TextBox()->hide();
        // Taken just before finishing, because the press itself may already have raised the
        // toolbars. Finishing must add nothing to the count.
        const int raisesBefore = s.host.keepOnTop;
        s.draw().FinishTextEdit();
        // Wi-Fi turns the text of a hidden box into a mark and drops the box. USB leaves both the
        // box and its text as they are.
        EXPECT_EQ(s.core().Marks().size(), v.wifi ? 1u : 0u);
        EXPECT_EQ(s.core().TextBox() == nullptr, v.wifi);
        EXPECT_EQ(s.host.keepOnTop, raisesBefore);
        // An empty box goes without a mark.
        s.core().OnPress({10, 10});
        s.draw().FinishTextEdit();
        EXPECT_EQ(s.core().TextBox(), nullptr);
        // Both programs end with one mark, by different ways: Wi-Fi committed the text while the
        // box was hidden, and on USB the text held back becomes a mark in the two steps above. The
        // empty box adds none.
        EXPECT_EQ(s.core().Marks().size(), 1u);
    }
}

TEST(ScreenSurfaceVariants, EmptyLayerUndoRedoFinishDoNothing)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        Screen s(v.traits);
        s.window->HandleToolBarId(CommandIds::MarkUndo);
        s.window->HandleToolBarId(CommandIds::MarkRedo);
        // Finishing with no box open must neither create one nor add an empty mark.
        s.draw().FinishTextEdit();
        EXPECT_TRUE(s.core().Marks().empty());
        EXPECT_EQ(s.core().TextBox(), nullptr);
        EXPECT_EQ(Painted(Shown(s.draw())), 0);
    }
}

// ---------------------------------------------------------------- screen input layer

void SendMouse(QWidget &w, QEvent::Type type, QPoint p, Qt::MouseButton button)
{
    // Qt reports the buttons still down after the event, so a release carries none. Otherwise the
    // one button is the whole state, and a move sent with NoButton is a plain hover.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, p, w.mapToGlobal(p), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

struct ShownScreen : Screen
{
    explicit ShownScreen(const BuildTraits &traits) : Screen(traits)
    {
        host.toolType = kPen;
        host.lineMarkType = QMarkItem::Line; // every move is kept
        input().show();
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor. A window that fails to show is reported and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&input(), 5000));
    }
};

TEST(ScreenInputVariants, TouchStroke)
{
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        ShownScreen s(v.traits);
        EXPECT_EQ(s.input().testAttribute(Qt::WA_AcceptTouchEvents), v.wifi);
        EXPECT_EQ(bool(s.input().windowFlags() & Qt::WindowStaysOnTopHint), v.wifi);
        QSignalSpy touches(&s.input(), &MarkInputLayer::sigTouch);
        // The sequence object sends its event when it is destroyed at the end of the statement, so
        // each line here is one touch event.
        QTest::touchEvent(&s.input(), touch.get()).press(0, {40, 40});
        QTest::touchEvent(&s.input(), touch.get()).move(0, {80, 50});
        QTest::touchEvent(&s.input(), touch.get()).move(0, {80, 50}); // same point: ignored
        QTest::touchEvent(&s.input(), touch.get()).move(0, {120, 60});
        QTest::touchEvent(&s.input(), touch.get()).release(0, {120, 60});
        QCoreApplication::processEvents();
        if (!v.wifi) {
            EXPECT_EQ(touches.count(), 0); // no touch reaches the USB layer as touch
            continue;
        }
        // One press, three moves and one release. The repeated move is still signalled, but it
        // adds no point: the mark below has three points, not four.
        EXPECT_EQ(touches.count(), 5);
        ASSERT_EQ(s.core().Marks().size(), 1u); // the mouse events made from the touch add none
        const QMarkItem &mark = *s.core().Marks()[0];
        EXPECT_EQ(mark.m_points, (QList<QPointF>{{40, 40}, {80, 50}, {120, 60}}));
        EXPECT_TRUE(mark.m_finished);
    }
}

// A frameless window filling the screen goes above every other under a window manager while it
// has the keyboard or nothing has, the toolbars included: both input layers are maximised, which
// no window manager lifts so (the Wi-Fi one, which stays on top, takes no keyboard, yet nothing
// may have it). The drawing layer is no managed window, whose frame would take the clicks it
// lets through.
TEST(ScreenInputVariants, NoLayerGoesAboveTheToolbarsUnderAWindowManager)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        ShownScreen s(v.traits);
        // The window system reads the flag (the offscreen one activates whatever shows).
        EXPECT_EQ(bool(s.input().windowFlags() & Qt::WindowDoesNotAcceptFocus), v.wifi);
        EXPECT_EQ(s.input().testAttribute(Qt::WA_ShowWithoutActivating), v.wifi);
        EXPECT_TRUE(s.input().isMaximized());
        EXPECT_TRUE(s.draw().windowFlags() & Qt::X11BypassWindowManagerHint);
    }
}

TEST(ScreenInputVariants, TouchWithoutPointsActsFarAway)
{
    // Wi-Fi alone, because the USB layer does not accept touch events.
    ShownScreen s(BuildTraits::wifi());
    QSignalSpy touches(&s.input(), &MarkInputLayer::sigTouch);
    QTouchEvent begin(QEvent::TouchBegin, QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(&s.input(), &begin);
    QTouchEvent end(QEvent::TouchEnd, QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(&s.input(), &end);
    ASSERT_EQ(touches.count(), 2);
    // Arguments 1 and 2 of the signal are the coordinates. With no point to read, both are 65535,
    // and the stroke begins there instead of at a place on the layer.
    EXPECT_EQ(touches[0][1].toInt(), 65535);
    EXPECT_EQ(touches[0][2].toInt(), 65535);
    ASSERT_EQ(s.core().Marks().size(), 1u);
    EXPECT_EQ(s.core().Marks()[0]->m_points.first(), QPointF(65535, 65535));
    EXPECT_EQ(Painted(Shown(s.draw())), 0); // far off the layer
}

TEST(ScreenInputVariants, DoubleClickRightPressSelectToolAndMoves)
{
    for (const Variant &v : Variants()) {
        SCOPED_TRACE(v.name);
        ShownScreen s(v.traits);
        // What the system sends for a double click.
        SendMouse(s.input(), QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton);
        SendMouse(s.input(), QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton);
        SendMouse(s.input(), QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton);
        SendMouse(s.input(), QEvent::MouseButtonRelease, {50, 50}, Qt::LeftButton);
        // USB takes the double click as another press and draws a second mark. Wi-Fi ignores it,
        // and the release that follows adds nothing either.
        EXPECT_EQ(s.core().Marks().size(), v.wifi ? 1u : 2u);

        // A right press with a text box open: the USB layer finishes the text.
        s.host.toolType = kTextTool;
        s.draw().SetMarkType(QMarkItem::Text);
        QTest::mousePress(&s.input(), Qt::LeftButton, {}, {100, 100});
        QTest::mouseRelease(&s.input(), Qt::LeftButton, {}, {100, 100});
        ASSERT_NE(s.core().TextBox(), nullptr);
        QTest::mousePress(&s.input(), Qt::RightButton, {}, {150, 120});
        QTest::mouseRelease(&s.input(), Qt::RightButton, {}, {150, 120});
        EXPECT_EQ(s.core().TextBox() != nullptr, v.wifi);

        // Moves raise the toolbars on Wi-Fi, never activating them (typing stays in the box).
        const int activating = s.host.keepOnTop;
        s.host.raises = 0;
        SendMouse(s.input(), QEvent::MouseMove, {30, 30}, Qt::NoButton);
        SendMouse(s.input(), QEvent::MouseMove, {40, 35}, Qt::NoButton);
        EXPECT_EQ(s.host.raises, v.wifi ? 2 : 0);
        EXPECT_EQ(s.host.keepOnTop, activating);

        // With the select tool nothing reaches the layer.
        s.window->HandleToolBarId(CommandIds::MarkDelete);
        s.host.toolType = kPen;
        s.draw().SetMarkType(QMarkItem::Line);
        s.host.btnId = 121;
        QTest::mousePress(&s.input(), Qt::LeftButton, {}, {60, 60});
        QTest::mouseMove(&s.input(), {90, 70});
        QTest::mouseRelease(&s.input(), Qt::LeftButton, {}, {90, 70});
        EXPECT_TRUE(s.core().Marks().empty());
    }
}

// Every input the screen's input layer takes, which a window manager may answer by lifting the
// layer that stays on top over the toolbars, puts them back over it, whatever the tool; moves
// without a press too. The USB layer, which stays below the toolbars, raises none.
TEST(ScreenInputVariants, EveryInputTheLayerTakesRaisesTheToolbars)
{
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    // Builds a sender for one kind of event. The inner function captures by value, because it is
    // called long after the arguments given here are gone.
    const auto mouse = [](QEvent::Type type, Qt::MouseButton button) {
        return [type, button](QWidget &w) { SendMouse(w, type, {70, 60}, button); };
    };
    // The order counts: the tap's end finishes the touch begun by the row before it. All rows run
    // on one screen, so marks and an unfinished press carry over from row to row.
    const std::pair<const char *, std::function<void(QWidget &)>> inputs[] = {
        {"left press", mouse(QEvent::MouseButtonPress, Qt::LeftButton)},
        {"double click", mouse(QEvent::MouseButtonDblClick, Qt::LeftButton)},
        {"right press", mouse(QEvent::MouseButtonPress, Qt::RightButton)},
        {"middle press", mouse(QEvent::MouseButtonPress, Qt::MiddleButton)},
        {"release", mouse(QEvent::MouseButtonRelease, Qt::LeftButton)},
        {"move", mouse(QEvent::MouseMove, Qt::NoButton)},
        {"wheel",
         [](QWidget &w) {
             QWheelEvent e({70, 60}, w.mapToGlobal(QPointF(70, 60)), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(&w, &e);
         }},
        {"tap", [&](QWidget &w) { QTest::touchEvent(&w, touch.get()).press(0, {70, 60}); }},
        {"tap's end", [&](QWidget &w) { QTest::touchEvent(&w, touch.get()).release(0, {70, 60}); }},
    };
    for (const Variant &v : Variants()) {
        ShownScreen s(v.traits);
        for (int tool : {CommandIds::MarkPen1, CommandIds::MarkSelect}) {
            s.host.btnId = tool;
            for (const auto &[name, send] : inputs) {
                SCOPED_TRACE(testing::Message() << v.name << " tool " << tool << ", " << name);
                // Reset for every input, so a raise by the previous row cannot make this one pass.
                s.host.raises = 0;
                send(s.input());
                // Delivers what is still queued before counting. One input may lead to several
                // events, hence "at least one" for Wi-Fi.
                QCoreApplication::processEvents();
                if (v.wifi)
                    EXPECT_GE(s.host.raises, 1);
                else
                    EXPECT_EQ(s.host.raises, 0);
            }
        }
    }
}

} // namespace
