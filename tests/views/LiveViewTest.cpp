// Geometry, painting and pointer handling of the live view.
#include "QMsgWnd.h"
#include "QVideoShowWidget.h"
#include "ReducedFrame.h"
#include "ScreenMetrics.h"
#include "VideoFakes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Drives the live view with generated pictures and synthetic pointer events, and checks its zoom
// steps, layout, painting, selection, panning and calls to the device. The fixture sets the screen
// metrics before a view is built, since a view takes its starting size from them. A first picture
// is fitted by a queued call, so a test either runs the event loop or calls a fit or 1:1 itself
// before reading geometry. The image rectangle is zoomed but unturned; mapping it through the view
// matrix gives the place on screen. Painting is checked by rendering into an image and comparing
// pixels.
QImage Solid(int w, int h, QColor c = Qt::blue)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A QImage built from a size has undefined pixels, so the fill is what makes the colour tests
    // repeatable.
    img.fill(c);
    return img;
}

// Delivers one left-button mouse event straight to w, with pos in w's own coordinates. sendEvent
// runs the handler before it returns, so its effects can be checked on the next line; whatever the
// handler queues still needs processEvents.
void Mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // Qt gives a move no button of its own. The buttons argument is the state after the event, so
    // a press passes LeftButton and a release passes NoButton.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A whole drag in one step. The first move holds no button: hovering is what makes the view choose
// the grab zone under the pointer, and the press then drags by that zone. Leaving it out would
// drag by whatever zone an earlier hover had set.
void Drag(QWidget *w, QPoint from, QPoint to)
{
    Mouse(w, QEvent::MouseMove, from, Qt::NoButton);
    Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The views built in the tests get plain pointers to the device and host held here, so they must
// not outlive the fixture. The fixture is new for each test, but within one test the rows of a
// table share the same device and its recorded calls.
class LiveView : public ::testing::Test
{
protected:
    // The first rectangle is the screen, the second the work area. They are equal here; a test
    // that needs another size calls InitScreenMetrics again before it builds its view.
    void SetUp() override { InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)); }

    // A view showing a w x h image at 1:1, centred in 1024 x 768.
    std::unique_ptr<QVideoShowWidget> OneToOne(int w = 400, int h = 300)
    {
        auto view = std::make_unique<QVideoShowWidget>(nullptr, QStringLiteral("cam"), false, &device, &host);
        view->setImage(Solid(w, h));
        // 1:1 lays the view out at once, without the event loop. The default picture then starts
        // at ((1024 - 400) / 2, (768 - 300) / 2) = (312, 234) and ends at column 711 and row 533,
        // which the pointer tests below count on.
        view->ActualSize();
        return view;
    }

    // picture shown turned and zoomed in a size x size view: the view's paint beside the raster
    // engine's filtered draw through the same transform, and where the picture landed.
    struct Turned {
        // Both images have the size of the view, so one pixel position can be read in both.
        QImage view, draw;
        // The upright box around the turned picture in view pixels. It can reach past the view
        // when the picture is zoomed or panned beyond it.
        QRect shownAt;
        // The largest difference of a channel between the view and the draw within area, and
        // how many pixels were compared.
        int WorstInside(const QRect &area, int *compared) const
        {
            // The area must lie within both images. An empty area gives 0, which looks like a
            // perfect match, so callers also check that enough pixels were compared.
            int worst = 0;
            *compared = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb a = view.pixel(x, y), b = draw.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                    ++*compared;
                }
            return worst;
        }
    };
    // Renders a picture through the view and again through a plain QPainter that uses the view's
    // own rectangle and matrix. The second image is therefore a reference for the filtering and
    // placing of pixels, not for the layout: a wrong matrix would move both alike.
    Turned PaintTurned(const QImage &picture, int size, int degrees, int zoom, QPoint pan = {})
    {
        InitScreenMetrics(QRect(0, 0, size, size), QRect(0, 0, size, size)); // the view's size and centre
        QVideoShowWidget view(nullptr, QString(), false, &device, &host);
        view.resize(size, size);
        view.setImage(picture);
        // The fit lays the view out and centres the picture, then the zoom replaces the fitted
        // scale. The pan comes last, so it shifts the picture as finally zoomed and turned.
        view.FitToWindow();
        view.SetZoom(zoom);
        view.RotateView(degrees);
        if (!pan.isNull())
            view.MoveImage(pan);
        Turned t{QImage(size, size, QImage::Format_RGB32), QImage(size, size, QImage::Format_RGB32), {}};
        view.render(&t.view, QPoint(), QRegion(), QWidget::RenderFlags()); // the view alone, not its zoom tip
        // The reference needs the same white ground the view paints around its picture, or the
        // surroundings and the blended edges would differ.
        t.draw.fill(Qt::white);
        QPainter p(&t.draw);
        // Without this hint QPainter picks the nearest source pixel, and the shaded pictures would
        // differ from the view's smooth scaling.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(view.GetViewMatrix());
        p.drawImage(view.GetImageRect(), picture);
        // The mapped rectangle can have fractional edges. toAlignedRect takes the smallest
        // whole-pixel box around it, so partly covered edge pixels are included and the callers
        // shrink the box before comparing.
        t.shownAt = view.GetViewMatrix().mapRect(QRectF(view.GetImageRect())).toAlignedRect();
        return t;
    }

    FakeVideoDevice device;
    FakeVideoHost host;
};

// A step is a power of 1.2 counted from step 50, cut down to a whole percent. Step 53 is 1.728 and
// gives 172; step 49 is 0.833 and gives 83. Rounding to the nearest instead would give 173 and
// break the fits below.
TEST_F(LiveView, StepScaleFollowsSinglePrecisionProducts)
{
    const std::pair<int, int> table[] = {{38, 11}, {44, 33}, {47, 57}, {48, 69},  {49, 83},  {50, 100}, {51, 120},
                                         {52, 144}, {53, 172}, {56, 298}, {58, 429}, {59, 515}, {60, 619}};
    for (auto [step, percent] : table)
        EXPECT_EQ(QVideoShowWidget::StepPercent(step), percent) << step;
}

// Snapping never enlarges a percentage, which is what keeps a fitted picture inside the view. 95
// lies between 83 and 100 and becomes 83 at step 49, while 120 is a step itself and stays. A value
// below the lowest step, such as 10, is kept and gets step 38.
TEST_F(LiveView, SnapLowersToTheStepAtOrBelow)
{
    QVideoShowWidget view(nullptr, QString(), false);
    struct Case { int percent; int shown; int step; };
    const Case table[] = {{95, 83, 49},   {70, 69, 48},   {64, 57, 47},   {100, 100, 50}, {130, 120, 51},
                          {120, 120, 51}, {121, 120, 51}, {600, 515, 59}, {11, 11, 38},   {10, 10, 38}};
    for (const Case &c : table) {
        // Starts at a step that is wrong for nearly all rows, so a call that left the output
        // untouched would show.
        int step = 50;
        EXPECT_EQ(view.SnapZoomToStep(c.percent, &step), c.shown) << c.percent;
        EXPECT_EQ(step, c.step) << c.percent;
    }
}

// The limits on the percentage are not steps themselves: step 60 would be 619 % and is shown as
// 600 with the step held at 59, and step 37 would be about 9 % and is shown as 10 at step 38.
// Holding the step at its limit means one zoom the other way takes effect at once.
TEST_F(LiveView, ZoomStepsStayWithinTenAndSixHundred)
{
    auto view = OneToOne();
    struct Case { int start; int delta; int zoom; int step; };
    const Case table[] = {{37, 0, 10, 38}, {60, 0, 600, 59}, {59, 1, 600, 59}, {38, -1, 10, 38}, {50, 1, 120, 51}};
    for (const Case &c : table) {
        // The start step is set on the same view for each row, so no row depends on the zoom the
        // one before left behind.
        view->SetZoomStep(c.start);
        if (c.delta > 0)
            view->ZoomIn();
        else if (c.delta < 0)
            view->ZoomOut();
        EXPECT_EQ(view->GetZoom(), c.zoom) << c.start << " " << c.delta;
        EXPECT_EQ(view->GetZoomStep(), c.step) << c.start << " " << c.delta;
    }
}

// The fit divides the widget's sides by the picture's, takes the smaller ratio and snaps it down.
// For 950 x 760 and 1000 x 600 the ratios are 0.95 and 1.27, so 95 % snaps to 83. A quarter turn
// swaps the picture's sides first: 1000 x 500 in 1000 x 1300 then gives 2.0 and 1.3, so 120.
TEST_F(LiveView, FitTakesTheSmallerRatioAndSnapsItDown)
{
    struct Case { QSize widget; QSize image; int rotate; int zoom; };
    const Case table[] = {
        {{950, 760}, {1000, 600}, 0, 83},    // 0.95
        {{1300, 1000}, {1000, 500}, 0, 120}, // 1.3
        {{1200, 1000}, {1000, 500}, 0, 120}, // exactly 1.2
        {{1000, 1300}, {1000, 500}, 0, 100}, // width decides
        {{1000, 1300}, {1000, 500}, 90, 120}, // turned: the image height meets the widget width
    };
    for (const Case &c : table) {
        QVideoShowWidget view(nullptr, QString(), false, &device, &host);
        view.resize(c.widget);
        // The turn is set before the picture and the fit, since the fit has to know which picture
        // side meets the widget's width.
        view.SetRotate(c.rotate);
        view.setImage(Solid(c.image.width(), c.image.height()));
        view.FitToWindow();
        EXPECT_EQ(view.GetZoom(), c.zoom) << c.widget.width() << "x" << c.widget.height() << " " << c.rotate;
        EXPECT_EQ(view.GetAngle(), c.rotate);
        EXPECT_TRUE(view.IsLaidOut());
    }
}

// Checks the fit by its two defining properties instead of fixed numbers: the whole picture is
// inside the view, and one step larger would not be. For 3840 x 2160 on 1024 x 768 the ratio is
// 0.267, so 23 % is used; the next step, 27 %, would be 1036 wide.
TEST_F(LiveView, TheFirstPictureAndFitShowTheWholePictureAtEveryScreenSize)
{
    struct Case { QSize screen; QSize camera; bool portrait; };
    const Case table[] = {
        {{1024, 768}, {3840, 2160}, false}, {{1366, 768}, {3840, 2160}, false}, {{1920, 1080}, {3840, 2160}, false},
        {{1920, 1080}, {1920, 1080}, false}, {{1024, 768}, {3264, 2448}, true},  {{1366, 768}, {3264, 2448}, true},
        {{1920, 1080}, {3264, 2448}, true},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height() << " camera "
                                        << c.camera.width() << "x" << c.camera.height());
        // Has to come before the view is built, because the assertion after the constructor
        // expects the view to have taken this size.
        InitScreenMetrics(QRect(QPoint(), c.screen), QRect(QPoint(), c.screen));
        device.portrait = c.portrait;
        QVideoShowWidget view(nullptr, QStringLiteral("cam"), false, &device, &host);
        ASSERT_EQ(view.size(), c.screen);
        view.setImage(Solid(c.camera.width(), c.camera.height()));
        QApplication::processEvents(); // the first picture lays the view out
        // A portrait camera's picture is shown on its side, so the size to fit is the transposed
        // one: 3264 x 2448 has to fit as 2448 x 3264.
        const QSize shown = c.portrait ? c.camera.transposed() : c.camera;
        // The first pass looks at the automatic fit. The zooming at the end of the loop body then
        // spoils it and fits again, so the second pass looks at the explicit fit.
        for (const char *when : {"first picture", "fit after zooming in"}) {
            SCOPED_TRACE(when);
            const QRect onScreen = view.GetViewMatrix().mapRect(view.GetImageRect());
            EXPECT_TRUE(view.rect().contains(onScreen)) << onScreen.x() << "," << onScreen.y() << " "
                                                        << onScreen.width() << "x" << onScreen.height();
            // Compares the orientation on screen with the expected one, so a portrait picture
            // shown without its turn fails even if it fits.
            EXPECT_EQ(onScreen.size().width() < onScreen.size().height(), shown.width() < shown.height());
            // As large as the step scale allows: the next step would not fit.
            const float next = QVideoShowWidget::StepPercent(view.GetZoomStep() + 1) / 100.0f;
            // One side running over is enough, as the fit is set by the tighter side.
            EXPECT_TRUE(shown.width() * next > c.screen.width() || shown.height() * next > c.screen.height());
            view.ZoomIn();
            view.ZoomIn();
            view.FitToWindow();
        }
    }
    device.portrait = false;
}

// The first picture can be laid out before the window has its final size: a window manager that
// maximises the window late takes a title bar's height off a view first fitted to the whole
// screen, where a 1080p picture showed at 100 % and stayed so. A fit follows the view's size;
// a zoom, turn or pan the teacher chose stays through it.
TEST_F(LiveView, AFitFollowsTheViewsSizeUntilTheTeacherChoosesAnother)
{
    // At 1920 x 1080 the picture fits at exactly 100 %, where losing a few rows already costs a
    // whole zoom step.
    InitScreenMetrics(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080));
    struct Case {
        const char *teacher;
        std::function<void(QVideoShowWidget &)> act;
        bool fitsAgain;
    };
    const Case table[] = {
        {"nothing", [](QVideoShowWidget &) {}, true},
        {"fit", [](QVideoShowWidget &v) { v.FitToWindow(); }, true},
        {"zoom in", [](QVideoShowWidget &v) { v.ZoomIn(); }, false},
        {"1:1", [](QVideoShowWidget &v) { v.ActualSize(); }, false},
        {"turn", [](QVideoShowWidget &v) { v.RotateView(90); }, false},
        {"pan", [](QVideoShowWidget &v) { v.MoveImage(QPoint(40, 25)); }, false},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.teacher);
        QVideoShowWidget view(nullptr, QStringLiteral("cam"), false, &device, &host);
        view.show();
        view.setImage(Solid(1920, 1080));
        QApplication::processEvents(); // the first picture lays the view out
        // The later expectation of 83 % says nothing unless the view really started at 100 %.
        ASSERT_EQ(view.GetZoom(), 100);
        c.act(view);
        // Taken after the action, so the kept state is what the action produced and not the first
        // fit.
        const int zoom = view.GetZoom(), angle = view.GetAngle();
        const QRect at = view.GetImageRect();
        // Height now decides: 1055 / 1080 = 0.977, which snaps down to 83 %. A view that kept its
        // 100 % would cut off 25 rows.
        view.resize(1920, 1055); // the window manager's title bar
        if (c.fitsAgain) {
            EXPECT_EQ(view.GetZoom(), 83);
            EXPECT_TRUE(view.rect().contains(view.GetViewMatrix().mapRect(view.GetImageRect())));
            // The tip still has to name the zoom in use after the refit, not the 100 % of the
            // first layout.
            EXPECT_EQ(view.GetZoomTip()->Text(), QStringLiteral(" 83%")) << "the first picture's tip";
        } else {
            EXPECT_EQ(view.GetZoom(), zoom);
            EXPECT_EQ(view.GetAngle(), angle);
            EXPECT_EQ(view.GetImageRect(), at);
        }
        // A further frame of the same size must neither fit again over a chosen zoom nor undo the
        // refit.
        view.setImage(Solid(1920, 1080));
        QApplication::processEvents();
        EXPECT_EQ(view.GetZoom(), c.fitsAgain ? 83 : zoom) << "a later frame changed the zoom";
    }
}

// The first frame queues a fit; once the view is laid out, frames replace the picture and leave
// the zoom alone. ResetLayout puts the view back into the first state, so the next frame fits
// again.
TEST_F(LiveView, FirstFrameFitsAndShowsTheTipLaterFramesOnlyRepaint)
{
    QVideoShowWidget view(nullptr, QString(), false, &device, &host);
    view.setImage(Solid(512, 384));
    EXPECT_FALSE(view.IsLaidOut()); // the fit runs queued, on the GUI thread
    QApplication::processEvents();
    EXPECT_TRUE(view.IsLaidOut());
    EXPECT_EQ(view.GetZoom(), 172); // 2.0 snaps down to 172
    // The tip lies over the view as its child (a window of its own shows black without a
    // compositor), in its middle, and lets clicks through.
    QMsgWnd *tip = view.GetZoomTip();
    EXPECT_TRUE(tip->isVisibleTo(&view));
    EXPECT_FALSE(tip->isWindow());
    // As a child the tip is placed in the view's coordinates, which is why its centre can be
    // compared with the centre of the view's rectangle.
    EXPECT_EQ(tip->parentWidget(), &view);
    EXPECT_EQ(tip->geometry().center(), view.rect().center());
    EXPECT_TRUE(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
    view.ZoomIn();
    const int zoomed = view.GetZoom();
    // Same size, different zoom: a fit by mistake would bring back 172, so the zoom set by ZoomIn
    // shows whether the frame was only repainted.
    view.setImage(Solid(512, 384));
    QApplication::processEvents();
    EXPECT_EQ(view.GetZoom(), zoomed);
    view.ResetLayout();
    view.setImage(Solid(512, 384));
    QApplication::processEvents();
    EXPECT_EQ(view.GetZoom(), 172);
}

// SetResolution returns whether the request was accepted, but the layout and the marks stay until
// the device's report arrives through the event loop. Dropping them on the request would lose the
// marks even when the camera refuses the switch, as in the second pass.
TEST_F(LiveView, SetResolutionRelaysOutOnlyWhenTheCameraReportsTheSwitch)
{
    for (bool ok : {true, false}) {
        FakeMarkLayer layer;
        auto view = OneToOne();
        view->SetMarkLayer(&layer);
        device.resolutionOk = ok;
        // Makes sure the view is laid out beforehand, so that losing the layout later can only
        // come from the switch.
        view->FitToWindow();
        EXPECT_EQ(view->SetResolution(2), ok ? 1 : 0);
        EXPECT_TRUE(view->IsLaidOut()) << "not on the request";
        EXPECT_FALSE(layer.calls.contains(QStringLiteral("ClearMarks")));
        QApplication::processEvents(); // the report arrives queued
        EXPECT_EQ(view->IsLaidOut(), !ok);
        EXPECT_EQ(layer.calls.contains(QStringLiteral("ClearMarks")), ok);
    }
}

// Samples one pixel from each thing the view paints. The picture fits at 172 % in the middle of
// 400 x 300, leaving white at the corner, and the crop frame and the selection are drawn over it.
TEST_F(LiveView, RenderShowsWhiteOutsideImageInsideSelectionAndQuad)
{
    QVideoShowWidget view(nullptr, QString(), false, &device, &host);
    view.resize(400, 300);
    view.setImage(Solid(200, 100));
    view.FitToWindow(); // 2.0 -> 172 %: 344 x 172 about the centre
    // The corners are in the picture's own pixels, unlike the selection below, which is given in
    // view coordinates. The view has to scale them by the zoom before drawing.
    device.corners = QPolygon({QPoint(20, 20), QPoint(80, 20), QPoint(80, 60), QPoint(20, 60)});
    view.ToggleCropFrame();
    view.SetMode(ViewMode::Select);
    view.SetSelectRect(QPoint(150, 130), QPoint(250, 180));
    QImage out(400, 300, QImage::Format_ARGB32);
    out.fill(Qt::black);
    view.render(&out);
    const QRect img = view.GetImageRect();
    EXPECT_EQ(img.size(), QSize(344, 172));
    EXPECT_EQ(out.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(img.left() + 10, img.top() + 10), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(150, 130), QColor(0, 255, 0));   // corner handle
    EXPECT_EQ(out.pixelColor(200, 130), QColor(Qt::white));   // selection edge
    // The middle of the frame's top edge, (50, 20) in the picture, lands 86 right of and 34 below
    // the picture's corner at 172 %. A point between the corners tests the line itself.
    const QPoint quadEdge = view.GetImageRect().topLeft() + QPoint(int(50 * 1.72), int(20 * 1.72));
    EXPECT_EQ(out.pixelColor(quadEdge), QColor(255, 0, 0));
}

// The target is filled with black first, and no picture here contains black, so a black pixel
// afterwards is one the view did not paint. A zoom or turn of 0 in the table means the fitted
// picture is left as it is.
TEST_F(LiveView, EveryPixelIsPaintedWhiteAroundThePictureAtAnyTurnZoomOrTransparency)
{
    // The view is painted as opaque (nothing beneath it is drawn first) and fills only around the
    // picture, so no pixel may be left unpainted, nor the picture's own be white.
    struct Case {
        const char *name;
        QImage picture;
        int degrees, zoom;
    };
    QImage seeThrough(200, 100, QImage::Format_ARGB32);
    // Fully transparent, so the view must lay white beneath the picture too. Skipping the area
    // under it, as would do for an opaque picture, would leave black showing.
    seeThrough.fill(QColor(0, 0, 255, 0));
    const Case cases[] = {{"fitted", Solid(200, 100), 0, 0},       {"odd size", Solid(201, 77), 0, 0},
                          {"quarter turn", Solid(200, 100), 90, 0}, {"turned 30", Solid(200, 100), 30, 0},
                          {"zoomed past the view", Solid(200, 100), 0, 400},
                          {"transparent picture", seeThrough, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVideoShowWidget view(nullptr, QString(), false, &device, &host);
        view.resize(400, 300);
        EXPECT_TRUE(view.testAttribute(Qt::WA_OpaquePaintEvent));
        view.setImage(c.picture);
        view.FitToWindow();
        if (c.zoom)
            view.SetZoom(c.zoom);
        if (c.degrees)
            view.RotateView(c.degrees);
        QImage out(400, 300, QImage::Format_ARGB32);
        out.fill(Qt::black);
        view.render(&out);
        int unpainted = 0, whiteInPicture = 0;
        // Two pixels are taken off each side, so blended or rounded edge pixels are not taken for
        // white inside the picture.
        const QRect inner = view.GetImageRect().adjusted(2, 2, -2, -2);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                unpainted += qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0;
                // The rectangle is unturned, so this count holds only without a turn. The format
                // test leaves out the transparent picture, which is rightly white inside.
                whiteInPicture += c.degrees == 0 && c.picture.format() == QImage::Format_RGB32 &&
                                  inner.contains(x, y) && p == qRgb(255, 255, 255);
            }
        EXPECT_EQ(unpainted, 0);
        EXPECT_EQ(whiteInPicture, 0);
        // Fitted pictures leave the corner free, also when turned. At 400 % the 200 x 100 picture
        // is 800 x 400 and covers the view's corner.
        if (c.zoom == 0)
            EXPECT_EQ(out.pixelColor(2, 2), QColor(Qt::white));
    }
}

// Turned pictures must agree exactly with the reference wherever the colour is even. The borders
// between the quarters are left out, because two smooth filters can round them differently.
TEST_F(LiveView, ATurnedPictureShownSmallerLandsWhereTheTurnedDrawPutsIt)
{
    // Four coloured quarters, so a turn the wrong way or a mirror shows.
    QImage picture(400, 240, QImage::Format_RGB888);
    const QColor quarters[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, quarters[(y >= 120) * 2 + (x >= 200)]);
    struct Case {
        int degrees, zoom;
    };
    const Case cases[] = {{90, 57}, {180, 69}, {270, 57}, {-90, 83}, {90, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees at " << c.zoom << " %");
        const Turned t = PaintTurned(picture, 400, c.degrees, c.zoom);
        const QImage &out = t.view, &expected = t.draw;
        // Filtered edges may differ by a pixel; inside an area of one colour nothing may.
        auto uniform = [&](int x, int y) {
            const QRgb centre = expected.pixel(x, y);
            // Looks at the 5 x 5 block around the pixel, so anything within two pixels of a colour
            // border is skipped.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (expected.pixel(x + dx, y + dy) != centre)
                        return false;
            return true;
        };
        int differing = 0, compared = 0;
        // The loops keep two pixels from the border, so that the 5 x 5 block never reads outside
        // the image.
        for (int y = 2; y < out.height() - 2; ++y)
            for (int x = 2; x < out.width() - 2; ++x) {
                if (!uniform(x, y))
                    continue;
                ++compared;
                differing += out.pixel(x, y) != expected.pixel(x, y);
            }
        // Guards against a pass by comparing almost nothing. The loops visit 396 x 396 = 156816
        // pixels, so well over half must lie in even areas.
        EXPECT_GT(compared, 100000);
        EXPECT_EQ(differing, 0);
    }
}

// Here the pixel values themselves are compared, within 2 levels per channel. The odd size of 401
// x 241 has a middle row and column, so a turn about a point half a pixel off would shift the
// shading.
TEST_F(LiveView, ATurnedCameraPictureMatchesTheTurnedDrawInsideItsEdges)
{
    // A camera's 3-byte picture with smooth shading in every channel, so a filter that reads the
    // wrong source pixels, weighs them wrongly or lands a pixel off shows as a difference.
    // Red first, or blue first as the library's frames are shown.
    QImage picture(401, 241, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 240, 128 + int(100 * std::sin((x + 2 * y) / 25.0))));
    struct Case {
        int degrees, zoom;
        QImage::Format format;
    };
    const Case cases[] = {{90, 57, QImage::Format_RGB888},  {180, 69, QImage::Format_RGB888},
                          {270, 57, QImage::Format_RGB888}, {-90, 83, QImage::Format_RGB888},
                          {90, 100, QImage::Format_RGB888}, {270, 33, QImage::Format_RGB888},
                          {90, 57, QImage::Format_BGR888},  {180, 69, QImage::Format_BGR888}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees at " << c.zoom << " %, format " << c.format);
        const Turned t = PaintTurned(picture.convertToFormat(c.format), 420, c.degrees, c.zoom);
        // Inside the picture's outermost pixels, which the draw blends with what lies under them.
        int compared = 0;
        // The view is larger than each turned picture here, at most 401 pixels in 420, so the area
        // needs no clipping to the images.
        EXPECT_LE(t.WorstInside(t.shownAt.adjusted(1, 1, -1, -1), &compared), 2); // the draw's own rounding
        // The smallest case, 33 %, shows only about 132 x 80 pixels, so this bound is close to
        // what that case can give.
        EXPECT_GT(compared, 10000);
    }
}

// Covers shrinking, enlarging and panning, in 1-, 3- and 4-byte formats. Several rows push the
// picture partly out of the view: 201 x 121 at 298 % is about 599 wide in 420, so the clipping of
// source and target is tested as well.
TEST_F(LiveView, AnUprightPictureMatchesTheSmoothDrawAtEverySizeZoomAndForm)
{
    // Smooth shading in every channel (grey forms: in the one), so a filter that reads the wrong
    // source pixels, weighs them wrongly or lands a pixel off shows as a difference.
    const auto shaded = [](int w, int h) {
        QImage picture(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.setPixel(x, y, qRgb(x * 255 / (w - 1), y * 255 / (h - 1),
                                            128 + int(100 * std::sin((x + 2 * y) / 25.0))));
        return picture;
    };
    QList<QRgb> greys;
    // The colour table gives index i the grey level i, so a pixel's index and its brightness are
    // the same number.
    for (int i = 0; i < 256; ++i)
        greys << qRgb(i, i, i);
    const auto form = [&](const QImage &picture, QImage::Format format) {
        // Goes through 8-bit grey first, so each level finds its exact entry in the table.
        // Converting the colours directly would match each pixel to the nearest grey instead of
        // its brightness.
        if (format == QImage::Format_Indexed8) // the camera library's grey frames
            return picture.convertToFormat(QImage::Format_Grayscale8).convertToFormat(format, greys);
        return picture.convertToFormat(format);
    };
    struct Case {
        QSize picture;
        int zoom;
        QImage::Format format;
        QPoint pan;
    };
    const Case cases[] = {
        {{401, 241}, 83, QImage::Format_BGR888, {}},     {{401, 241}, 57, QImage::Format_RGB888, {}},
        {{401, 241}, 33, QImage::Format_BGR888, {}},     {{640, 360}, 69, QImage::Format_RGB32, {}},
        {{640, 360}, 57, QImage::Format_Grayscale8, {}}, {{640, 360}, 83, QImage::Format_Indexed8, {}},
        {{401, 241}, 120, QImage::Format_BGR888, {}},    {{201, 121}, 298, QImage::Format_RGB888, {37, -21}},
        {{401, 241}, 172, QImage::Format_BGR888, {-90, 45}}, {{640, 360}, 144, QImage::Format_Indexed8, {60, 0}},
        {{401, 241}, 83, QImage::Format_BGR888, {150, 120}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " at " << c.zoom
                                        << " %, format " << c.format << ", panned " << c.pan.x() << ","
                                        << c.pan.y());
        const Turned t = PaintTurned(form(shaded(c.picture.width(), c.picture.height()), c.format), 420, 0, c.zoom,
                                     c.pan);
        // Inside the picture's outermost pixels, which the draw blends with what lies under them,
        // and inside the view.
        int compared = 0;
        // The intersection with the view's rectangle is needed because reading a pixel outside the
        // image is invalid, and panned or enlarged pictures reach past it.
        EXPECT_LE(t.WorstInside(t.shownAt.adjusted(1, 1, -1, -1) & t.view.rect(), &compared), 2);
        EXPECT_GT(compared, 10000);
        // Around the picture the view stays white.
        const QRect outside = t.shownAt.adjusted(-1, -1, 1, 1);
        int notWhite = 0;
        for (int y = 0; y < t.view.height(); ++y)
            for (int x = 0; x < t.view.width(); ++x)
                notWhite += !outside.contains(x, y) && t.view.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(notWhite, 0);
    }
}

// The Wi-Fi link decodes a frame smaller when it is shown smaller; the frame carries the camera's
// size, and the view lays it out, maps selections and draws it as it would the whole frame.
TEST_F(LiveView, AFrameDecodedSmallerIsLaidOutSelectedAndShownAsItsWholeFrame)
{
    struct Case {
        QSize camera, decoded;
        int degrees;
    };
    const Case cases[] = {
        {{1920, 1080}, {960, 540}, 0}, {{1280, 720}, {320, 180}, 90}, {{1366, 768}, {683, 384}, 0},
        {{1366, 768}, {342, 192}, -90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera.width() << "x" << c.camera.height() << " decoded at "
                                        << c.decoded.width() << "x" << c.decoded.height() << ", turned "
                                        << c.degrees);
        QImage whole(c.camera, QImage::Format_RGB888);
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                whole.setPixel(x, y, qRgb(x * 255 / whole.width(), y * 255 / whole.height(),
                                          128 + int(100 * std::sin((x + 2 * y) / 60.0))));
        QImage reduced = whole.scaled(c.decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Attaches the camera's size to the small image. Without it the view could only lay out
        // 960 x 540 as a picture of that size, and its zoom and selections would be off by a
        // factor of two.
        ReducedFrame::Mark(reduced, c.camera);
        // Refitting on a new width is switched on deliberately: it is the setting under which a
        // reduced frame could be mistaken for a new resolution.
        const QVideoShowWidget::Form wifi{.refitOnNewWidth = true, .holdFramesWhilePanning = false};
        QVideoShowWidget byWhole(nullptr, QString(), false, &device, &host), byReduced(nullptr, QString(), false,
                                                                                       &device, &host);
        int refits = 0;
        // Connected before the first frame, so the first layout counts as one and any later refit
        // makes it two.
        QObject::connect(&byReduced, &QVideoShowWidget::VideoNewsizeFramePlay, [&] { ++refits; });
        for (QVideoShowWidget *view : {&byWhole, &byReduced}) {
            view->SetForm(wifi);
            view->setImage(view == &byWhole ? whole : reduced);
        }
        QApplication::processEvents(); // the first frames lay the views out
        EXPECT_EQ(byReduced.FrameSize(), c.camera);
        for (QVideoShowWidget *view : {&byWhole, &byReduced}) {
            view->ZoomOut();
            // The turn comes after the zoom and before the selection, and the same steps go to
            // both views, so a difference can only come from the frame.
            view->RotateView(c.degrees);
            view->SetMode(ViewMode::Select);
            view->SetSelectRect(QPoint(300, 200), QPoint(620, 500));
        }
        EXPECT_EQ(byReduced.GetZoom(), byWhole.GetZoom());
        EXPECT_EQ(byReduced.GetImageRect(), byWhole.GetImageRect());
        EXPECT_EQ(byReduced.GetSelectRect(), byWhole.GetSelectRect()) << "a selection is in the camera's pixels";
        EXPECT_EQ(byReduced.GetCaptureRegion().selection, byWhole.GetCaptureRegion().selection);

        QImage a(byWhole.size(), QImage::Format_RGB32), b(byReduced.size(), QImage::Format_RGB32);
        byWhole.render(&a, QPoint(), QRegion(), QWidget::RenderFlags());
        byReduced.render(&b, QPoint(), QRegion(), QWidget::RenderFlags());
        const QRect shownAt = byWhole.GetViewMatrix().mapRect(QRectF(byWhole.GetImageRect())).toAlignedRect();
        double sum = 0;
        qint64 n = 0;
        const QRect inside = shownAt.adjusted(2, 2, -2, -2) & a.rect();
        // n grows by three per pixel, one for each colour channel, so the quotient below is a mean
        // per channel.
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x, n += 3) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        ASSERT_GT(n, 30000);
        // A mean is used instead of the largest difference: the 320 x 180 frame is enlarged to
        // fill the place of a 1280 x 720 one, and single pixels on steep shading may be further
        // off.
        EXPECT_LE(sum / double(n), 2.0);

        // Whole and reduced frames follow one another as what is needed changes: no refit.
        const QRect laidOut = byReduced.GetImageRect();
        // The stored width jumps between the two sizes while the camera's size stays the same. The
        // refit must go by the latter, or the picture would lose its zoom whenever the decoder
        // changed size.
        for (const QImage &frame : {whole, reduced, whole}) {
            byReduced.setImage(frame);
            QApplication::processEvents();
        }
        EXPECT_EQ(refits, 1);
        EXPECT_EQ(byReduced.GetImageRect(), laidOut);
        byReduced.setImage(reduced);
        byReduced.ActualSize();
        // 1:1 means one camera pixel per view pixel, even while the frame held is the smaller one.
        EXPECT_EQ(byReduced.GetImageRect().size(), c.camera);
    }
}

// What the view tells its device: the size it draws the picture at along the camera's own axes,
// or none while it shows no live picture.
TEST_F(LiveView, TheViewTellsItsDeviceTheSizeItDrawsTheLivePictureAt)
{
    QVideoShowWidget view(nullptr, QString(), false, &device, &host);
    view.SetForm({.refitOnNewWidth = true, .holdFramesWhilePanning = false});
    view.show();
    view.setImage(Solid(1920, 1080));
    QApplication::processEvents();
    struct Step {
        const char *what;
        std::function<void()> act;
        bool live;
    };
    const Step steps[] = {
        {"fitted", [] {}, true},
        {"zoomed out", [&] { view.ZoomOut(); }, true},
        {"turned", [&] { view.RotateView(90); }, true},
        {"turned and zoomed in", [&] { view.ZoomIn(); }, true},
        {"1:1", [&] { view.ActualSize(); }, true},
        {"fitted again", [&] { view.FitToWindow(); }, true},
        {"frozen", [&] { host.paused = true; view.PublishShownSize(); }, false},
        {"zoomed while frozen", [&] { view.ZoomOut(); }, false},
        {"running again", [&] { host.paused = false; view.PublishShownSize(); }, true},
        {"another page", [&] { host.viewType = ViewType::Comparison; view.PublishShownSize(); }, false},
        {"back on the video page", [&] { host.viewType = ViewType::Video; view.PublishShownSize(); }, true},
        {"hidden", [&] { view.hide(); }, false},
        {"shown", [&] { view.show(); }, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_FALSE(device.ShownSizes().isEmpty());
        const QSize told = device.ShownSizes().last();
        // The image rectangle is unturned, so its size already runs along the camera's axes.
        // Sending the size of the turned box instead would swap width and height at 90 degrees.
        EXPECT_EQ(told, step.live ? view.GetImageRect().size() : QSize());
        if (step.live) // a landscape camera: wider than high, however the view turns it
            EXPECT_GT(told.width(), told.height());
    }
}

// Each row hovers, checks the zone, then drags far enough to meet a limit. The zones are 1 for
// inside, 2 to 5 for top, bottom, left and right, 6 to 9 for the corners, and 0 for a new
// selection. Grab points lie up to two pixels off an edge, so the drag has to apply the movement,
// not jump the edge to the pointer.
TEST_F(LiveView, SelectionDragsByGrabZoneWithEveryClamp)
{
    // Image at (312, 234) 400 x 300: right 711, bottom 533.
    const QRect start(QPoint(400, 300), QPoint(500, 380));
    struct Case { const char *zone; QPoint grab; QPoint delta; int handle; QRect expected; };
    // A move keeps the size: 101 wide, the left side stops at 711 - 101 = 610. Resizing stops at
    // the opposite side: the right edge can fall onto the left at 400, whereas the left edge stops
    // at 497, three short of the right.
    const Case table[] = {
        {"move", {450, 340}, {1000, 0}, 1, QRect(610, 300, 101, 81)},
        {"move up", {450, 340}, {0, -1000}, 1, QRect(400, 234, 101, 81)},
        {"left edge", {401, 340}, {500, 0}, 4, QRect(QPoint(497, 300), QPoint(500, 380))},
        {"right edge", {498, 340}, {-500, 0}, 5, QRect(QPoint(400, 300), QPoint(400, 380))},
        {"top edge", {450, 301}, {0, -1000}, 2, QRect(QPoint(400, 234), QPoint(500, 380))},
        {"top edge down", {450, 301}, {0, 1000}, 2, QRect(QPoint(400, 380), QPoint(500, 380))},
        {"bottom edge", {450, 378}, {0, 1000}, 3, QRect(QPoint(400, 300), QPoint(500, 533))},
        {"bottom-right", {500, 380}, {1000, 1000}, 9, QRect(QPoint(400, 300), QPoint(711, 533))},
        {"top-left", {400, 300}, {-1000, -1000}, 6, QRect(QPoint(312, 234), QPoint(500, 380))},
        {"top-right", {500, 300}, {-1000, 20}, 8, QRect(QPoint(400, 320), QPoint(400, 380))},
        {"bottom-left", {400, 380}, {-20, -1000}, 7, QRect(QPoint(380, 300), QPoint(500, 300))},
        {"new", {350, 260}, {30, 30}, 0, QRect(QPoint(350, 260), QPoint(380, 290))},
    };
    for (const Case &c : table) {
        // A fresh view per row, since the drag changes both the selection and the zone.
        auto view = OneToOne();
        view->SetMode(ViewMode::Select);
        view->SetSelectRect(start.topLeft(), start.bottomRight());
        // Separate from the hover inside Drag, so the zone can be checked before the press acts on
        // it.
        Mouse(view.get(), QEvent::MouseMove, c.grab, Qt::NoButton);
        EXPECT_EQ(view->GetHandle(), c.handle) << c.zone;
        Drag(view.get(), c.grab, c.grab + c.delta);
        EXPECT_EQ(view->GetSelRect(), c.expected) << c.zone;
    }
}

// The angle is passed in and the view itself stays unturned, so the points are the same at each
// angle. A quarter turn swaps the two diagonal cursors and swaps horizontal with vertical; a half
// turn leaves them as they were, and moving looks the same at any of them.
TEST_F(LiveView, HoverCursorsFollowTheZoneAndTheQuarterTurn)
{
    struct Case { QPoint p; int angle; Qt::CursorShape cursor; };
    const Case table[] = {
        {{400, 300}, 0, Qt::SizeFDiagCursor},  {{400, 300}, 90, Qt::SizeBDiagCursor},
        {{500, 300}, 0, Qt::SizeBDiagCursor},  {{500, 300}, -90, Qt::SizeFDiagCursor},
        {{401, 340}, 0, Qt::SizeHorCursor},    {{401, 340}, 90, Qt::SizeVerCursor},
        {{450, 301}, 0, Qt::SizeVerCursor},    {{450, 301}, 90, Qt::SizeHorCursor},
        {{450, 301}, 180, Qt::SizeVerCursor},  {{450, 340}, 90, Qt::SizeAllCursor},
        {{300, 200}, 0, Qt::ArrowCursor},
    };
    for (const Case &c : table) {
        auto view = OneToOne();
        view->SetSelectRect(QPoint(400, 300), QPoint(500, 380));
        view->UpdateHoverHandle(c.p, c.angle);
        EXPECT_EQ(host.mainCursor, c.cursor) << c.p.x() << "," << c.p.y() << " @" << c.angle;
    }
    // A selection dragged up-left is normalised; one under 6 px has no zones.
    auto view = OneToOne();
    view->SetSelectRect(QPoint(500, 380), QPoint(400, 300));
    view->UpdateHoverHandle(QPoint(450, 340), 0);
    EXPECT_EQ(view->GetSelRect(), QRect(QPoint(400, 300), QPoint(500, 380)));
    // Columns 400 to 404 are too narrow for separate edge zones, so the point in the middle finds
    // no zone and the cursor goes back to the arrow.
    view->SetSelectRect(QPoint(400, 300), QPoint(404, 380));
    view->UpdateHoverHandle(QPoint(402, 340), 0);
    EXPECT_EQ(view->GetHandle(), 0);
    EXPECT_EQ(host.mainCursor, Qt::ArrowCursor);
}

// The hit test must use the picture as turned. Turned by 90 degrees it covers about x 361 to 661
// and y 183 to 583, so (330, 383) is outside although the unturned rectangle covers it, and (511,
// 200) is the reverse.
TEST_F(LiveView, PressOutsideTheRotatedImageChangesNothing)
{
    auto view = OneToOne(); // 400 x 300 about (511, 383)
    view->RotateView(90);   // now 300 wide, 400 high
    int pressed = 0;
    QObject::connect(view.get(), &QVideoShowWidget::PressedInImage, [&] { ++pressed; });
    const QRect before = view->GetImageRect();
    Mouse(view.get(), QEvent::MouseButtonPress, QPoint(330, 383), Qt::LeftButton); // inside unturned only
    Mouse(view.get(), QEvent::MouseMove, QPoint(300, 300), Qt::LeftButton);
    Mouse(view.get(), QEvent::MouseButtonRelease, QPoint(300, 300), Qt::NoButton);
    EXPECT_EQ(pressed, 0);
    // A press outside must not stop the frames either, as no drag begins that would start them
    // again.
    EXPECT_TRUE(device.CallsNamed(QStringLiteral("SetFrameProcessing")).isEmpty());
    EXPECT_EQ(view->GetImageRect(), before);
    Mouse(view.get(), QEvent::MouseButtonPress, QPoint(511, 200), Qt::LeftButton); // inside turned only
    EXPECT_EQ(pressed, 1);
    Mouse(view.get(), QEvent::MouseButtonRelease, QPoint(511, 200), Qt::NoButton);
}

// The press stops frame processing and the release starts it again, one call each. The release
// point counts too: from (500, 400) to (530, 415) is (30, 15), which takes the picture from (312,
// 234) to (342, 249).
TEST_F(LiveView, PanHoldsFramesFromPressToReleaseAndMovesTheImage)
{
    auto view = OneToOne();
    Mouse(view.get(), QEvent::MouseButtonPress, QPoint(500, 400), Qt::LeftButton);
    // The whole list is compared, so this also shows that building and laying out the view
    // recorded no call here.
    EXPECT_EQ(device.Calls(), QStringList{QStringLiteral("SetFrameProcessing(0)")});
    Mouse(view.get(), QEvent::MouseMove, QPoint(520, 410), Qt::LeftButton);
    Mouse(view.get(), QEvent::MouseButtonRelease, QPoint(530, 415), Qt::NoButton);
    EXPECT_EQ(device.Calls(), (QStringList{QStringLiteral("SetFrameProcessing(0)"),
                                           QStringLiteral("SetFrameProcessing(1)")}));
    EXPECT_EQ(view->GetImageRect(), QRect(342, 249, 400, 300));
}

// A drag whose release this view never hears: released over another widget, over another
// program (the next move here holds no button), or the view hidden first. The drag ends all
// the same: the frames run again and a move without a button pans nothing.
TEST_F(LiveView, ADragWhoseReleaseTheViewNeverHearsEndsAllTheSame)
{
    enum class End { ReleaseToAnotherWidget, MoveWithoutAButton, ViewHidden };
    const std::pair<const char *, End> cases[] = {{"release to another widget", End::ReleaseToAnotherWidget},
                                                  {"move without a button", End::MoveWithoutAButton},
                                                  {"view hidden", End::ViewHidden}};
    for (const auto &[name, end] : cases) {
        SCOPED_TRACE(name);
        auto view = OneToOne();
        view->show();
        QWidget other;
        // The device is shared by the three cases, so each remembers how many calls there were and
        // looks only at its own.
        const qsizetype before = device.CallsNamed(QStringLiteral("SetFrameProcessing")).size();
        Mouse(view.get(), QEvent::MouseButtonPress, QPoint(500, 400), Qt::LeftButton);
        switch (end) {
        case End::ReleaseToAnotherWidget:
            // Sent to a different widget, so the view's own release handler does not run. The
            // event loop runs afterwards, in case the view ends the drag by a queued call.
            Mouse(&other, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
            QCoreApplication::processEvents();
            break;
        case End::MoveWithoutAButton:
            break; // the move below is the first the view hears
        case End::ViewHidden:
            view->hide();
            // Shown again so that the following move meets a visible view, which must not take up
            // the old drag.
            view->show();
            break;
        }
        // Read after the drag's end and before the move. A drag still running would pan by up to
        // (60, 30) here.
        const QRect at = view->GetImageRect();
        Mouse(view.get(), QEvent::MouseMove, QPoint(560, 430), Qt::NoButton);
        EXPECT_EQ(view->GetImageRect(), at) << "a move without a button panned the picture";
        // Exactly one stop and one start: a missing start would leave the picture frozen, and a
        // second would mean the drag was ended twice.
        EXPECT_EQ(device.CallsNamed(QStringLiteral("SetFrameProcessing")).mid(before),
                  (QStringList{QStringLiteral("SetFrameProcessing(0)"), QStringLiteral("SetFrameProcessing(1)")}));
    }
}

// The signal counts layouts. Both forms fit the first frame, the repeated 640 changes nothing, and
// 800 brings a second fit only where refitting on a new width is on.
TEST_F(LiveView, TheWifiFormRefitsOnEveryNewFrameWidth)
{
    struct Case { const char *form; QVideoShowWidget::Form value; int refits; };
    const Case table[] = {{"USB", {}, 1}, {"Wi-Fi", {true, false}, 2}};
    for (const Case &c : table) {
        QVideoShowWidget view(nullptr, QString(), false, &device, &host);
        view.SetForm(c.value);
        int refits = 0;
        QObject::connect(&view, &QVideoShowWidget::VideoNewsizeFramePlay, [&] { ++refits; });
        for (int width : {640, 640, 800}) {
            view.setImage(Solid(width, 480));
            // The loop runs after each frame because the fit is queued; otherwise three frames
            // could share one fit.
            QApplication::processEvents();
        }
        EXPECT_EQ(refits, c.refits) << c.form;
    }
}

TEST_F(LiveView, TheWifiFormStartsAsLargeAsTheScreenAndSmoothsTurnedEdges)
{
    // A work area shorter than the screen, and a picture turned 30 degrees: its edge pixels are
    // blends of blue and white only when antialiased.
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 728));
    struct Case { const char *form; QVideoShowWidget::Form value; QSize start; bool blends; };
    const Case table[] = {{"USB", {}, QSize(1024, 728), false},
                          {"Wi-Fi", {.refitOnNewWidth = true, .holdFramesWhilePanning = false, .screenSized = true,
                                     .antialiased = true},
                           QSize(1024, 768), true}};
    for (const Case &c : table) {
        SCOPED_TRACE(c.form);
        QVideoShowWidget view(nullptr, QString(), false, &device, &host);
        view.SetForm(c.value);
        // Checked before a picture arrives: setting the form alone has to resize the view.
        EXPECT_EQ(view.size(), c.start);
        view.setImage(Solid(300, 200));
        view.FitToWindow();
        view.RotateView(30);
        QImage out(view.size(), QImage::Format_RGB32);
        view.render(&out);
        int blends = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                // The picture is plain blue on white, so a pixel of any other colour can only be a
                // blend along an edge. A slanted edge gives hundreds of them when smoothed and
                // almost none when not, hence the wide gap between the two bounds.
                blends += p != qRgb(255, 255, 255) && p != qRgb(0, 0, 255);
            }
        if (c.blends)
            EXPECT_GT(blends, 500);
        else
            EXPECT_LT(blends, 50);
    }
}

// The picture and the mark layer must be moved by the same total, or marks would drift off what
// they point at. In the rows released further, the last (10, 5) arrives only with the release and
// has to reach both.
TEST_F(LiveView, PanMovesPictureAndMarksTogetherAndTheWifiFormHoldsNoFrames)
{
    struct Case { const char *form; QVideoShowWidget::Form value; QPoint releaseAt; bool holds; };
    const Case table[] = {
        {"USB, released where last moved", {}, QPoint(530, 400), true},
        {"USB, released further", {}, QPoint(540, 405), true},
        {"Wi-Fi, released where last moved", {true, false}, QPoint(530, 400), false},
        {"Wi-Fi, released further", {true, false}, QPoint(540, 405), false},
    };
    for (const Case &c : table) {
        auto view = OneToOne();
        view->SetForm(c.value);
        FakeMarkLayer layer;
        view->SetMarkLayer(&layer);
        // Drops whatever was recorded while the view was set up, so only the drag's calls are
        // counted.
        device.Clear();
        const QRect before = view->GetImageRect();
        Mouse(view.get(), QEvent::MouseButtonPress, QPoint(500, 400), Qt::LeftButton);
        Mouse(view.get(), QEvent::MouseMove, QPoint(530, 400), Qt::LeftButton);
        Mouse(view.get(), QEvent::MouseButtonRelease, c.releaseAt, Qt::NoButton);
        const QPoint dragged = c.releaseAt - QPoint(500, 400);
        EXPECT_EQ(layer.moved, dragged) << c.form;
        EXPECT_EQ(view->GetImageRect().topLeft() - before.topLeft(), dragged) << c.form;
        // Two calls are the stop at the press and the start at the release. A form that does not
        // hold frames must make neither.
        EXPECT_EQ(device.CallsNamed(QStringLiteral("SetFrameProcessing")).size(), c.holds ? 2 : 0) << c.form;
    }
}

// One wheel notch is 120 in Qt's units and moves the zoom by one step, from 100 to 120 or 83. At
// (20, 20) the pointer is beside the picture, and the zoom stays.
TEST_F(LiveView, WheelZoomsOnlyOverTheImage)
{
    struct Case { QPoint pos; int delta; int zoom; };
    const Case table[] = {{{500, 400}, 120, 120}, {{500, 400}, -120, 83}, {{20, 20}, 120, 100}};
    for (const Case &c : table) {
        auto view = OneToOne();
        QWheelEvent e(QPointF(c.pos), view->mapToGlobal(QPointF(c.pos)), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &e);
        EXPECT_EQ(view->GetZoom(), c.zoom) << c.pos.x() << " " << c.delta;
    }
    auto view = OneToOne();
    // The highest step: a further notch up must leave it there and not count beyond the limit.
    view->SetZoomStep(59);
    view->WheelZoom(120, QPoint(511, 383));
    EXPECT_EQ(view->GetZoomStep(), 59);
}

// The capture selection is relative to the picture, not the view. Columns 412 to 511 with the
// picture's left side at 312 give an offset of 100 and a width of 100, both ends included.
TEST_F(LiveView, CaptureRegionFollowsModeSelectionAndGeometry)
{
    auto view = OneToOne();
    view->SetMode(ViewMode::Select);
    view->SetSelectRect(QPoint(412, 334), QPoint(511, 433));
    CaptureRegion r = view->GetCaptureRegion();
    EXPECT_EQ(r.mode, ViewMode::Select);
    EXPECT_EQ(r.selection, QRect(100, 100, 100, 100));
    view->MoveImage(QPoint(-100, 0)); // the selection stays, the image moves under it
    // The picture's left side is now 212, so the unchanged selection starts at 412 - 212 = 200 in
    // it.
    EXPECT_EQ(view->GetCaptureRegion().selection, QRect(200, 100, 100, 100));
    view->SetMode(ViewMode::Move);
    EXPECT_EQ(view->GetCaptureRegion().mode, ViewMode::Move);
}

// Renaming keeps the former name until someone asks for it by that name. A wrong name is refused
// and leaves it in place; the right one is accepted once and clears it, so the same change cannot
// be handled twice.
TEST_F(LiveView, PreviousDeviceNameIsTakenOnceByItsOwnName)
{
    QVideoShowWidget view(QStringLiteral("a"), nullptr);
    EXPECT_FALSE(view.TakePrevDevName(QString())); // nothing held yet
    view.SetDeviceName(QStringLiteral("b"));
    EXPECT_EQ(view.DevName(), QStringLiteral("b"));
    EXPECT_FALSE(view.TakePrevDevName(QStringLiteral("b")));
    EXPECT_TRUE(view.TakePrevDevName(QStringLiteral("a")));
    EXPECT_FALSE(view.TakePrevDevName(QStringLiteral("a")));
    EXPECT_TRUE(view.PrevDevName().isEmpty());
}

} // namespace
