// The layers over the live view and the screen: the mark stack, the text box, the cached
// painting against a full redraw, following the view, the frame switch and touch input.
#include "AnnotationFakes.h"
#include "QFullScrnLabelLayerBt.h"
#include "QVideoMarkTopWidget.h"
#include "QvideoMarkWidget.h"
#include "TestTime.h"

#include <QPointingDevice>
#include <QTest>
#include <gtest/gtest.h>
#include <random>

namespace {

// Drives the mark layers with fake host, frame source and geometry, mostly by calling the core's
// press, move and release directly, and through real Qt events where the input widget itself
// matters. The tool is chosen by setting host.toolType, and shapes and text also need SetMarkType,
// before the press that starts a mark. A press stops the frames and a release starts the timer
// that brings them back. Tests then read the mark list, the text box, the frame switch or the
// painted image.
constexpr int Pen = 1, Laser = 4, Shape = 5, Eraser = 6, TextTool = 7;

// Members are built in declaration order and destroyed in reverse. The layer takes pointers to the
// view and the fakes, and the input widget takes one to the layer, so each must stay declared
// after what it points to.
struct LiveFixture : ::testing::Test
{
    FakeHost host;
    FakeFrames frames;
    FakeGeometry geometry;
    QWidget view;
    QvideoMarkWidget layer{&view, &geometry, &host, &frames};
    QVideoMarkTopWidget input{&view, &layer, &host};

    LiveFixture()
    {
        view.resize(320, 240);
        layer.resize(320, 240);
        input.resize(320, 240);
    }
    MarkLayerCore &core() { return layer.Core(); }
    // Sends the last point twice, as a move and as the release. The list must hold at least one
    // point, and a single point gives a press and release with no move.
    void Drag(std::initializer_list<QPoint> points)
    {
        auto it = points.begin();
        core().OnPress(*it);
        for (++it; it != points.end(); ++it)
            core().OnMove(*it);
        core().OnRelease(*(points.end() - 1));
    }
    // Steps of 40 px or more pass the stroke filter however little time lies between them, so the
    // points kept don't depend on the speed of the machine.
    void Stroke(QPoint from) { Drag({from, from + QPoint(40, 0), from + QPoint(80, 10)}); }
    // The list may hold hidden marks, so the undo tests compare this count as well as the list's
    // size.
    int Visible()
    {
        int n = 0;
        for (auto &m : core().Marks())
            n += !m->m_hidden;
        return n;
    }
};

// In the first case three strokes and two undos leave one visible mark. The new stroke makes two
// and drops the undone pair, so the list holds 2 and the redo has nothing to bring back.
TEST_F(LiveFixture, UndoRedoWorkAsAStack)
{
    const struct {
        const char *name;
        std::vector<char> steps; // s: stroke, u: undo, r: redo
        int marks;
        int visible;
    } cases[] = {
        {"undo twice, draw, redo: nothing returns", {'s', 's', 's', 'u', 'u', 's', 'r'}, 2, 2},
        {"undo, redo, redo: the third returns once", {'s', 's', 's', 'u', 'r', 'r'}, 3, 3},
        {"undo past the start", {'s', 'u', 'u', 'r', 'r'}, 1, 1},
        {"empty list", {'u', 'r'}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        core().ClearMarks();
        int y = 10;
        for (char s : c.steps) {
            if (s == 's')
                Stroke({10, y += 20});
            else if (s == 'u')
                layer.Undo();
            else
                layer.Redo();
        }
        EXPECT_EQ(int(core().Marks().size()), c.marks);
        EXPECT_EQ(Visible(), c.visible);
    }
}

// The list is read after the laser's release, so a size of 1 means the laser mark is already gone
// and the plain stroke remains. ClearMarks has to close an open text box as well as empty the
// list.
TEST_F(LiveFixture, LaserStrokeVanishesAtReleaseAndClearFreesAll)
{
    Stroke({10, 10});
    host.toolType = Laser;
    Stroke({10, 60});
    ASSERT_EQ(core().Marks().size(), 1u);
    EXPECT_FALSE(core().Marks()[0]->m_flash);
    layer.timerFlashPenDone(); // nothing flashing left: nothing else goes
    EXPECT_EQ(core().Marks().size(), 1u);

    host.toolType = TextTool;
    layer.SetMarkType(QMarkItem::Text);
    core().OnPress({50, 50});
    ASSERT_NE(core().TextBox(), nullptr);
    layer.ClearMarks();
    EXPECT_TRUE(core().Marks().empty());
    EXPECT_EQ(core().TextBox(), nullptr);
}

TEST_F(LiveFixture, TextFlowsBetweenPresses)
{
    host.mainOrigin = QPoint(100, 50);
    host.toolType = TextTool;
    layer.SetMarkType(QMarkItem::Text);
    core().OnPress({30, 40});
    core().OnRelease({30, 40});
    QTextEdit *box = core().TextBox();
    ASSERT_NE(box, nullptr);
    // The box is placed at the press point plus the host's main origin: 30 + 100 and 40 + 50. The
    // mark's own origin below stays in layer coordinates, without that offset.
    EXPECT_EQ(box->pos(), QPoint(130, 90));
    box->setPlainText(QStringLiteral("one"));
    core().OnPress({200, 100});
    ASSERT_EQ(core().Marks().size(), 1u);
    EXPECT_EQ(core().Marks()[0]->m_text, QStringLiteral("one"));
    EXPECT_EQ(core().Marks()[0]->m_origin, QPointF(30, 40)); // the old place
    // The same box is moved and emptied for the next text, so this pointer stays in use until the
    // pen press, after which TextBox() is null.
    EXPECT_EQ(box->pos(), QPoint(300, 150));
    EXPECT_TRUE(box->toPlainText().isEmpty());

    // A pen press commits the text first, then starts its stroke.
    box->setPlainText(QStringLiteral("two"));
    host.toolType = Pen;
    core().OnPress({10, 10});
    // The stroke is in the list from the press on, before any release: two texts and one stroke.
    ASSERT_EQ(core().Marks().size(), 3u);
    EXPECT_EQ(core().Marks()[1]->m_text, QStringLiteral("two"));
    EXPECT_EQ(core().Marks()[2]->GetType(), QMarkItem::Stroke);
    EXPECT_EQ(core().TextBox(), nullptr);
    core().OnRelease({10, 10});

    // A right press with the text tool opens the box and closes it again: no mark.
    view.show();
    input.show();
    host.toolType = TextTool;
    layer.SetMarkType(QMarkItem::Text);
    // Goes through the input widget, because the core calls used above carry no mouse button.
    QTest::mouseClick(&input, Qt::RightButton, {}, QPoint(60, 60));
    EXPECT_EQ(core().TextBox(), nullptr);
    EXPECT_EQ(core().Marks().size(), 3u);
    // An empty text never becomes a mark.
    layer.AddMark(QMarkItem::Text, QString(), false);
    EXPECT_EQ(core().Marks().size(), 3u);
}

// One random step on a layer: strokes, erasers, shapes, text, laser, undo, redo, clear
// and, where the layer follows the view, pan, zoom and turn.
void RandomStep(std::mt19937 &rng, MarkLayerCore &core, FakeHost &host, QWidget &layer, bool followsView)
{
    // Both bounds are included. Adding, removing or reordering a draw changes what every seed
    // produces from there on.
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto point = [&] { return QPoint(rnd(20, 300), rnd(20, 220)); };
    // Kinds 8 to 10 pan, zoom and turn, and are drawn only for a layer that follows the view.
    const int kind = rnd(0, followsView ? 10 : 7);
    // Changes the pen of the tool in use before the step, so marks already drawn must not pick up
    // the new colour or width. Alpha runs from 60 to 240, so a translucent mark painted twice in
    // one place shows up as a difference.
    host.pens[host.toolType] = QPen(QColor(rnd(0, 255), rnd(0, 255), rnd(0, 255), rnd(1, 4) * 60), rnd(1, 6));
    if (kind <= 3) { // strokes, erasers, shapes, laser lines
        const int shapes[] = {2, 3, 4, 9, 11};
        const int lines[] = {5, 6, 7, 8};
        switch (kind) {
        case 0: host.toolType = Pen; host.lineMarkType = lines[rnd(0, 3)]; break;
        case 1: host.toolType = Eraser; core.SetMarkType(QMarkItem::Eraser); break;
        case 2: host.toolType = Shape; core.SetMarkType(shapes[rnd(0, 4)]); break;
        default: host.toolType = Laser; host.lineMarkType = 8; break;
        }
        // The switch may have changed the tool, so the new tool gets a pen of its own before the
        // press.
        host.pens[host.toolType] = QPen(QColor(rnd(0, 255), rnd(0, 255), rnd(0, 255), rnd(1, 4) * 60), rnd(1, 6));
        QPoint p = point();
        core.OnPress(p);
        for (int i = rnd(1, 6); i > 0; --i) {
            // 35 px sideways is enough for the stroke filter to take the point at once. Near an
            // edge the clamp can shorten the step, so refused points occur too.
            p += QPoint(rnd(0, 1) ? 35 : -35, rnd(-20, 20));
            p = QPoint(std::clamp(p.x(), 0, 319), std::clamp(p.y(), 0, 239));
            core.OnMove(p);
            if (rnd(0, 1))
                Shown(layer); // paints in the middle of the drag
        }
        core.OnRelease(p);
        return;
    }
    switch (kind) {
    case 4:
        host.toolType = TextTool;
        core.SetMarkType(QMarkItem::Text);
        core.OnPress(point());
        core.OnRelease(QPoint());
        if (core.TextBox())
            core.TextBox()->setPlainText(rnd(0, 3) ? QStringLiteral("ab\n\ncd") : QString());
        // Half the time the box stays open, leaving its text for a later press to commit or a
        // clear to drop.
        if (rnd(0, 1)) {
            core.TextBox()->show();
            core.FinishTextEdit();
        }
        break;
    case 5: core.Undo(); break;
    case 6: core.Redo(); break;
    // Clears one time in four and otherwise undoes, so that marks can pile up over the 40 steps.
    case 7: if (rnd(0, 3) == 0) core.ClearMarks(); else core.Undo(); break;
    case 8: core.MoveMarks(QPoint(rnd(-30, 30), rnd(-30, 30))); break;
    case 9: {
        const bool in = rnd(0, 1);
        // Zoom stops at 25: from 50 a step out gives 25, and the next leaves it there, while the
        // marks still get the factor 0.5.
        host.zoom = in ? host.zoom * 2 : std::max(25, host.zoom / 2);
        core.ZoomMarks(in ? 2.0f : 0.5f, point());
        break;
    }
    // The angle is the total turn, not an addition to the last one, so 0 brings the marks back
    // upright.
    default: core.RotateMarks(90 * rnd(0, 3), QPoint(160, 120)); break;
    }
}

// After each step the image painted through the cache must equal one drawn from scratch, pixel for
// pixel. Fixed seeds make the seed and step in a failure message enough to find the sequence
// again. Marks and zoom are reset for each seed; the host's tool and pens are not.
void CheckCacheAgainstFullRedraw(QWidget &layer, MarkLayerCore &core, FakeHost &host, bool followsView)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        core.ClearMarks();
        host.zoom = 100;
        std::mt19937 rng(seed);
        for (int step = 0; step < 40; ++step) {
            RandomStep(rng, core, host, layer, followsView);
            const QImage shown = Shown(layer);
            const QImage full = core.FullRedrawImage();
            if (shown != full) {
                int diff = 0;
                QPoint at;
                // The counter is raised only on a mismatch, so the first differing pixel in row
                // order sets the position.
                for (int y = 0; y < full.height(); ++y)
                    for (int x = 0; x < full.width(); ++x)
                        if (shown.pixel(x, y) != full.pixel(x, y) && !diff++)
                            at = QPoint(x, y);
                // FAIL returns from this function, which must therefore return void, and the
                // remaining seeds are skipped.
                FAIL() << "seed " << seed << " step " << step << ": " << diff << " pixels differ, first at "
                       << at.x() << "," << at.y() << " " << std::hex << shown.pixel(at) << " vs "
                       << full.pixel(at);
            }
        }
        // A sequence may end just after a clear, so only seed 1 is required to leave marks behind.
        EXPECT_FALSE(core.Marks().empty() && seed == 1u) << "the sequence drew nothing";
    }
}

TEST_F(LiveFixture, IncrementalPaintEqualsFullRedraw)
{
    CheckCacheAgainstFullRedraw(layer, core(), host, true);
}

TEST(ScreenLayer, IncrementalPaintEqualsFullRedraw)
{
    FakeHost host;
    QFullScrnLabelLayerBt layer(nullptr, &host);
    // The same 320 by 240 as the fixture's layer, which the points in RandomStep are clamped to.
    layer.SetRect(0, 0, 320, 240);
    CheckCacheAgainstFullRedraw(layer, layer.Core(), host, false);
}

TEST_F(LiveFixture, MarksFollowTheView)
{
    host.toolType = Shape;
    layer.SetMarkType(QMarkItem::Rectangle);
    Drag({{110, 100}, {150, 120}});
    host.toolType = Pen;
    host.lineMarkType = QMarkItem::Line;
    Drag({{100, 100}, {120, 110}});
    host.toolType = TextTool;
    layer.SetMarkType(QMarkItem::Text);
    core().OnPress({100, 80});
    core().TextBox()->setPlainText(QStringLiteral("t"));
    core().TextBox()->show();
    layer.FinishTextEdit();
    const auto &m = core().Marks();
    ASSERT_EQ(m.size(), 3u);

    // A point keeps its direction from the centre and doubles its distance: the line's end
    // (120,110) goes to (140,120), and the text origin (100,80) to (100,60).
    layer.ZoomMarks(2, QPoint(100, 100));
    EXPECT_EQ(m[0]->m_rect, QRect(120, 100, 80, 40));
    EXPECT_EQ(m[1]->m_points.last(), QPointF(140, 120));
    EXPECT_EQ(m[2]->m_origin, QPointF(100, 60));
    EXPECT_EQ(m[2]->m_font.pointSize(), 20);

    layer.ZoomMarks(0.5f, QPoint(100, 100));
    layer.MoveMarks(QPoint(10, -5));
    EXPECT_EQ(m[1]->m_points.last(), QPointF(130, 105));
    // Half of 20 would be 10, but 18 is expected: the font size does not simply follow the factor
    // on the way down, unlike the points.
    EXPECT_EQ(m[2]->m_font.pointSize(), 18);

    // Two quarter turns: the rectangle is the bounding box of each turn, centred on
    // the other side.
    const QRect before = m[0]->m_rect;
    layer.RotateMarks(90, QPoint(100, 100));
    EXPECT_EQ(m[0]->m_rect.size(), before.size().transposed());
    // 180 is measured from the unturned state. Added to the earlier 90 it would make 270 and leave
    // the sides swapped.
    layer.RotateMarks(180, QPoint(100, 100));
    EXPECT_EQ(m[0]->m_rect.size(), before.size());
    // The rectangle is (120,95,40,20) before the turns, with its centre at (140,105). Half a turn
    // about (100,100) takes that to (60,95). QRectF keeps the half pixels that QRect::center()
    // would round off.
    EXPECT_NEAR(QRectF(m[0]->m_rect).center().x(), 200 - QRectF(before).center().x(), 1);
    EXPECT_NEAR(QRectF(m[0]->m_rect).center().y(), 200 - QRectF(before).center().y(), 1);
}

TEST_F(LiveFixture, FramesStopAtPressAndResumeAfterRelease)
{
    Stroke({10, 10});
    core().OnPress({20, 20});
    EXPECT_FALSE(frames.on);
    // The stroke's release started the wait; a new press must cancel it, or frames would return in
    // the middle of the drag.
    EXPECT_FALSE(core().DoneTimer().isActive());
    core().OnRelease({20, 20});
    EXPECT_FALSE(frames.on);
    EXPECT_TRUE(core().DoneTimer().isActive());
    EXPECT_EQ(core().DoneTimer().interval(), 2000);

    // The same layer with the wait shortened comes back on its own.
    MarkSurface quick = MarkSurface::LiveView();
    quick.resumeDelayMs = 20;
    QvideoMarkWidget fast(&view, &geometry, &host, &frames, quick);
    fast.OnPress({10, 10});
    fast.OnRelease({10, 10});
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames.on; }, ScaledMs(2000)));
}

// A press stops the frames before it is known whether a mark will come of it, so the release has
// to start the wait even when none does. timerDoneMark is called directly to avoid the two
// seconds.
TEST_F(LiveFixture, FramesComeBackAfterPressesThatMakeNoMark)
{
    const struct {
        const char *name;
        int tool;
        int markType;
    } cases[] = {{"text tool on a fresh view", TextTool, QMarkItem::Text},
                 {"mark type 0", Shape, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        layer.ClearMarks();
        host.toolType = c.tool;
        layer.SetMarkType(c.markType);
        core().OnPress({30, 30});
        EXPECT_FALSE(frames.on);
        core().OnRelease({30, 30});
        EXPECT_TRUE(core().DoneTimer().isActive());
        layer.timerDoneMark();
        EXPECT_TRUE(frames.on);
    }
    // The input layer hidden in the middle of a press (mode or page change).
    view.show();
    input.show();
    host.toolType = Pen;
    QTest::mousePress(&input, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_FALSE(frames.on);
    // No release will reach a hidden widget, so hiding must end the press itself and switch the
    // frames on at once, without the wait.
    input.hide();
    EXPECT_TRUE(frames.on);
    EXPECT_FALSE(core().IsPressed());
}

// Two separate conditions are tried: button id 121 with the tool left as it was, then tool 0 with
// another button id. An ignored press must not stop the frames either.
TEST_F(LiveFixture, SelectToolAndNoToolDrawNothing)
{
    host.btnId = 121;
    Stroke({10, 10});
    host.btnId = 122;
    host.toolType = 0;
    Stroke({10, 50});
    EXPECT_TRUE(core().Marks().empty());
    EXPECT_TRUE(frames.on);
}

TEST_F(LiveFixture, TouchDragDrawsLikeMouseDrag)
{
    view.show();
    input.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 2000));
    std::unique_ptr<QPointingDevice> touch(QTest::createTouchDevice());
    // Neighbouring points are 40 px or more apart, so the stroke filter keeps them all at any
    // speed and the two lists can be compared exactly.
    const QList<QPoint> path = {{20, 20}, {60, 25}, {100, 30}, {140, 40}};

    QTest::mousePress(&input, Qt::LeftButton, {}, path[0]);
    for (int i = 1; i < path.size(); ++i)
        QTest::mouseMove(&input, path[i]);
    QTest::mouseRelease(&input, Qt::LeftButton, {}, path.last());
    ASSERT_EQ(core().Marks().size(), 1u);
    const QList<QPointF> byMouse = core().Marks()[0]->m_points;

    // Each touchEvent temporary sends its event when it is destroyed at the end of the statement,
    // so press, moves and release arrive one by one.
    QTest::touchEvent(&input, touch.get()).press(0, path[0]);
    for (int i = 1; i < path.size(); ++i)
        QTest::touchEvent(&input, touch.get()).move(0, path[i]);
    QTest::touchEvent(&input, touch.get()).release(0, path.last());
    ASSERT_EQ(core().Marks().size(), 2u);
    EXPECT_EQ(core().Marks()[1]->m_points, byMouse);

    // A touch that stays put between updates sends one move, not two.
    host.toolType = Shape;
    layer.SetMarkType(QMarkItem::Rectangle);
    QTest::touchEvent(&input, touch.get()).press(0, {200, 200});
    QTest::touchEvent(&input, touch.get()).move(0, {220, 210});
    QTest::touchEvent(&input, touch.get()).move(0, {220, 210});
    QTest::touchEvent(&input, touch.get()).release(0, {220, 210});
    ASSERT_EQ(core().Marks().size(), 3u);
    EXPECT_EQ(core().Marks()[2]->m_points.size(), 2);
}

TEST_F(LiveFixture, SmallLayerPaintsThroughWidenedRectangle)
{
    layer.resize(30, 30);
    host.toolType = Shape;
    layer.SetMarkType(QMarkItem::Highlight);
    host.pens[Shape] = QPen(Qt::red, 1);
    Drag({{0, 0}, {29, 29}});
    // The 30 by 30 layer is widened by 25 px on each side: it starts at -25 and is 30 + 50 = 80 px
    // across.
    EXPECT_EQ(layer.GetPaintRect(), QRectF(-25, -25, 80, 80));
    const QImage shown = Shown(layer);
    EXPECT_EQ(shown.pixel(15, 15), QColor(Qt::red).rgba());
}

TEST_F(LiveFixture, MaskFollowsTheImage)
{
    QTransform m;
    m.translate(10, 20);
    layer.SetViewMatrix(m, QRect(0, 0, 100, 50));
    input.SetViewMatrix(m, QRect(0, 0, 100, 50));
    // The image rectangle moved by the matrix: (0,0) goes to (10,20) and the size stays. Both
    // widgets need the same mask so that input is taken exactly where marks can show.
    EXPECT_EQ(layer.mask().boundingRect(), QRect(10, 20, 100, 50));
    EXPECT_EQ(input.mask().boundingRect(), layer.mask().boundingRect());
}

} // namespace
