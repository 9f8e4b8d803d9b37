/*
 * Sends synthetic mouse events to the protractor overlay and checks what reaches a fake rotate
 * target and where the moving arm ends. The overlay calls the target through IRotateTarget, and
 * the target's RotateView calls back with SetAngle, so the fixture links the two both ways before
 * a test body runs. The quarter-turn table needs no overlay and is checked on its own.
 */
#include "IRotateTarget.h"
#include "QProtractorWidget.h"
#include "ScreenMetrics.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The main window's angle and the live view as far as the protractor sees them.
class FakeRotateTarget : public IRotateTarget
{
public:
    float viewAngle = 0;
    int rotate = 0;
    QList<int> turns;
    QProtractorWidget *overlay = nullptr;

    float AddViewAngle(float delta) override
    {
        // One correction is enough for a delta of up to a full turn: 350 plus 20 gives 370, stored
        // as 10. Exactly 360 or -360 stays as it is.
        viewAngle += delta;
        if (viewAngle > 360)
            viewAngle -= 360;
        else if (viewAngle < -360)
            viewAngle += 360;
        return viewAngle;
    }
    int GetViewRotate() const override { return rotate; }
    void SetViewRotate(int r) override { rotate = r; }
    void RotateView(int degrees) override
    {
        // The value replaces whatever AddViewAngle had built up, and the overlay pointer must be
        // set by now.
        turns << degrees;
        viewAngle = degrees;
        overlay->SetAngle(degrees);
    }
    void RepaintView() override {}
};

class ProtractorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        overlay = std::make_unique<QProtractorWidget>(&target);
        target.overlay = overlay.get();
    }
    QPoint OnCircle(double degreesClockwiseFromUp, double r = 100) const
    {
        // Screen y grows downwards, hence the negated cosine below: 0 degrees gives the offset (0,
        // -100), 90 gives (100, 0).
        const double a = degreesClockwiseFromUp * M_PI / 180;
        return overlay->GetCentre() + QPoint(int(std::lround(std::sin(a) * r)), int(std::lround(-std::cos(a) * r)));
    }

    // Declared before the overlay so that it is destroyed after it and outlives the pointer the
    // overlay was given.
    FakeRotateTarget target;
    std::unique_ptr<QProtractorWidget> overlay;
};

TEST(ProtractorRotate, AngleTable)
{
    struct Case { int h; int current; int rotate; };
    // Exact diagonals such as 45 or -315 keep the current rotation, here 7. Negative angles match
    // their positive equivalents: -314 is 46, so both give 90.
    const Case cases[] = {
        {0, 90, 0},     {44, 90, 0},     {-44, 90, 0},   {316, 90, 0},   {-316, 90, 0},  {360, 90, 0},
        {46, 0, 90},    {134, 0, 90},    {-314, 0, 90},  {-226, 0, 90},
        {136, 0, 180},  {224, 0, 180},   {-136, 0, 180}, {-224, 0, 180},
        {226, 0, -90},  {314, 0, -90},   {-46, 0, -90},  {-134, 0, -90},
        {45, 7, 7},     {135, 7, 7},     {225, 7, 7},    {315, 7, 7},
        {-45, 7, 7},    {-135, 7, 7},    {-225, 7, 7},   {-315, 7, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QProtractorWidget::RotateForAngle(c.h, c.current), c.rotate) << c.h;
}

TEST_F(ProtractorTest, DragFromUpToTheRightTurnsTheViewAQuarter)
{
    EXPECT_EQ(overlay->GetCircle().size(), QSize(300, 300));
    QTest::mousePress(overlay.get(), Qt::LeftButton, {}, OnCircle(0));
    for (int d = 10; d <= 90; d += 10) {
        QTest::mouseMove(overlay.get(), OnCircle(d));
        if (d == 40)
            EXPECT_EQ(target.rotate, 0);
    }
    EXPECT_EQ(target.rotate, 90);
    // Each move keeps whole degrees only, so nine moves lose under a degree each.
    EXPECT_GT(target.viewAngle, 81);
    EXPECT_LE(target.viewAngle, 90);
    EXPECT_FLOAT_EQ(overlay->GetAngle(), target.viewAngle);
    // The moving arm points right, just outside the disc.
    EXPECT_GT(overlay->GetMovingArmEnd().x(), overlay->GetCentre().x() + 150);
    QTest::mouseRelease(overlay.get(), Qt::LeftButton, {}, OnCircle(90));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(target.rotate, 90);
}

TEST_F(ProtractorTest, SweepAcrossThePositiveXAxisIsSmall)
{
    // The two points lie about 2.9 degrees either side of the axis, so the sweep is near 5.7
    // degrees; a wrap at the axis would show up as a turn near -354.
    QTest::mousePress(overlay.get(), Qt::LeftButton, {}, overlay->GetCentre() + QPoint(100, -5));
    QTest::mouseMove(overlay.get(), overlay->GetCentre() + QPoint(100, 5));
    ASSERT_EQ(target.turns.size(), 1);
    EXPECT_GT(target.turns.first(), 0);
    EXPECT_LT(target.turns.first(), 10);
    QTest::mouseRelease(overlay.get(), Qt::LeftButton, {}, overlay->GetCentre());
}

TEST_F(ProtractorTest, ReleaseWithoutMoveHidesAndLeavesTheView)
{
    overlay->show();
    QTest::mouseClick(overlay.get(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(target.turns.isEmpty());
    EXPECT_EQ(target.rotate, 0);
}

TEST_F(ProtractorTest, ShowOpensAtTheViewAngleAndScreenRectMakesTheArmUpright)
{
    overlay->hide();
    overlay->SetAngle(90);
    overlay->show();
    EXPECT_NEAR(overlay->GetMovingArmEnd().y(), overlay->GetCentre().y(), 1);
    overlay->SetScreenRect(QRect(0, 0, 800, 600));
    EXPECT_EQ(overlay->GetCentre(), QPoint(400, 300));
    // The arm ends 155 above the centre, 5 beyond the disc's radius of 150, while the angle itself
    // stays 90.
    EXPECT_EQ(overlay->GetMovingArmEnd(), QPointF(400, 300 - 155));
    EXPECT_FLOAT_EQ(overlay->GetAngle(), 90);
    overlay->hide();
}

} // namespace
