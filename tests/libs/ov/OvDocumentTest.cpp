// Document pictures: corners, deskew, thresholds, background removal and comparison.
#include "DeskScene.h"
#include "OvTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Share of pixels inside the page's text (or outside it) that came out black.
struct Ink {
    // Each share runs from 0 to 1 over its own kind of pixel, so the larger paper area cannot hide
    // lost text.
    double textBlack, paperBlack;
};

// The picture must have the size of the flat page, since both are read at the same x and y.
Ink measureInk(CamImage binary)
{
    // Reference ink from the flat page itself.
    const QImage page = DeskScene::flatPage(Qt::white).convertToFormat(QImage::Format_Grayscale8);
    long text = 0, textBlack = 0, paper = 0, paperBlack = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const bool isText = page.constScanLine(y)[x] < 128;
            // One channel is enough for a black and white picture. A text pixel that came out 255
            // adds 1 to text and 0 to textBlack.
            const bool black = px(binary, x, y)[0] < 128;
            (isText ? text : paper) += 1;
            (isText ? textBlack : paperBlack) += black;
        }
    return {double(textBlack) / text, double(paperBlack) / paper};
}

TEST(OvDocument, FindsThePageCornersOnATexturedDesk)
{
    DeskScene scene;
    Held img(camFromQImage(scene.render()));
    int points[8] = {};
    ASSERT_EQ(ovDeskewImage(img, 0, points, nullptr), 0);
    // The allowed error grows with the picture: each corner may be off by one hundredth of this
    // length, measured as a straight distance.
    const double diagonal = std::hypot(DeskScene::kWidth, DeskScene::kHeight);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::hypot(points[2 * i] - scene.corners[i].x(), points[2 * i + 1] - scene.corners[i].y()),
                  0.01 * diagonal)
            << "corner " << i << " at " << points[2 * i] << "," << points[2 * i + 1];
    }
    EXPECT_EQ(width(img), DeskScene::kWidth); // reporting changes nothing

    for (int ch : {1, 3}) {
        // Grey works too.
        Held grey;
        ASSERT_EQ(ovCvtImageColor(img, 6, grey.out()), 0);
        if (ch == 1) {
            int p2[8];
            ASSERT_EQ(ovDeskewImage(grey, 0, p2, nullptr), 0);
            // Index 2 is the x of the second corner, as the points are stored as x, y pairs.
            EXPECT_NEAR(p2[2], points[2], 3);
        }
    }
}

TEST(OvDocument, NoPageLeavesThePictureAndReportsItsCorners)
{
    const QImage deskOnly = DeskScene::desk(3);
    for (const QImage &q : {deskOnly, QImage(deskOnly.size(), QImage::Format_RGB888)}) {
        QImage flat = q;
        if (flat.bits() != deskOnly.bits())
            flat.fill(QColor(200, 200, 200));
        Held img(camFromQImage(flat));
        Held before(ovCloneImage(img));
        // The nines differ from the expected corners, so an array left unwritten would fail.
        int points[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ovDeskewImage(img, 0, points, nullptr), -1);
        const int w = DeskScene::kWidth - 1, h = DeskScene::kHeight - 1;
        // Clockwise from the top left. The values are the last pixel positions, hence the - 1 on
        // width and height.
        const int expected[8] = {0, 0, w, 0, w, h, 0, h};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(points[i], expected[i]);
        // The points are optional, and the result for a missing page stays -1 without them.
        EXPECT_EQ(ovDeskewImage(img, 0, nullptr, nullptr), -1);
        EXPECT_EQ(maxDiff(img, before), 0);
    }
}

TEST(OvDocument, DeskewMakesTextLinesHorizontal)
{
    DeskScene scene;
    Held img(camFromQImage(scene.render()));
    // Without a points array the picture itself is straightened in place; with one, the corners
    // are reported and the picture is left as it was.
    ASSERT_EQ(ovDeskewImage(img, 0, nullptr, nullptr), 0);
    // The page fills the result at about its own size.
    EXPECT_NEAR(width(img), DeskScene::kPageW, DeskScene::kPageW * 0.05);
    EXPECT_NEAR(height(img), DeskScene::kPageH, DeskScene::kPageH * 0.05);
    ASSERT_EQ(ovThresholdImage(img, 128, nullptr), 0);
    // Converts page positions to result positions. With a result 2% too wide, page column 505 is
    // read at int(505 * 1.02) = 515.
    const double sx = width(img) / double(DeskScene::kPageW), sy = height(img) / double(DeskScene::kPageH);
    // Each line's left and right ends sit on the same rows.
    auto inkCentre = [&](int pageX, int pageY) {
        const int x = int(pageX * sx);
        double sum = 0, count = 0;
        // Scans from 20 page rows above the given position to 32 below and averages the rows of
        // the black pixels in a single column.
        for (int y = int((pageY - 20) * sy); y < int((pageY + 32) * sy); ++y)
            if (y >= 0 && y < height(img) && px(img, x, y)[0] == 0)
                sum += y, count += 1;
        // -1 marks a column without ink.
        return count ? sum / count : -1.0;
    };
    for (int i = 0; i < DeskScene::kLines; ++i) {
        const double left = inkCentre(55, DeskScene::lineY(i, 0));
        const double right = inkCentre(505, DeskScene::lineY(i, 0));
        // Checked before the comparison, because two columns without ink would both give -1 and
        // seem level.
        ASSERT_GT(left, 0) << "line " << i;
        ASSERT_GT(right, 0) << "line " << i;
        // Two rows over the 450 columns between the samples allow a tilt of about a quarter of a
        // degree.
        EXPECT_NEAR(left, right, 2.0) << "line " << i;
    }
}

TEST(OvDocument, AdaptiveThresholdCopesWithUnevenLight)
{
    // Light falls off from left to right to a third.
    QImage page = DeskScene::flatPage(QColor(235, 235, 235));
    for (int y = 0; y < page.height(); ++y) {
        uchar *row = page.scanLine(y);
        for (int x = 0; x < page.width(); ++x) {
            // Paper of 235 stays 235 at the top left, but at the top right the factor nears 0.35
            // and leaves about 82, well below the fixed threshold of 128.
            const double light = 1.0 - 0.65 * x / page.width() - 0.1 * y / page.height();
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = uchar(row[3 * x + c] * light);
        }
    }
    Held img(camFromQImage(page));
    Held adaptive, global;
    // The result goes to a separate picture, so the fixed threshold below starts from the same
    // unevenly lit page.
    ASSERT_EQ(ovAdaptiveThresholdImage(img, 0, adaptive.out()), 0);
    ASSERT_EQ(ovThresholdImage(img, 128, global.out()), 0);
    const Ink a = measureInk(adaptive);
    const Ink g = measureInk(global);
    EXPECT_GE(a.textBlack, 0.9);
    EXPECT_LE(a.paperBlack, 0.02);
    // Paper turns black where the light is below about 0.545, which is the right 30% of the top
    // row and 45% of the bottom one. This shows that the lighting is hard enough to make the
    // adaptive result meaningful.
    EXPECT_GE(g.paperBlack, 0.2); // the fixed threshold blackens the dim side
}

TEST(OvDocument, BackgroundRemovalWhitensATintedPage)
{
    const QImage page = DeskScene::flatPage(QColor(240, 215, 160)); // yellowed paper
    Held img(camFromQImage(page));
    ASSERT_EQ(ovDelImageBkColor(img, nullptr), 0);
    // Text positions come from a white page, so the tint has no part in deciding which pixels are
    // text.
    const QImage ref = DeskScene::flatPage(Qt::white).convertToFormat(QImage::Format_Grayscale8);
    long paper = 0, paperWhite = 0, text = 0, textDark = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const uint8_t *p = px(img, x, y);
            // Paper counts as white when its lowest channel reaches 240, and text as dark when its
            // highest is below 90. The untreated paper has a lowest channel of 160 and would fail.
            const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
            if (ref.constScanLine(y)[x] < 128) {
                ++text;
                textDark += hi < 90;
            } else {
                ++paper;
                paperWhite += lo >= 240;
            }
        }
    EXPECT_GE(double(paperWhite) / paper, 0.97);
    EXPECT_GE(double(textDark) / text, 0.9);
}

TEST(OvDocument, CompareSeparatesNoiseFromATurnedPage)
{
    // Framed as a document camera frames it: the page fills most of the picture.
    DeskScene scene;
    scene.corners = {QPointF(70, 40), QPointF(1220, 60), QPointF(1200, 930), QPointF(50, 915)};
    const QImage base = scene.render();
    Held a(camFromQImage(base));
    Held same(camFromQImage(base));
    EXPECT_EQ(ovCompareImage(a, same), 0);

    // Sensor noise and a slight change of light.
    QImage noisy = base.copy();
    // A fixed seed gives the same noise on every run.
    QRandomGenerator rng(5);
    for (int y = 0; y < noisy.height(); ++y) {
        uchar *row = noisy.scanLine(y);
        // bounded(25) yields 0 to 24, so each byte shifts by -6 to +18. Without the clamp a bright
        // 250 + 18 = 268 would wrap round to 12.
        for (int x = 0; x < noisy.width() * 3; ++x)
            row[x] = uchar(std::clamp(int(row[x]) + 6 + int(rng.bounded(25)) - 12, 0, 255));
    }
    Held n(camFromQImage(noisy));
    // Noise must score below 10 and a changed page at least 20, which leaves a gap for a caller's
    // limit.
    EXPECT_LT(ovCompareImage(a, n), 10);

    Held next(camFromQImage(scene.render(QColor(245, 245, 240), 1)));
    EXPECT_GE(ovCompareImage(a, next), 20);

    // The same page turned round on the desk.
    DeskScene turned;
    // Swapping opposite corners is a half turn: the page's first corner moves from (70, 40) to
    // (1200, 930). The outline stays the same, so the score has to come from the contents.
    turned.corners = {scene.corners[2], scene.corners[3], scene.corners[0], scene.corners[1]};
    Held t(camFromQImage(turned.render()));
    EXPECT_GE(ovCompareImage(a, t), 20);
}

} // namespace
