// The pen table, the palette and the eraser cursor.
#include "CommandIds.h"
#include "IMarkHost.h"
#include "LiveMarkLayers.h"
#include "MainWindowFixture.h"
#include "MarkCursors.h"
#include "QVideoShowWidget.h"
#include "QvideoMarkWidget.h"
#include "QFullSrnMark.h"
#include "QNavigationWidget.h"
#include "QVideoWidget.h"
#include "QGeometryWidget.h"
#include "QWinMarkToolBar.h"

namespace {

using PenStore = MainWindowFixture;

// The test's own name PenStore is an alias of the window fixture, so the program's class is
// reached as ::PenStore with the leading colons. Each row ties a tool number to its pen and to the
// button id and mark type looked up from it.
TEST_F(PenStore, DefaultsAndMarkTypes)
{
    Quorvel &w = Make();
    struct Row {
        int tool;
        QColor colour;
        int width;
        Qt::PenStyle style;
        int code, paletteIndex, buttonId, markType;
    };
    const Row rows[] = {
        {1, QColor(255, 0, 0), 5, Qt::SolidLine, 1, 4, 122, 8},    {2, QColor(0, 255, 0), 5, Qt::SolidLine, 4, 5, 123, 7},
        {3, QColor(0, 0, 255), 5, Qt::DashLine, 3, 6, 124, 5},     {4, QColor(0, 155, 0), 20, Qt::SolidLine, 1, -1, 125, 8},
        {5, QColor(0, 0, 255), 5, Qt::SolidLine, 0, -1, 127, 2},   {6, QColor(0, 0, 0), 20, Qt::SolidLine, 0, -1, 126, 1},
        {7, QColor(255, 0, 0), 5, Qt::SolidLine, 0, -1, 128, 10},
    };
    for (const Row &r : rows) {
        ASSERT_NE(w.Pens().GetToolPen(r.tool), nullptr);
        const QToolPen &p = w.Pens().ToolPens()[::PenStore::ToolIndex(r.tool)];
        EXPECT_EQ(p.pen.color(), r.colour) << r.tool;
        EXPECT_EQ(p.pen.width(), r.width) << r.tool;
        EXPECT_EQ(p.pen.style(), r.style) << r.tool;
        EXPECT_EQ(p.styleCode, r.code) << r.tool;
        // A row's -1 means that the palette index is not compared, not that the pen must hold -1.
        // Only tools 1 to 3 are checked here.
        if (r.paletteIndex >= 0)
            EXPECT_EQ(p.paletteIndex, r.paletteIndex) << r.tool;
        EXPECT_EQ(::PenStore::ToolButtonId(r.tool), r.buttonId);
        EXPECT_EQ(w.GetToolMarkType(r.tool), r.markType) << r.tool;
    }
    // Valid tools run from 1 to 7, so 0 and 8 are the nearest numbers outside. All three must give
    // harmless answers: no pen, index -1, the select button and mark type 0.
    for (int outside : {0, 8, -1}) {
        EXPECT_EQ(w.Pens().GetToolPen(outside), nullptr);
        EXPECT_EQ(::PenStore::ToolIndex(outside), -1);
        EXPECT_EQ(::PenStore::ToolButtonId(outside), CommandIds::MarkSelect);
        EXPECT_EQ(w.GetToolMarkType(outside), 0);
    }
    EXPECT_EQ(w.Pens().GetCurToolType(), 0);
    EXPECT_EQ(w.Pens().GetCurToolPen(), nullptr);
    // Tool numbers start at one and the pens at zero, so tool 3 must hand back the address of
    // ToolPens()[2], the stored pen itself.
    w.Pens().SetCurToolType(3);
    EXPECT_EQ(w.Pens().GetCurToolPen(), &w.Pens().ToolPens()[2]);
}

TEST_F(PenStore, ShapeToolMarkTypeFollowsTheShapeButton)
{
    Quorvel &w = Make();
    // Tool 5 has no mark type of its own: it takes that of the shape button pressed last. Button
    // 202 gives 2, the same type the default table expects before any press, and 206 gives 0.
    const std::pair<int, int> shapes[] = {{201, 3}, {202, 2}, {203, 4}, {204, 11}, {205, 9}, {206, 0}};
    for (auto [shape, mark] : shapes) {
        w.MarkToolBar()->GetGeometry()->OnBtClick(shape);
        EXPECT_EQ(w.GetToolMarkType(5), mark) << shape;
    }
}

TEST_F(PenStore, LineStyleTable)
{
    struct Case {
        int tool, style;
        Qt::PenStyle pen;
        int code, markType;
    };
    // The style sets both the pen and the code, but not for every tool: tool 6 with style 3 gets
    // the dashed pen while its code stays 0 and its mark type 1. Style 9 on tool 2 gives a solid
    // pen, keeps code 9 and has mark type 0. A mark type of -1 is not compared.
    const Case cases[] = {
        {5, 3, Qt::DashLine, 3, -1}, {5, 2, Qt::SolidLine, 0, -1}, {2, 9, Qt::SolidLine, 9, 0},
        {1, 3, Qt::DashLine, 3, 5},  {1, 5, Qt::SolidLine, 5, 6},  {4, 4, Qt::SolidLine, 4, 7},
        {6, 3, Qt::DashLine, 0, 1},  {7, 2, Qt::SolidLine, 0, 10}, {3, 1, Qt::SolidLine, 1, 8},
    };
    for (const Case &c : cases) {
        // Several cases use the same tools as the default table, so each one starts from a new
        // window and not from styles an earlier case set.
        Quorvel &w = Make();
        w.Pens().SetToolLineStyle(c.tool, c.style);
        const QToolPen &p = w.Pens().ToolPens()[c.tool - 1];
        EXPECT_EQ(p.pen.style(), c.pen) << c.tool << "/" << c.style;
        EXPECT_EQ(p.styleCode, c.code) << c.tool << "/" << c.style;
        if (c.markType >= 0)
            EXPECT_EQ(w.GetToolMarkType(c.tool), c.markType) << c.tool << "/" << c.style;
        window.reset();
    }
}

TEST_F(PenStore, ColourKeepsAlphaAndRecordsTheEntryAlphaStaysOpaque)
{
    Quorvel &w = Make();
    // Choosing a colour by index has two effects: the pen takes the colour of that entry, here
    // black for entry 7, and the pen remembers the index.
    w.Pens().SetToolPenColor(1, 7);
    EXPECT_EQ(w.Pens().ToolPens()[0].pen.color(), QColor(0, 0, 0));
    EXPECT_EQ(w.Pens().ToolPens()[0].paletteIndex, 7);
    // The entry is changed before tool 4 picks it, which shows that the colour comes from the
    // window's palette as it is now and not from a fixed table.
    w.Pens().SetPaletteColor(2, QColor(10, 20, 30));
    w.Pens().SetToolPenColor(4, 2);
    EXPECT_EQ(w.Pens().ToolPens()[3].pen.color(), QColor(10, 20, 30));
    // An alpha of 40 is asked for, yet the pen must stay at 255 and keep its red, green and blue.
    w.Pens().SetToolPenAlpha(4, 40);
    EXPECT_EQ(w.Pens().ToolPens()[3].pen.color().alpha(), 255);
    EXPECT_EQ(w.Pens().ToolPens()[3].pen.color().rgb(), QColor(10, 20, 30).rgb());
    const auto before = w.Pens().ToolPens();
    // Tool 9 has no pen and the palette has no entry 8. Both calls must be dropped without
    // touching any of the seven pens.
    w.Pens().SetToolPenColor(9, 1);
    w.Pens().SetToolPenColor(1, 8);  // outside the palette: nothing changes
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(w.Pens().ToolPens()[i].pen, before[i].pen);
}

TEST_F(PenStore, EraserCursorSizesAndPlaces)
{
    // Width 3: an 18-pixel disc beside the 32-pixel picture; width 10: a 60-pixel disc around it.
    const QImage small = EraserCursorPixmap(6 * 3).toImage();
    // The picture starts at 14 and is 32 wide, so it ends at 46. That is more than the 18-pixel
    // disc needs, and the picture sets the size.
    ASSERT_EQ(small.size(), QSize(46, 46));
    EXPECT_EQ(qAlpha(small.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(small.pixel(45, 2)), 0);
    EXPECT_GT(qAlpha(small.pixel(14 + 9, 14 + 9)), 0);  // disc / picture at (14, 14)
    const QImage large = EraserCursorPixmap(6 * 10).toImage();
    // Here the disc is the larger part: 60 pixels exceed the 46 that the picture reaches, so the
    // disc sets the size.
    ASSERT_EQ(large.size(), QSize(60, 60));
    // The point (30, 3) is inside the disc but above the picture, which starts at row 14, so the
    // disc's plain grey shows. The corner at (1, 1) lies outside the circle and stays clear.
    EXPECT_EQ(large.pixelColor(30, 3), QColor(200, 200, 200));  // the disc fills it
    EXPECT_EQ(qAlpha(large.pixel(1, 1)), 0);
    const QImage picture(QStringLiteral(":/res/img/resource/static/EraserCursor.png"));
    ASSERT_EQ(picture.size(), QSize(32, 32));
    // The picture is drawn at (14, 14) in both: its opaque pixels show there unchanged.
    int compared = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (picture.pixelColor(x, y).alpha() == 255) {
                // Only fully opaque pixels are compared, because a translucent one would be
                // blended with what lies under it. The count proves that the loop compared
                // something at all.
                ++compared;
                EXPECT_EQ(small.pixelColor(14 + x, 14 + y), picture.pixelColor(x, y)) << x << "," << y;
                EXPECT_EQ(large.pixelColor(14 + x, 14 + y), picture.pixelColor(x, y)) << x << "," << y;
            }
    ASSERT_GT(compared, 0);
}

TEST_F(PenStore, EraserWidthSetsTheCursorOfTheCurrentSurface)
{
    Quorvel &w = Make();
    // Width 3 makes an 18-pixel disc and so a 46-pixel cursor, whose hot spot must be its middle,
    // 23.
    w.SetToolPenWidth(6, 3);
    EXPECT_EQ(w.Pens().ToolPens()[5].pen.width(), 3);
    EXPECT_EQ(w.Pages()->videoPage->cursor().pixmap().size(), QSize(46, 46));
    EXPECT_EQ(w.Pages()->videoPage->cursor().hotSpot(), QPoint(23, 23));
    // After the switch the current surface is the screen mark's input layer, so the next width has
    // to reach that cursor and not the video page's.
    w.switchToDesktop();
    w.SetToolPenWidth(6, 10);
    EXPECT_EQ(w.ScreenMark()->InputLayer().cursor().pixmap().size(), QSize(60, 60));
    // Another tool's width changes its own pen only; the eraser's 60-pixel cursor must still be
    // there.
    w.SetToolPenWidth(2, 9);
    EXPECT_EQ(w.Pens().ToolPens()[1].pen.width(), 9);
    EXPECT_EQ(w.ScreenMark()->InputLayer().cursor().pixmap().size(), QSize(60, 60));
}

TEST_F(PenStore, LiveLayersDrawWithTheWindowsPensToolAndZoom)
{
    Quorvel &w = Make();
    QVideoShowWidget *view = w.Pages()->videoPage->GetView();
    ASSERT_NE(view->GetLiveMarkLayers(), nullptr);
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    view->setImage(frame);
    view->FitToWindow();
    MarkLayerCore &core = view->GetLiveMarkLayers()->DrawLayer()->Core();
    IMarkHost *host = w.GetMarkHost();
    ASSERT_NE(host, nullptr);
    // The layer takes its points in the view's coordinates, so the picture's centre is mapped
    // through the view matrix. The drag then starts on the picture.
    const QPoint c = view->ViewMatrix().map(view->ImageRect().center());
    auto drag = [&] {
        core.OnPress(c);
        core.OnMove(c + QPoint(60, 40));
        core.OnRelease(c + QPoint(60, 40));
    };
    // The toolbar still on the select tool: nothing is drawn whatever the tool type.
    w.Pens().SetCurToolType(2);
    drag();
    EXPECT_TRUE(core.Marks().empty());
    // The toolbar's button, the window's tool, pen and line style make the mark.
    w.MarkToolBar()->SetCurBtnID(CommandIds::MarkPen2);
    w.Pens().SetToolPenColor(2, 6);
    w.SetToolPenWidth(2, 9);
    w.Pens().SetToolLineStyle(2, 4); // arrow
    drag();
    // Exactly one mark, as the drag with the select tool left none. Its type 7 comes from line
    // style 4, and its colour and width from the values set just above.
    ASSERT_EQ(core.Marks().size(), 1u);
    EXPECT_EQ(core.Marks().back()->m_type, 7);
    EXPECT_EQ(core.Marks().back()->m_color, w.Pens().Palette()[6]);
    EXPECT_EQ(core.Marks().back()->m_penWidth, 9);
    // The eraser follows the video page's zoom.
    view->SetZoom(200);
    // The host must report the zoom of the view itself: 200 set there is 200 read here, with no
    // call in between to pass it on.
    EXPECT_EQ(host->LiveZoomPercent(), 200);
    w.MarkToolBar()->SetCurBtnID(CommandIds::MarkSelect);
    EXPECT_EQ(host->GetCurBtnID(), CommandIds::MarkSelect);
}

} // namespace
