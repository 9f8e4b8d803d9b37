/*
 * Draws the bar frame and the slider and checks where the pieces land and which colours show. The
 * frame's geometry is read from a paint device whose engine draws nothing and lists the pixmap
 * targets. The frame's last row and the slider are checked by probing pixels of a QImage. The
 * fixture sets the screen metrics to 1024 x 768 before a test body runs, so the expected numbers
 * belong to that screen size.
 */
#include "QVirSlider.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Records where each picture lands, so the frame's pieces can be told apart
// even where they look alike.
class RecordingEngine : public QPaintEngine
{
public:
    struct Draw { QRect target; QSize source; };
    QList<Draw> draws;
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    // toRect() rounds the target to whole pixels so tests can compare integers; the source
    // rectangle is ignored and the pixmap's full size kept.
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &) override
    {
        draws.append({r.toRect(), pm.size()});
    }
    Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice
{
public:
    RecordingEngine engine;
    // QPainter needs a writable engine from a const method. The cast is valid because FrameDraws
    // makes the device as a non-const local.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&engine); }

protected:
    // The scaled ratio has to be 1 times Qt's fixed factor, so that the ratio reads as 1 and
    // targets reach the engine unscaled.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: case PdmHeight: return 2000;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return 1 * QPaintDevice::devicePixelRatioFScale();
        default: return 0;
        }
    }
};

QList<RecordingEngine::Draw> FrameDraws(QRect r)
{
    RecordingDevice device;
    QPainter p(&device);
    DrawBarFrame(&p, r);
    p.end();
    return device.engine.draws;
}

class SkinTest : public ::testing::Test
{
protected:
    void SetUp() override { InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)); }
};

TEST_F(SkinTest, FrameKeepsCornersAtTheirSizeAndTakesXFromZero)
{
    const auto draws = FrameDraws(QRect(10, 20, 100, 100));
    QList<QRect> targets;
    for (const auto &d : draws)
        targets << d.target;
    // The list is compared in drawing order. The frame's x of 10 is ignored: the left column
    // starts at 0 and the right one at 100 - 15 = 85. Vertically 15 + 69 + 15 = 99, one less than
    // the height, so the bottom pieces start at 104 and end at row 118.
    const QList<QRect> want = {
        QRect(0, 20, 15, 15), QRect(85, 20, 15, 15), QRect(15, 20, 70, 15),           // top
        QRect(0, 35, 15, 69), QRect(85, 35, 15, 69), QRect(15, 35, 70, 69),           // sides, middle
        QRect(15, 104, 70, 15), QRect(0, 104, 15, 15), QRect(85, 104, 15, 15)};       // bottom
    EXPECT_EQ(targets, want);
}

TEST_F(SkinTest, NarrowOrLowFramesDropEdgesButKeepCorners)
{
    struct Case { const char *name; QRect r; int pieces; };
    // Two 15 pixel corners need 30. At width 20 the middle column goes, and at height 30 the
    // middle row has 30 - 31 = -1 left, so 9 - 3 = 6 pieces remain either way.
    for (const Case &c : {Case{"narrow", QRect(0, 0, 20, 100), 6}, Case{"low", QRect(0, 0, 100, 30), 6}}) {
        SCOPED_TRACE(c.name);
        const auto draws = FrameDraws(c.r);
        EXPECT_EQ(draws.size(), c.pieces);
        for (const auto &d : draws) {
            EXPECT_GT(d.target.width(), 0);
            if (c.r.width() < 30)
                EXPECT_EQ(d.target.width(), 15) << "no top edge, middle or bottom edge";
            else
                EXPECT_EQ(d.target.height(), 15) << "no side edge or middle";
        }
    }
}

TEST_F(SkinTest, FrameLeavesTheLastRowEmpty)
{
    QImage img(100, 100, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; starting transparent makes alpha 0 mean "not painted".
    img.fill(Qt::transparent);
    QPainter p(&img);
    DrawBarFrame(&p, img.rect());
    p.end();
    EXPECT_EQ(img.pixelColor(50, 99).alpha(), 0);
    EXPECT_GT(img.pixelColor(50, 98).alpha(), 0);
    EXPECT_GT(img.pixelColor(50, 50).alpha(), 0);
}

// Pixel probes along the middle row of a 440 x 10 track at x 20.
class SliderPaintTest : public SkinTest
{
protected:
    QImage Paint(int value, bool withHandle, bool defaultLook)
    {
        QVirSlider slider(nullptr, QRect(track.left(), handleRect.top(), track.width(), 14), 0, 100);
        slider.SetValue(value);
        QImage img(500, 40, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPixmap red(14, 14);
        red.fill(Qt::red);
        QPainter p(&img);
        QPixmap *handle = withHandle ? &red : nullptr;
        if (defaultLook)
            DrawSliderDefault(&p, handle, &slider, track, handleRect);
        else
            DrawSlider(&p, handle, &slider, track, handleRect);
        return img;
    }
    // Row 15 crosses both the track (rows 10 to 19) and the handle (rows 8 to 21).
    bool IsRed(const QImage &img, int x) { return img.pixelColor(x, 15) == QColor(Qt::red); }
    const QRect track{20, 10, 440, 10};
    const QRect handleRect{20, 8, 14, 14};
    const QColor trackColour{90, 100, 115};
    const QColor fillColour{61, 165, 224};
};

TEST_F(SliderPaintTest, MinimumDrawsNoFillAndHandleAtTheLeftEdge)
{
    const QImage img = Paint(0, true, false);
    EXPECT_EQ(img.pixelColor(200, 15), trackColour);
    // The 14 pixel handle starts at the track's left edge and covers columns 20 to 33.
    EXPECT_TRUE(IsRed(img, 20));
    EXPECT_TRUE(IsRed(img, 33));
    EXPECT_FALSE(IsRed(img, 34));
    EXPECT_FALSE(IsRed(img, 19));
}

TEST_F(SliderPaintTest, MaximumFillsTheTrackAndHandleEndsAtTheRightEdge)
{
    const QImage img = Paint(100, true, false);
    EXPECT_EQ(img.pixelColor(30, 15), fillColour) << "seen left of the handle";
    EXPECT_EQ(img.pixelColor(400, 15), fillColour);
    // The handle covers columns 445 to 458, one short of the track's last column, 459.
    EXPECT_TRUE(IsRed(img, 458));
    EXPECT_FALSE(IsRed(img, 459));
    EXPECT_TRUE(IsRed(img, 445));
    EXPECT_FALSE(IsRed(img, 444));
}

TEST_F(SliderPaintTest, NullHandleAndDefaultLook)
{
    const QImage bare = Paint(50, false, false);
    for (int x = 0; x < 500; ++x)
        ASSERT_FALSE(IsRed(bare, x)) << x;
    // Half of the range fills the track to about its middle, column 240, so 100 lies in the fill
    // and 400 beyond it.
    EXPECT_EQ(bare.pixelColor(100, 15), fillColour);
    EXPECT_EQ(bare.pixelColor(400, 15), trackColour);

    const QImage grey = Paint(50, true, true);
    for (int x = 0; x < 500; ++x)
        ASSERT_FALSE(IsRed(grey, x)) << "the default look draws its own handle";
    EXPECT_EQ(grey.pixelColor(100, 15), QColor(140, 150, 160));
}

} // namespace
