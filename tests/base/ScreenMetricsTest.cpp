/*
 * Checks the screen sizes and scale that InitScreenMetrics() stores for the whole process, along
 * with picture loading and text measuring. Stored values outlast a test, so tests of set values
 * call InitScreenMetrics() first, and the initial zeros are checked in a separate process. The
 * fixture supplies the QApplication that screens, pixmaps and fonts need.
 */
#include "ScreenMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ScaleCase
{
    int width, height;
    double scale;
};

class ScreenMetricsTest : public ::testing::Test
{
protected:
    // The application is made once and lives until the process ends. QApplication keeps using argc
    // and argv, so they are static too.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "screen_metrics_test";
        static char *argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }
};

TEST(ScreenMetricsBeforeInit, AllZero)
{
    // Run in a fresh process so that no other test has set the metrics yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A failed check inside the child would not reach the parent, so the child reports through its
    // exit code.
    EXPECT_EXIT(
        {
            const bool zero = GetScaleFactor() == 0.0 && GetScreenWidth() == 0 && GetScreenHeight() == 0
                              && GetScreenRect().isEmpty() && GetAvailableRect().isEmpty();
            std::exit(zero ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ScreenMetricsTest, ForcedSizesGiveTheSmallerRatio)
{
    // The scale is min(width / 1024, height / 768): 1920 x 1080 gives 1.875 and 1.40625, so
    // 1.40625 is expected.
    const ScaleCase cases[] = {
        {1024, 768, 1.0}, {1920, 1080, 1.40625}, {1280, 1024, 1.25}, {800, 600, 0.78125}, {0, 0, 0.0}};
    for (const ScaleCase &c : cases) {
        // A bar of 40 pixels at the top. For 0 x 0 the work area's height is -40, which has to
        // come back unclamped.
        InitScreenMetrics(QRect(0, 0, c.width, c.height), QRect(0, 40, c.width, c.height - 40));
        EXPECT_DOUBLE_EQ(GetScaleFactor(), c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(GetScreenRect(), QRect(0, 0, c.width, c.height));
        // The work area keeps its size but is always reported at the origin.
        EXPECT_EQ(GetAvailableRect(), QRect(0, 0, c.width, c.height - 40));
    }
    // The scale comes from the full screen, not from the work area.
    InitScreenMetrics(QRect(100, 0, 1024, 768), QRect(0, 0, 512, 384));
    // The work area would give 0.5, and the screen's offset of 100 plays no part.
    EXPECT_DOUBLE_EQ(GetScaleFactor(), 1.0);
    EXPECT_EQ(GetScreenWidth(), 1024);
    EXPECT_EQ(GetScreenHeight(), 768);
}

TEST_F(ScreenMetricsTest, ReadsThePrimaryScreen)
{
    InitScreenMetrics();
    const QRect g = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(GetScreenRect(), QRect(0, 0, g.width(), g.height()));
    EXPECT_DOUBLE_EQ(GetScaleFactor(), std::min(g.width() / 1024.0, g.height() / 768.0));
}

TEST_F(ScreenMetricsTest, LoadPixmap)
{
    // A missing file gives a null pointer, while an undecodable one gives a pixmap that isNull(),
    // so callers need both checks.
    EXPECT_EQ(LoadPixmap(QStringLiteral("/nonexistent/picture.png")), nullptr);

    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.png"));
    QPixmap source(7, 5);
    source.fill(Qt::red);
    ASSERT_TRUE(source.save(good));
    auto loaded = LoadPixmap(good);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), QSize(7, 5));

    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closed first so that the buffered bytes are in the file when LoadPixmap() reads it.
    f.close();
    auto broken = LoadPixmap(bad);
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->isNull());
}

TEST_F(ScreenMetricsTest, TextSizeCountsATrailingBlank)
{
    const QFont font(QStringLiteral("Arial"), 10);
    const QFontMetrics fm(font);
    // The result must equal the plain advance of measuredAs: an underscore goes in before a
    // trailing blank, while a leading blank is left alone. Empty text has width 0 but still the
    // font's height.
    struct Case
    {
        QString text, measuredAs;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("a "), QStringLiteral("a_ ")},
        {QStringLiteral("abc "), QStringLiteral("abc_ ")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral(" a"), QStringLiteral(" a")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetTextSize(c.text, font), QSize(fm.horizontalAdvance(c.measuredAs), fm.height())) << c.text.toStdString();
    // The blank really adds width once the underscore is in front of it.
    EXPECT_GT(GetTextSize(QStringLiteral("a "), font).width(), fm.horizontalAdvance(QStringLiteral("a_")));
}

} // namespace
