// The preview pane and the zoom viewer.
#include "BrowserFixture.h"

#include "QImageWidget.h"
#include "qimagePrintWidget.h"

#include <QFile>
#include <QWheelEvent>

#include <functional>

namespace {

// Delivers one vertical wheel step synchronously, at a fixed point and with no pixel delta. The
// zoom tests count steps by calls, so the grab has to stay: without a paint between them, the
// calls could not be counted one by one.
void Wheel(QWidget *w, int delta)
{
    QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    w->grab(); // the step is applied by the paint
}

using Preview = BrowserFixture;

TEST_F(Preview, DecodesOncePerPathAndFileChange)
{
    QImageWidget pane;
    pane.resize(300, 260);
    const QString path = save(QStringLiteral("p.png"), Quadrants(60, 52));
    pane.setPath(path);
    const QImage first = shown(pane);
    pane.grab();
    // Two further paints of the same path and file must reuse the picture already decoded, which
    // the count of 1 confirms.
    pane.grab();
    EXPECT_EQ(pane.decodeCount(), 1);
    EXPECT_EQ(first.pixelColor(5, 5), QColor(255, 0, 0));

    QImage changed = Quadrants(60, 52);
    changed.fill(Qt::green);
    ASSERT_TRUE(changed.save(files.filePath(QStringLiteral("p.png"))));
    // The rewrite can fall into the same clock tick as the first save, and path and picture size
    // are unchanged. Moving the modification time five seconds ahead makes the change detectable;
    // setPath is not called again.
    QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    EXPECT_EQ(shown(pane).pixelColor(5, 5), QColor(0, 255, 0));
    EXPECT_EQ(pane.decodeCount(), 2);
}

TEST_F(Preview, MagnifiesUnderTheCursorAndDrawsNothingForBadFiles)
{
    QImageWidget pane;
    pane.resize(300, 260);
    pane.setAttribute(Qt::WA_NoSystemBackground);
    QImage blocks(300, 260, QImage::Format_RGB32);
    // Blocks of 20 pixels: red grows by 16 per column up to 14 * 16 = 224, green by 16 per row up
    // to 12 * 16 = 192. Neighbours differ, so a magnified view cannot equal the fitted one.
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            blocks.setPixel(x, y, qRgb((x / 20) * 16, (y / 20) * 16, 200));
    pane.setPath(save(QStringLiteral("b.png"), blocks));
    const QImage fitted = shown(pane);
    // The point lies in column 3, row 9, thus colour (48, 144, 200). Magnifying about the cursor
    // has to leave that pixel as it was.
    const QPoint p(70, 190);
    mouse(&pane, QEvent::MouseButtonPress, p);
    const QImage magnified = pane.grab().toImage();
    EXPECT_EQ(magnified.pixel(p), fitted.pixel(p));
    EXPECT_NE(magnified, fitted);
    mouse(&pane, QEvent::MouseButtonRelease, p);
    EXPECT_EQ(pane.grab().toImage(), fitted);

    for (const QString &bad : {QString(), files.filePath(QStringLiteral("missing.png"))}) {
        pane.setPath(bad);
        shown(pane);
        QImage canvas(300, 260, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        // Empty render flags leave out the window background, so a pixel that is not black could
        // only come from the pane's own painting.
        pane.render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(canvas.pixelColor(150, 130), QColor(Qt::black)) << qPrintable(bad);
    }
}

using Zoom = BrowserFixture;

// The viewer and the zoom viewer show the busy cursor from the moment their wait begins until
// the picture is there, then their own cursor again.
TEST_F(Zoom, TheReadersShowTheBusyCursorWhileTheyWait)
{
    const QString path = save(QStringLiteral("wait.png"), Quadrants(40, 30));
    qimagePrintWidget zoom;
    // The two readers start loading through differently named calls, so closures let one loop
    // drive both.
    const struct
    {
        const char *name;
        QWidget *reader;
        std::function<void()> load;
        std::function<bool()> loading;
    } readers[] = {
        {"viewer", viewer, [&] { viewer->setImage(path); }, [&] { return viewer->isLoading(); }},
        {"zoom viewer", &zoom, [&] { zoom.loadImage(path); }, [&] { return zoom.isLoading(); }},
    };
    for (const auto &r : readers) {
        SCOPED_TRACE(r.name);
        r.load();
        // Checked before the event loop turns: the load call has to return with the wait still
        // running, or there would be no busy cursor to see.
        ASSERT_TRUE(r.loading());
        EXPECT_EQ(r.reader->cursor().shape(), Qt::BusyCursor);
        ASSERT_TRUE(waitFor([&] { return !r.loading(); }, 20000));
        EXPECT_EQ(r.reader->cursor().shape(), Qt::ArrowCursor) << "its own cursor back";
    }
}

TEST_F(Zoom, WheelStepsStopAtTheirLimits)
{
    qimagePrintWidget zoom;
    loadZoom(zoom, save(QStringLiteral("z.png"), Quadrants(200, 100)));
    const struct { int delta, steps; float zoomAfter, zoomBefore; } cases[] = {
        {-120, 39, 0.01f, 0.0f}, // the 39th step out is the first below 0.018
        {+120, 16, 5.0f, 0.0f},  // the 16th step in passes 4.5
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.delta);
        // Loading again starts each case from the initial zoom; otherwise the inward case would
        // begin at the 0.01 the outward one ended on.
        loadZoom(zoom, save(QStringLiteral("z.png"), Quadrants(200, 100)));
        // Counts from 1, so it makes one step fewer than the limit needs: 38 outward, then the
        // 39th below reaches 0.01 and the 40th changes nothing.
        for (int i = 1; i < c.steps; ++i)
            Wheel(&zoom, c.delta);
        EXPECT_NE(zoom.zoom(), c.zoomAfter);
        Wheel(&zoom, c.delta);
        EXPECT_FLOAT_EQ(zoom.zoom(), c.zoomAfter);
        Wheel(&zoom, c.delta);
        EXPECT_FLOAT_EQ(zoom.zoom(), c.zoomAfter) << "stays";
    }
}

TEST_F(Zoom, DragKeepsTenPixelsOnScreenAndRestoresTheCursor)
{
    qimagePrintWidget zoom;
    loadZoom(zoom, save(QStringLiteral("z.png"), Quadrants(200, 100)));
    zoom.show();
    zoom.grab();
    const QRect view = zoom.view();
    // The override cursor belongs to the whole application, so one left over from elsewhere would
    // spoil the checks that follow.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    mouse(&zoom, QEvent::MouseButtonPress, view.center());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
    for (int i = 1; i <= 20; ++i) {
        mouse(&zoom, QEvent::MouseMove, view.center() + QPoint(200 * i, 0));
        zoom.grab();
    }
    mouse(&zoom, QEvent::MouseButtonRelease, view.center() + QPoint(4000, 0));
    // QRect::right() is the last column inside, so right() + 1 is the first one outside. In a view
    // of columns 0 to 799 the picture's left edge would stop at 790, although the drag went 4000
    // pixels.
    EXPECT_EQ(zoom.drawnTarget().left(), view.right() + 1 - 10);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Hidden in the middle of a drag: the cursor comes back all the same.
    mouse(&zoom, QEvent::MouseButtonPress, view.center());
    zoom.hide();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(zoom.isDragging());
}

TEST_F(Zoom, UnreadableFileDrawsOnlyTheFrame)
{
    qimagePrintWidget zoom;
    QFile junk(files.filePath(QStringLiteral("junk.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    loadZoom(zoom, junk.fileName());
    EXPECT_EQ(zoom.naturalSize(), QSize(0, 0));
    // The step also forces a paint, so the null target below is the outcome of a real drawing
    // pass.
    Wheel(&zoom, 120);
    EXPECT_TRUE(zoom.drawnTarget().isNull());
}

// 50 megapixels: above Qt's default decoding limit.
TEST_F(Zoom, LargePictureOpensInViewerPreviewAndZoomViewer)
{
    // 50,054,800 pixels, about 200 MB at four bytes each. The inner block frees this source
    // picture before the readers decode their own.
    const QSize size(8660, 5780);
    {
        QImage big(size, QImage::Format_RGB32);
        big.fill(QColor(40, 90, 160));
        ASSERT_TRUE(big.save(files.filePath(QStringLiteral("big.jpg")), "JPG", 50));
    }
    const QString path = files.filePath(QStringLiteral("big.jpg"));
    // Larger than twice the viewer (2048 x 1536): decoded at a quarter.
    open(path);
    // 8660 / 4 = 2165 and 5780 / 4 = 1445. The result is still wider than 2048, so twice the
    // viewer is not a strict upper bound.
    EXPECT_EQ(viewer->picture().size(), QSize(2165, 1445));
    open(QString());

    QImageWidget pane;
    pane.resize(300, 260);
    pane.setPath(path);
    EXPECT_NEAR(shown(pane).pixelColor(150, 130).blue(), 160, 4);

    qimagePrintWidget zoom;
    loadZoom(zoom, path);
    EXPECT_EQ(zoom.naturalSize(), size);
    // One step more than the 16 that reach the upper limit.
    for (int i = 0; i < 17; ++i)
        Wheel(&zoom, 120);
    EXPECT_FLOAT_EQ(zoom.zoom(), 5.0f);
    EXPECT_FALSE(zoom.drawnTarget().isEmpty());
}

// A picture shown reduced is edited whole: neither the edit nor its undo brings back the reduced
// picture, which a save would then write.
TEST_F(Zoom, AReducedPictureIsEditedWhole)
{
    viewer->setViewRect(QRect(0, 0, 512, 384)); // decoded whole up to 1024 x 768
    const QSize size(2200, 1650);
    QImage big(size, QImage::Format_RGB32);
    big.fill(QColor(40, 90, 160));
    // The temporary painter ends with this statement, before the picture is saved. The red corner
    // lets the last check tell where the undone picture's top left is.
    QPainter(&big).fillRect(0, 0, size.width() / 2, size.height() / 2, QColor(200, 30, 30));
    const QString jpeg = files.filePath(QStringLiteral("wide.jpg"));
    ASSERT_TRUE(big.save(jpeg, "JPG", 90));
    open(jpeg);
    // Twice the view is 1024 x 768, which 2200 x 1650 exceeds, so the viewer holds 1100 x 825
    // until the first edit.
    ASSERT_EQ(viewer->picture().size(), size / 2);

    act(&QFullSrcnImageView::doRotateLeft);
    EXPECT_EQ(viewer->picture().size(), size.transposed());
    act(&QFullSrcnImageView::doUndo);
    EXPECT_EQ(viewer->picture().size(), size);
    EXPECT_NEAR(viewer->picture().pixelColor(10, 10).red(), 200, 8);
}

} // namespace
