// The corner outline, the disc and the scan area, drawn through a graphics scene.
#include "QDeskewMarkItem.h"
#include "QEreaserItem.h"
#include "QSelectScanItem.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Scene units map one to one onto pixels, and the background starts transparent, so any alpha
// above 0 was painted by an item.
QImage Render(QGraphicsScene &scene, QSize size = QSize(300, 300))
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    scene.render(&painter, QRectF(0, 0, size.width(), size.height()), QRectF(0, 0, size.width(), size.height()));
    return img;
}

// Pixels painted outside r.
int PaintedOutside(const QImage &img, QRectF r)
{
    int n = 0;
    // Pixel centres are tested: pixel 99 has its centre at 99.5 and so lies outside a rectangle
    // that starts at 100. An empty QRectF contains no point, so passing one counts every painted
    // pixel.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0 && !r.contains(QPointF(x + 0.5, y + 0.5));
    return n;
}

TEST(ScanItem, HandlesHitsAndCursors)
{
    QGraphicsScene scene(0, 0, 300, 300);
    auto *item = new QSelectScanItem(100, 100, 200, 180);
    scene.addItem(item);
    item->PlaceHandles(QRect(QPoint(100, 100), QPoint(200, 180)));
    // A handle is centred on its corner and truncated to whole pixels: 100 - 7.5 = 92.5 gives 92,
    // and 180 - 7.5 = 172.5 gives 172.
    EXPECT_EQ(item->Handles()[0], QRect(92, 92, 15, 15));
    EXPECT_EQ(item->Handles()[3], QRect(192, 172, 15, 15));

    QCursor last;
    item->SetCursorSink([&](const QCursor &c) { last = c; });
    const struct {
        QPoint p;
        int code;
        Qt::CursorShape straight, turned;
    } cases[] = {
        {{50, 50}, 0, Qt::ArrowCursor, Qt::ArrowCursor},
        {{150, 140}, 1, Qt::SizeAllCursor, Qt::SizeAllCursor},
        {{102, 102}, 6, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor},
        {{198, 102}, 8, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor},
        {{198, 178}, 9, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor},
        {{102, 178}, 7, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor},
        {{102, 140}, 4, Qt::SizeHorCursor, Qt::SizeVerCursor},
        {{198, 140}, 5, Qt::SizeHorCursor, Qt::SizeVerCursor},
        {{150, 102}, 2, Qt::SizeVerCursor, Qt::SizeHorCursor},
        {{150, 178}, 3, Qt::SizeVerCursor, Qt::SizeHorCursor},
    };
    for (const auto &c : cases) {
        // A half turn keeps the cursor, while a quarter turn either way swaps horizontal with
        // vertical and one diagonal with the other. The hit code is the same at every angle.
        for (int angle : {0, 180, 90, -90}) {
            SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y() << " angle " << angle);
            item->HitTest(c.p, angle);
            EXPECT_EQ(item->HitCode(), c.code);
            EXPECT_EQ(last.shape(), (angle == 90 || angle == -90) ? c.turned : c.straight);
        }
    }
}

TEST(ScanItem, DragsKeepTheirLimits)
{
    const QRect bounds(0, 0, 300, 250);
    // An edge moves by the distance dragged: 198 to 240 is 42, so the right edge goes from 200 to
    // 242 and the 10 px of vertical movement is ignored. The left edge would reach 258 but stops
    // at 200 - 5 = 195. Moved whole by 200, the rectangle stops at 299, the last column of bounds
    // 300 wide, and keeps its size.
    const struct {
        const char *name;
        QPoint grab, to;
        QRect after;
    } cases[] = {
        {"left edge stops 5 px from the right", {102, 140}, {260, 140}, QRect(QPoint(195, 100), QPoint(200, 180))},
        {"left edge stops at the bounds", {102, 140}, {-80, 140}, QRect(QPoint(0, 100), QPoint(200, 180))},
        {"right edge", {198, 140}, {240, 150}, QRect(QPoint(100, 100), QPoint(242, 180))},
        {"top edge stops at the bottom", {150, 102}, {150, 300}, QRect(QPoint(100, 180), QPoint(200, 180))},
        {"bottom-right corner", {198, 178}, {218, 198}, QRect(QPoint(100, 100), QPoint(220, 200))},
        {"moved whole, kept inside", {150, 140}, {350, 140}, QRect(QPoint(199, 100), QPoint(299, 180))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSelectScanItem item(100, 100, 200, 180);
        // HitTest has to come first, since DragTo is not told which part was grabbed.
        item.HitTest(c.grab, 0);
        item.DragTo(bounds, c.grab, c.to);
        EXPECT_EQ(item.GetRect(), c.after);
        // The cast truncates towards zero, so a left edge at 0 puts the handle at -7, not -8.
        EXPECT_EQ(item.Handles()[0].topLeft(), QPoint(int(c.after.left() - 7.5), int(c.after.top() - 7.5)));
    }
    // Outside: a rectangle being drawn from its top-left.
    QSelectScanItem fresh(10, 10, 10, 10);
    fresh.HitTest({100, 100}, 0);
    fresh.DragTo(bounds, {10, 10}, {80, 60});
    EXPECT_EQ(fresh.GetRect(), QRect(QPoint(10, 10), QPoint(80, 60)));
}

TEST(ScanItem, PaintsOnlyWhenShownAndWithinItsBounds)
{
    QGraphicsScene scene(0, 0, 300, 300);
    auto *item = new QSelectScanItem(100, 100, 200, 180);
    scene.addItem(item);
    QImage img = Render(scene);
    EXPECT_EQ(PaintedOutside(img, QRectF()), 0);
    item->SetShown(true);
    img = Render(scene);
    EXPECT_EQ(img.pixelColor(150, 100), QColor(Qt::white));
    // This pixel is in the top-left handle, outside the rectangle itself, so the item's bounds
    // must reach past the rectangle to take in its handles.
    EXPECT_EQ(img.pixelColor(93, 93), QColor(0, 255, 0));
    EXPECT_EQ(PaintedOutside(img, item->sceneBoundingRect()), 0);
}

TEST(EraserItem, BoundsCoverTheWholeDisc)
{
    QGraphicsScene scene(0, 0, 300, 300);
    auto *item = new QEreaserItem;
    scene.addItem(item);
    item->SetCircle(150, 140, 30);
    // The size is the distance from centre to edge: 150 - 30 = 120 and 140 - 30 = 110, with sides
    // of 60.
    EXPECT_EQ(item->boundingRect(), QRectF(120, 110, 60, 60));
    const QImage img = Render(scene);
    EXPECT_EQ(img.pixelColor(150, 140), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(150 + 25, 140), QColor(Qt::white)) << "radius size, not size / 2";
    EXPECT_EQ(PaintedOutside(img, item->sceneBoundingRect()), 0) << "a disc outside its bounds leaves trails";
}

TEST(DeskewItem, OutlineOnlyWhileDetectionIsOn)
{
    // Declared before the scene so that it outlives the item, whose callback holds it by
    // reference.
    std::optional<std::array<QPoint, 4>> detected;
    QGraphicsScene scene(0, 0, 300, 300);
    auto *item = new QDeskewMarkItem(nullptr, [&] { return detected; });
    scene.addItem(item);
    item->SetCorners(40, 30, 250, 50, 240, 220, 30, 200);
    // The corners span x 30 to 250 and y 30 to 220. Both end pixels count, which gives 221 by 191.
    EXPECT_EQ(item->boundingRect(), QRectF(30, 30, 221, 191));

    QImage img = Render(scene);
    EXPECT_EQ(PaintedOutside(img, QRectF()), 0);
    EXPECT_EQ(item->Corners()[1], QPoint(250, 50)) << "kept while detection is off";

    // Once the callback returns corners, they replace those given to SetCorners by the time the
    // scene has been drawn.
    detected = std::array<QPoint, 4>{QPoint(50, 40), QPoint(200, 40), QPoint(200, 160), QPoint(50, 160)};
    item->update();
    img = Render(scene);
    EXPECT_EQ(item->Corners()[2], QPoint(200, 160));
    EXPECT_EQ(img.pixelColor(120, 40), QColor(255, 0, 0, 200).toRgb());
    // The middle of the shape stays transparent, because only the outline is drawn.
    EXPECT_EQ(qAlpha(img.pixel(120, 100)), 0);
}

} // namespace
