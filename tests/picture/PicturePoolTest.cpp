// Rows of pictures made frame after frame come back for the next one once no copy holds them,
// from whichever thread lets the last copy go, and never while one does.
#include "PicturePool.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

constexpr QSize kSize(64, 32);

TEST(PicturePool, RowsComeBackOnlyWhenTheLastCopyIsGone)
{
    PicturePool pool;
    QImage first = pool.Take(kSize, QImage::Format_RGB32);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), kSize);
    EXPECT_EQ(first.format(), QImage::Format_RGB32);
    first.fill(qRgb(1, 2, 3)); // writable in place
    const uchar *rows = first.constBits();
    QImage copy = first; // a view holding the frame
    first = QImage();
    const QImage second = pool.Take(kSize, QImage::Format_RGB32);
    EXPECT_NE(second.constBits(), rows) << "rows handed out while a copy still shows them";
    EXPECT_EQ(copy.pixel(5, 5), qRgb(1, 2, 3));
    copy = QImage();
    const QImage third = pool.Take(kSize, QImage::Format_RGB32);
    EXPECT_EQ(third.constBits(), rows) << "the rows of a picture no one holds were not reused";
}

// The frame thread takes, the GUI thread drops: the rows return across threads.
TEST(PicturePool, RowsDroppedOnAnotherThreadComeBack)
{
    PicturePool pool;
    for (int i = 0; i < 50; ++i) {
        QImage picture = pool.Take(kSize, QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        picture.fill(qRgb(i, i, i));
        const uchar *rows = picture.constBits();
        std::thread viewer([shown = std::move(picture), i]() mutable {
            EXPECT_EQ(shown.pixel(0, 0), qRgb(i, i, i));
            shown = QImage();
        });
        viewer.join();
        const QImage next = pool.Take(kSize, QImage::Format_RGB32);
        EXPECT_EQ(next.constBits(), rows);
    }
}

TEST(PicturePool, APictureOutlivesItsPool)
{
    std::optional<PicturePool> pool(std::in_place);
    QImage picture = pool->Take(kSize, QImage::Format_RGB32);
    picture.fill(qRgb(9, 8, 7));
    pool.reset();
    EXPECT_EQ(picture.pixel(kSize.width() - 1, kSize.height() - 1), qRgb(9, 8, 7));
}

TEST(PicturePool, NothingForNoPixels)
{
    PicturePool pool;
    EXPECT_TRUE(pool.Take(QSize(0, 10), QImage::Format_RGB32).isNull());
    EXPECT_TRUE(pool.Take(kSize, QImage::Format_Invalid).isNull());
}

} // namespace
