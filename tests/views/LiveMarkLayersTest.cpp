// The live view with its own annotation layers: marks drawn through the input layer stay
// on the same image pixels while the real view zooms, turns and pans, the press holds the
// camera's frames through the view's device, and the page's commands reach the layers.
#include "AnnotationFakes.h"
#include "LiveMarkLayers.h"
#include "QVideoMarkTopWidget.h"
#include "QVideoShowWidget.h"
#include "QvideoMarkWidget.h"
#include "ScreenMetrics.h"
#include "VideoFakes.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

constexpr int ImageW = 400, ImageH = 300;

void SendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class LiveMarks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        videoHost.markHost = &markHost;
        view = std::make_unique<QVideoShowWidget>(nullptr, QStringLiteral("cam"), false, &device, &videoHost);
        QImage image(ImageW, ImageH, QImage::Format_RGB32);
        image.fill(Qt::blue);
        view->setImage(image);
        view->FitToWindow();
        device.Clear();
    }

    LiveMarkLayers &layers() { return *view->GetLiveMarkLayers(); }
    const MarkLayerCore &core() { return layers().DrawLayer()->Core(); }

    // Where a widget point of the view lies on the camera image.
    QPointF OnImage(QPointF p)
    {
        const QPointF plane = view->ViewMatrix().inverted().map(p);
        const QRect r = view->ImageRect();
        return QPointF((plane.x() - r.x()) * ImageW / r.width(), (plane.y() - r.y()) * ImageH / r.height());
    }
    // The image pixels under every point of every mark.
    std::vector<QPointF> MarkPixels()
    {
        std::vector<QPointF> out;
        for (const auto &m : core().Marks())
            for (const QPointF &p : m->m_points)
                out.push_back(OnImage(p));
        return out;
    }
    void ExpectSamePixels(const std::vector<QPointF> &before, const char *step)
    {
        const std::vector<QPointF> now = MarkPixels();
        ASSERT_EQ(now.size(), before.size()) << step;
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_NEAR(now[i].x(), before[i].x(), 1.5) << step << " point " << i;
            EXPECT_NEAR(now[i].y(), before[i].y(), 1.5) << step << " point " << i;
        }
    }

    FakeHost markHost;
    FakeVideoDevice device;
    FakeVideoHost videoHost;
    std::unique_ptr<QVideoShowWidget> view;
};

TEST_F(LiveMarks, MarksStayOnTheirImagePixelsThroughZoomTurnAndPan)
{
    ASSERT_NE(view->GetLiveMarkLayers(), nullptr);
    EXPECT_EQ(view->GetMarkLayer(), view->GetLiveMarkLayers());
    view->SetMode(ViewMode::Draw);
    EXPECT_FALSE(layers().InputLayer()->isHidden());
    EXPECT_FALSE(layers().DrawLayer()->isHidden());
    QWidget *input = layers().InputLayer();
    const QPoint c = view->ImageRect().center();
    SendMouse(input, QEvent::MouseButtonPress, c + QPoint(-60, -40), Qt::LeftButton);
    SendMouse(input, QEvent::MouseMove, c + QPoint(0, -10), Qt::LeftButton);
    SendMouse(input, QEvent::MouseMove, c + QPoint(70, 30), Qt::LeftButton);
    SendMouse(input, QEvent::MouseButtonRelease, c + QPoint(70, 30), Qt::NoButton);
    ASSERT_EQ(core().Marks().size(), 1u);
    const std::vector<QPointF> pixels = MarkPixels();

    view->ZoomIn();
    ExpectSamePixels(pixels, "zoom in");
    view->RotateView(90);
    ExpectSamePixels(pixels, "turn 90");
    view->ZoomOut();
    view->ZoomOut();
    ExpectSamePixels(pixels, "zoom out twice, turned");
    view->SetMode(ViewMode::Move); // panning: the input layer goes, the marks stay shown
    EXPECT_TRUE(layers().InputLayer()->isHidden());
    EXPECT_FALSE(layers().DrawLayer()->isHidden());
    const QPoint grab = view->ViewMatrix().map(view->ImageRect().center());
    SendMouse(view.get(), QEvent::MouseButtonPress, grab, Qt::LeftButton);
    SendMouse(view.get(), QEvent::MouseMove, grab + QPoint(25, 15), Qt::LeftButton);
    SendMouse(view.get(), QEvent::MouseMove, grab + QPoint(40, -20), Qt::LeftButton);
    SendMouse(view.get(), QEvent::MouseButtonRelease, grab + QPoint(40, -20), Qt::NoButton);
    ExpectSamePixels(pixels, "pan, turned");
    view->RotateView(0);
    ExpectSamePixels(pixels, "turn back");
    // The mask is the image's turned outline in the view.
    EXPECT_EQ(core().Mask(), view->ViewMatrix().mapToPolygon(view->ImageRect()));
}

TEST_F(LiveMarks, PressHoldsTheFramesThroughTheDeviceAndTheViewGoingLetsThemGo)
{
    view->SetMode(ViewMode::Draw);
    QWidget *input = layers().InputLayer();
    const QPoint c = view->ImageRect().center();
    SendMouse(input, QEvent::MouseButtonPress, c, Qt::LeftButton);
    EXPECT_EQ(device.Calls(), QStringList{QStringLiteral("SetFrameProcessing(0)")});
    SendMouse(input, QEvent::MouseButtonRelease, c + QPoint(40, 0), Qt::NoButton);
    EXPECT_TRUE(layers().DrawLayer()->Core().DoneTimer().isActive());
    EXPECT_EQ(layers().DrawLayer()->Core().DoneTimer().interval(), 2000);
    // A second press held mid-way: the view goes with it, the frames must not stay off.
    SendMouse(input, QEvent::MouseButtonPress, c, Qt::LeftButton);
    device.Clear();
    view.reset();
    EXPECT_EQ(device.Calls(), QStringList{QStringLiteral("SetFrameProcessing(1)")});
}

TEST_F(LiveMarks, ViewWithoutMarkHostHasNoLayers)
{
    FakeVideoHost plain;
    QVideoShowWidget bare(nullptr, QStringLiteral("cam"), false, &device, &plain);
    EXPECT_EQ(bare.GetLiveMarkLayers(), nullptr);
    EXPECT_EQ(bare.GetMarkLayer(), nullptr);
    bare.SetMode(ViewMode::Draw); // nothing to show, nothing to crash
}

} // namespace
