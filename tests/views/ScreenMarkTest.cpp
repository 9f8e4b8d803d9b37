// The screen annotation window: the toolbar's id table, Ctrl+F, click-through, and the
// screen drawing layer's own rules.
#include "AnnotationFakes.h"
#include "CommandIds.h"
#include "Compositor.h"
#include "QFullSrnMark.h"
#include "TestTime.h"

#include <QTest>

#include <memory>
#include <gtest/gtest.h>

namespace {

struct ScreenFixture : ::testing::Test
{
    FakeHost host;
    QFullSrnMark screen{nullptr, &host};
    QFullScrnLabelLayerBt &draw() { return screen.DrawLayer(); }
    QFullScrnLabelLayerTop &input() { return screen.InputLayer(); }
};

TEST_F(ScreenFixture, ToolbarIdTable)
{
    const struct {
        int id;
        int toolAfter;   // the tool set before is 2
        int markType;    // the type before is 99
        Qt::CursorShape cursor;
    } cases[] = {
        {122, 2, 8, Qt::BitmapCursor},  {125, 4, 8, Qt::CrossCursor},   {126, 6, 1, Qt::BitmapCursor},
        {127, 5, 99, Qt::CrossCursor},  {128, 7, 10, Qt::IBeamCursor},  {201, 2, 3, Qt::CrossCursor},
        {202, 2, 2, Qt::CrossCursor},   {203, 2, 4, Qt::CrossCursor},   {204, 2, 11, Qt::CrossCursor},
        {205, 2, 9, Qt::CrossCursor},   {121, 2, 99, Qt::ArrowCursor},  {130, 2, 99, Qt::ArrowCursor},
    };
    for (const auto &c : cases) {
        for (ViewType view : {ViewType::Desktop, ViewType::Video, ViewType::Comparison}) {
            SCOPED_TRACE(testing::Message() << "id " << c.id << " view " << int(view));
            host.viewType = view;
            host.toolType = 2;
            draw().SetMarkType(99);
            input().setCursor(Qt::ArrowCursor);
            screen.HandleToolBarId(c.id);
            const bool acts = view == ViewType::Desktop;
            EXPECT_EQ(host.toolType, acts ? c.toolAfter : 2);
            EXPECT_EQ(draw().Core().MarkType(), acts ? c.markType : 99);
            EXPECT_EQ(input().cursor().shape(), acts ? c.cursor : Qt::ArrowCursor);
        }
    }
    host.viewType = ViewType::Desktop;
    host.toolType = 1;
    draw().Core().OnPress({10, 10});
    draw().Core().OnMove({60, 10});
    draw().Core().OnRelease({60, 10});
    ASSERT_EQ(draw().Core().Marks().size(), 1u);
    screen.HandleToolBarId(CommandIds::MarkUndo);
    EXPECT_TRUE(draw().Core().Marks()[0]->m_hidden);
    screen.HandleToolBarId(CommandIds::MarkRedo);
    EXPECT_FALSE(draw().Core().Marks()[0]->m_hidden);
    screen.HandleToolBarId(CommandIds::MarkDelete);
    EXPECT_TRUE(draw().Core().Marks().empty());
    EXPECT_EQ(host.byTool, 1);
    screen.HandleToolBarId(CommandIds::ZoomViewer);
    screen.HandleToolBarId(CommandIds::DesktopScan);
    EXPECT_EQ(host.zoomViewer, 1);
    EXPECT_EQ(host.capture, 1);
}

TEST_F(ScreenFixture, OnlyCtrlFLeavesScreenAnnotation)
{
    ASSERT_TRUE(input().isVisible());
    ASSERT_TRUE(draw().isVisible());
    const struct {
        Qt::KeyboardModifiers mods;
        bool exits;
    } cases[] = {{Qt::NoModifier, false}, {Qt::ControlModifier | Qt::ShiftModifier, false},
                 {Qt::ControlModifier, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mods));
        QTest::keyClick(&input(), Qt::Key_F, c.mods);
        EXPECT_EQ(input().isVisible(), !c.exits);
        EXPECT_EQ(draw().isVisible(), !c.exits);
        EXPECT_EQ(host.maximized, c.exits ? 1 : 0);
    }
}

TEST_F(ScreenFixture, ClicksPassThroughAllButTheInputLayer)
{
    EXPECT_TRUE(draw().windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(screen.windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_FALSE(input().windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_FALSE(input().testAttribute(Qt::WA_AcceptTouchEvents));
    EXPECT_EQ(QFullSrnMark::Instance(), &screen);
}

TEST_F(ScreenFixture, EraserOverTheScreenMatchesItsCursor)
{
    host.zoom = 200; // the live view's zoom does not widen the screen eraser
    draw().SetRect(0, 0, 320, 240);
    host.toolType = 5;
    draw().SetMarkType(QMarkItem::Highlight);
    host.pens[5] = QPen(Qt::red, 1);
    auto &core = draw().Core();
    core.OnPress({0, 0});
    core.OnMove({300, 200});
    core.OnRelease({300, 200});
    host.toolType = 6;
    host.pens[6] = QPen(Qt::black, 5);
    draw().SetMarkType(QMarkItem::Eraser);
    core.OnPress({100, 100});
    core.OnMove({102, 101}); // unfiltered: every position counts
    core.OnMove({150, 100});
    core.OnRelease({150, 100});
    EXPECT_EQ(core.Marks()[1]->m_points.size(), 3);
    const QImage shown = Shown(draw());
    EXPECT_EQ(qAlpha(shown.pixel(125, 112)), 0);   // inside the 30 px stroke
    EXPECT_EQ(qAlpha(shown.pixel(125, 125)), 255); // 60 px at the live zoom would clear this
}

TEST_F(ScreenFixture, PressOnTheOpenTextBoxUsesItsScreenPlace)
{
    host.toolType = 7;
    draw().SetMarkType(QMarkItem::Text);
    auto &core = draw().Core();
    core.OnPress({300, 300});
    QTextEdit *box = core.TextBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->pos(), QPoint(300, 300));
    core.OnPress(box->geometry().center());
    EXPECT_EQ(box->pos(), QPoint(300, 300)); // ignored
    core.OnPress({5, 5});                     // the box's own (0, 0, w, h) does not count
    EXPECT_EQ(box->pos(), QPoint(5, 5));
}

// The screen annotation window as a start with or without a compositing manager makes it.
struct ScreenAtStart
{
    explicit ScreenAtStart(bool compositor)
    {
        Compositor::SetOverride(compositor);
        screen = std::make_unique<QFullSrnMark>(nullptr, &host);
        Compositor::SetOverride(std::nullopt);
    }
    FakeHost host;
    std::unique_ptr<QFullSrnMark> screen;
};

// The screen layers 320 x 240 over a plain green desktop picture, whose grabs are counted.
void SmallOverGreen(QFullSrnMark &screen, int &grabs)
{
    QFullScrnLabelLayerTop &input = screen.InputLayer();
    input.SetRect(0, 0, 320, 240);
    screen.DrawLayer().SetRect(0, 0, 320, 240);
    input.SetDesktopGrabber([&input, &grabs] {
        ++grabs;
        QPixmap desktop(input.size());
        desktop.fill(QColor(0, 200, 0));
        return desktop;
    });
}

// A red stroke of the first pen from (100, 100) to (220, 100).
void RedStroke(FakeHost &host, MarkLayerCore &core)
{
    host.toolType = 1;
    host.pens[1] = QPen(QColor(255, 0, 0), 6);
    core.OnPress({100, 100});
    core.OnMove({160, 100});
    core.OnMove({220, 100});
    core.OnRelease({220, 100});
}

TEST(ScreenWithoutCompositor, InputLayerShowsTheDesktopPictureUnderTheMarks)
{
    ScreenAtStart start(false);
    FakeHost &host = start.host;
    QFullSrnMark &screen = *start.screen;
    QFullScrnLabelLayerTop &input = screen.InputLayer();
    ASSERT_TRUE(input.IsDesktopUnder());
    EXPECT_EQ(input.windowOpacity(), 1.0); // 0.01 would be an opaque grey sheet without a compositor
    screen.SetLayersVisible(false, false);
    int grabs = 0;
    SmallOverGreen(screen, grabs);
    screen.SetLayersVisible(true, true);
    EXPECT_EQ(grabs, 1);
    EXPECT_TRUE(screen.DrawLayer().isHidden());
    EXPECT_FALSE(input.isHidden());
    auto &core = screen.DrawLayer().Core();
    RedStroke(host, core);
    const QImage shown = Shown(input);
    EXPECT_EQ(shown.pixelColor(150, 100), QColor(255, 0, 0)); // the mark
    EXPECT_EQ(shown.pixelColor(150, 200), QColor(0, 200, 0)); // the desktop below it
    // The select tool: nothing covers the desktop, the marks wait for the next tool.
    screen.SetLayersVisible(true, false);
    EXPECT_TRUE(input.isHidden());
    EXPECT_TRUE(screen.DrawLayer().isHidden());
    EXPECT_EQ(core.Marks().size(), 1u);
    screen.SetLayersVisible(true, true);
    EXPECT_EQ(grabs, 2); // a fresh picture each time it comes up
}

TEST(ScreenWithCompositor, LayersAreShownAsAskedOverTheLiveDesktop)
{
    ScreenAtStart start(true);
    QFullSrnMark &screen = *start.screen;
    EXPECT_FALSE(screen.InputLayer().IsDesktopUnder());
    EXPECT_NEAR(screen.InputLayer().windowOpacity(), 0.01, 0.005);
    screen.SetLayersVisible(true, false);
    EXPECT_FALSE(screen.DrawLayer().isHidden());
    EXPECT_TRUE(screen.InputLayer().isHidden());
}

// The compositing manager goes and comes back while the layers are up: they take the form a
// start without or with one gives them, shown as the main window asked once the program's
// windows are painted again, the marks kept.
TEST(ScreenFollowingTheCompositor, LayersChangeFormBothWaysAndKeepTheMarks)
{
    ScreenAtStart start(true);
    FakeHost &host = start.host;
    QFullSrnMark &screen = *start.screen;
    QFullScrnLabelLayerTop &input = screen.InputLayer();
    QFullScrnLabelLayerBt &draw = screen.DrawLayer();
    int grabs = 0;
    SmallOverGreen(screen, grabs);
    auto &core = draw.Core();
    RedStroke(host, core);
    ASSERT_EQ(core.Marks().size(), 1u);

    struct Case
    {
        bool drawing, input; // as the main window asks (a drawing tool, the select tool, neither)
        bool drawShown, inputShown; // without a compositor
    };
    const auto shownAs = [&](bool drawShown, bool inputShown) {
        return QTest::qWaitFor([&] { return draw.isVisible() == drawShown && input.isVisible() == inputShown; },
                               ScaledMs(5000));
    };
    for (const Case &c : {Case{true, true, false, true}, Case{true, false, false, false}, Case{false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "drawing " << c.drawing << " input " << c.input);
        screen.SetLayersVisible(c.drawing, c.input);
        const int grabsBefore = grabs;
        screen.FollowCompositor(false);
        EXPECT_TRUE(input.IsDesktopUnder());
        EXPECT_EQ(input.windowOpacity(), 1.0);
        EXPECT_TRUE(shownAs(c.drawShown, c.inputShown)) << "drawing layer shown " << draw.isVisible()
                                                        << ", input layer shown " << input.isVisible();
        EXPECT_EQ(grabs, grabsBefore + (c.inputShown ? 1 : 0)) << "a fresh picture of the desktop as it shows";
        if (c.inputShown) {
            const QImage shown = Shown(input);
            EXPECT_EQ(shown.pixelColor(150, 100), QColor(255, 0, 0)); // the mark
            EXPECT_EQ(shown.pixelColor(150, 200), QColor(0, 200, 0)); // the desktop below it
        }
        screen.FollowCompositor(false); // told again: nothing changes
        EXPECT_EQ(grabs, grabsBefore + (c.inputShown ? 1 : 0));

        screen.FollowCompositor(true);
        EXPECT_FALSE(input.IsDesktopUnder());
        EXPECT_NEAR(input.windowOpacity(), 0.01, 0.005);
        EXPECT_TRUE(shownAs(c.drawing, c.input)) << "drawing layer shown " << draw.isVisible()
                                                 << ", input layer shown " << input.isVisible();
        if (c.drawing)
            EXPECT_EQ(Shown(draw).pixelColor(150, 100), QColor(255, 0, 0)) << "the mark over the live desktop";
        EXPECT_EQ(core.Marks().size(), 1u);
    }
}

} // namespace
