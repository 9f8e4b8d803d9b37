/*
 * Checks the rectangle, crop, resample and glyph routines against results worked out in the tests.
 * Pictures are packed RGB bytes without row padding, so pixel x, y starts at (y * width + x) * 3.
 * Where a routine must refuse its input, the destination is filled with a marker value first and
 * has to come back unchanged. GuardedBuffer adds a page that faults on access, which turns an
 * overrun into a crash.
 */
#include "RasterHelpers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

TEST(FitRectKeepAspectTest, FitsCentredOrWritesNothing)
{
    // in is left, top, right and bottom of the box, then the aspect's width and height; out is the
    // fitted rectangle in the same order.
    struct Case { std::array<int, 6> in; bool written; std::array<int, 4> out; };
    // In the first case 360 high at 4:3 is 480 wide, which leaves 160, or 80 on each side: 80 to
    // 560. In the 101 wide box one column is spare, and half of it truncates to 0, so the result
    // starts at the left edge.
    const Case cases[] = {
        {{0, 0, 640, 360, 4, 3}, true, {80, 0, 560, 360}},     // full height
        {{0, 0, 640, 480, 16, 9}, true, {0, 60, 640, 420}},    // full width
        {{0, 0, 640, 480, 4, 3}, true, {0, 0, 640, 480}},      // same aspect
        {{10, 20, 650, 380, 4, 3}, true, {90, 20, 570, 380}},  // box not at the origin
        {{0, 0, 101, 100, 1, 1}, true, {0, 0, 100, 100}},      // halves truncate
        {{5, 0, 5, 10, 4, 3}, false, {}},                      // zero width
        {{0, 0, 640, 480, 0, 3}, false, {}},
        {{0, 0, 640, 480, 4, 0}, false, {}},
        {{0, 10, 640, 0, 4, 3}, false, {}},                    // negative height
    };
    for (const Case &c : cases) {
        // -7 occurs in no expected result, so an output that was not written stands out.
        std::array<int, 4> out = {-7, -7, -7, -7};
        // The result is 0 for refused input as well, so a caller learns of a refusal only from its
        // unchanged outputs.
        EXPECT_EQ(FitRectKeepAspect(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5],
                                    &out[0], &out[1], &out[2], &out[3]), 0);
        const std::array<int, 4> expected = c.written ? c.out : std::array<int, 4>{-7, -7, -7, -7};
        EXPECT_EQ(out, expected) << c.in[0] << "," << c.in[1] << "," << c.in[2] << "," << c.in[3]
                                 << " aspect " << c.in[4] << ":" << c.in[5];
    }
}

// Each pixel's bytes name its position, so a copy shows where it came from.
std::vector<unsigned char> positionPicture(unsigned w, unsigned h)
{
    // Widened before multiplying, so the product is not computed in unsigned.
    std::vector<unsigned char> pixels(size_t(w) * h * 3);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            unsigned char *p = &pixels[(size_t(y) * w + x) * 3];
            // The casts keep the low 8 bits, so positions are distinct within 256 columns and
            // rows, ample for the crop sources of at most 8 x 8.
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x * 7 + y * 13);
        }
    return pixels;
}

TEST(CropCenterRgb24Test, CopiesTheCentreOrNothing)
{
    struct Case { unsigned srcW, srcH, cropW, cropH, x0, y0; };
    // The offset is half of what is cut away, rounded down: 7 to 4 columns leaves 3, so the crop
    // starts at column 1.
    const Case cases[] = {
        {8, 8, 4, 4, 2, 2},
        {7, 5, 4, 2, 1, 1},
        {6, 4, 6, 4, 0, 0},
    };
    for (const Case &c : cases) {
        const auto src = positionPicture(c.srcW, c.srcH);
        std::vector<unsigned char> dst(size_t(c.cropW) * c.cropH * 3);
        CropCenterRgb24(dst.data(), src.data(), c.srcW, c.srcH, c.cropW, c.cropH);
        for (unsigned y = 0; y < c.cropH; ++y)
            for (unsigned x = 0; x < c.cropW; ++x)
                EXPECT_EQ(0, std::memcmp(&dst[(y * c.cropW + x) * 3],
                                         &src[((y + c.y0) * c.srcW + x + c.x0) * 3], 3))
                    << c.srcW << "x" << c.srcH << " at " << x << "," << y;
    }

    const auto src = positionPicture(4, 4);
    // Each size exceeds the 4 x 4 source in one direction only, so either one alone must be enough
    // to refuse.
    for (auto [w, h] : {std::pair{5u, 2u}, std::pair{2u, 5u}}) {
        std::vector<unsigned char> dst(size_t(w) * h * 3, 0xAB);
        CropCenterRgb24(dst.data(), src.data(), 4, 4, w, h);
        EXPECT_EQ(dst, std::vector<unsigned char>(dst.size(), 0xAB)) << w << "x" << h;
    }
}

TEST(ResampleRgb24Test, WholeReductionTakesTheBoxAverage)
{
    // Exactly half in both directions, so each destination pixel covers a 2 x 2 block of the
    // source.
    const unsigned sw = 1280, sh = 960, dw = 640, dh = 480;
    std::vector<unsigned char> src(size_t(sw) * sh * 3);
    // Scatters the values but gives the same ones in each run, so taking a wrong neighbour changes
    // the sum.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    std::vector<unsigned char> dst(size_t(dw) * dh * 3);
    ResampleRgb24(dst.data(), src.data(), sw, sh, dw, dh);
    // Three corners and an inner pixel; the block of 639, 479 ends at the very last source pixel.
    for (auto [x, y] : {std::pair{0u, 0u}, {639u, 0u}, {123u, 321u}, {639u, 479u}}) {
        for (unsigned c = 0; c < 3; ++c) {
            unsigned sum = 0;
            for (unsigned j = 0; j < 2; ++j)
                for (unsigned i = 0; i < 2; ++i)
                    sum += src[((2 * y + j) * sw + 2 * x + i) * 3 + c];
            EXPECT_EQ(dst[(y * dw + x) * 3 + c], sum / 2 / 2) << x << "," << y << " byte " << c;
        }
    }

    // 3 x 3 blocks: two truncating divisions, not one.
    const std::vector<unsigned char> block = {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0,
                                              255, 0, 0, 255, 0, 0, 255, 0, 0, 1, 0, 0};
    unsigned char one[3] = {};
    ResampleRgb24(one, block.data(), 3, 3, 1, 1);
    // The sum is 2041: divided by 3 it gives 680, and again 226. Rounding to nearest would give
    // 227.
    EXPECT_EQ(one[0], (8 * 255 + 1) / 3 / 3);
}

TEST(ResampleRgb24Test, SameSizeCopies)
{
    const auto src = positionPicture(640, 480);
    std::vector<unsigned char> dst(src.size());
    // At equal size the bytes must match exactly, with no smoothing.
    ResampleRgb24(dst.data(), src.data(), 640, 480, 640, 480);
    EXPECT_EQ(dst, src);
}

TEST(ResampleRgb24Test, EnlargingInterpolatesAndRepeatsTheLastColumnAndRow)
{
    // Both directions enlarge by the same ratio, so one destination step is 0.8 of a source pixel.
    const unsigned sw = 640, sh = 480, dw = 800, dh = 600;
    std::vector<unsigned char> src(size_t(sw) * sh * 3);
    for (unsigned y = 0; y < sh; ++y)
        for (unsigned x = 0; x < sw; ++x) {
            // The first byte rises from 0 to 255 across the columns, the second down the rows, and
            // the third is constant, so each direction can be checked by itself.
            src[(y * sw + x) * 3 + 0] = static_cast<unsigned char>(x * 255 / (sw - 1));
            src[(y * sw + x) * 3 + 1] = static_cast<unsigned char>(y * 255 / (sh - 1));
            src[(y * sw + x) * 3 + 2] = 77;
        }
    std::vector<unsigned char> dst(size_t(dw) * dh * 3);
    ResampleRgb24(dst.data(), src.data(), sw, sh, dw, dh);
    // Widened to int so that a difference in EXPECT_NEAR can be negative.
    auto at = [&](unsigned x, unsigned y, unsigned c) { return int(dst[(y * dw + x) * 3 + c]); };

    for (unsigned y = 0; y < dh; ++y)
        ASSERT_EQ(0, std::memcmp(&dst[(y * dw + dw - 1) * 3], &dst[(y * dw + dw - 2) * 3], 3)) << y;
    EXPECT_EQ(0, std::memcmp(&dst[(dh - 1) * dw * 3], &dst[(dh - 2) * dw * 3], dw * 3));

    // The ramps survive: a destination pixel holds the source value at its
    // scaled position, give or take the fixed-point rounding.
    for (unsigned x = 0; x + 1 < dw; x += 37)
        EXPECT_NEAR(at(x, 100, 0), int(x * 0.8 * 255 / (sw - 1)), 2) << x;
    // Row 290 maps to source row 232, whose value is 232 * 255 / 479 = 123. The last row is left
    // out because it repeats the one above.
    for (unsigned y = 0; y + 1 < dh; y += 29)
        EXPECT_NEAR(at(100, y, 1), int(y * 0.8 * 255 / (sh - 1)), 2) << y;
    // No tolerance here: mixing equal values must give that value exactly.
    for (unsigned y = 0; y < dh; y += 50)
        EXPECT_EQ(at(333, y, 2), 77);
}

TEST(ResampleRgb24Test, TooSmallSizesLeaveTheDestinationUntouched)
{
    struct Case { unsigned sw, sh, dw, dh; };
    // A single source row or column is refused, and so is a zero size. A destination of one pixel
    // is refused here, where the two directions do not shrink by one whole factor; 3 x 3 to 1 x 1
    // above is accepted.
    const Case cases[] = {{1, 5, 3, 3}, {5, 1, 3, 3}, {3, 2, 1, 1}, {4, 4, 1, 3}, {4, 4, 3, 1},
                          {0, 4, 2, 2}, {4, 4, 0, 2}};
    const auto src = positionPicture(5, 5);
    for (const Case &c : cases) {
        // Room for 3 x 3 pixels, the largest destination in the table.
        std::vector<unsigned char> dst(9 * 3, 0xCD);
        ResampleRgb24(dst.data(), src.data(), c.sw, c.sh, c.dw, c.dh);
        EXPECT_EQ(dst, std::vector<unsigned char>(dst.size(), 0xCD))
            << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
    }
}

// A buffer that ends right at an inaccessible page: touching a byte past
// its end faults at once.
class GuardedBuffer
{
public:
    explicit GuardedBuffer(size_t size)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        // Rounded up to whole pages plus one for the guard. With 4096 byte pages, 12 bytes need 1
        // + 1 pages, the guard starts at 4096 and the data at 4084.
        m_pages = (size + page - 1) / page + 1;
        m_length = m_pages * page;
        m_base = static_cast<unsigned char *>(
            mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        // mmap reports failure with MAP_FAILED, which is not null. Turning it into null lets the
        // destructor skip the unmap and data() return null.
        if (m_base == MAP_FAILED) {
            m_base = nullptr;
            return;
        }
        mprotect(m_base + m_length - page, page, PROT_NONE);
        // Pushed up against the guard, so the last byte of the data is the last accessible one.
        // The start is therefore not aligned, which is fine for bytes.
        m_data = m_base + m_length - page - size;
    }
    ~GuardedBuffer()
    {
        if (m_base)
            munmap(m_base, m_length);
    }
    // A copy would unmap the same pages a second time.
    GuardedBuffer(const GuardedBuffer &) = delete;
    GuardedBuffer &operator=(const GuardedBuffer &) = delete;
    unsigned char *data() const { return m_data; }

private:
    unsigned char *m_base = nullptr;
    unsigned char *m_data = nullptr;
    size_t m_pages = 0;
    // Counts the guard page too, since munmap has to release the whole mapping.
    size_t m_length = 0;
};

TEST(ResampleRgb24Test, StaysInsideBothBuffersForAnySize)
{
    // Starts at 2 because smaller sizes can be refused without touching a buffer.
    for (unsigned sw = 2; sw <= 9; ++sw)
        for (unsigned sh = 2; sh <= 7; ++sh)
            for (unsigned dw = 2; dw <= 13; ++dw)
                for (unsigned dh = 2; dh <= 11; dh += 3) {
                    // Made anew for each size, because the end of the data has to meet the guard
                    // page.
                    GuardedBuffer src(size_t(sw) * sh * 3);
                    GuardedBuffer dst(size_t(dw) * dh * 3);
                    ASSERT_TRUE(src.data() && dst.data());
                    // The destination is still all zero from mmap, so a byte that is never written
                    // fails the comparison with 90.
                    std::memset(src.data(), 90, size_t(sw) * sh * 3);
                    ResampleRgb24(dst.data(), src.data(), sw, sh, dw, dh);
                    // A flat picture stays flat at every size.
                    for (size_t i = 0; i < size_t(dw) * dh * 3; ++i)
                        ASSERT_EQ(dst.data()[i], 90)
                            << sw << "x" << sh << " -> " << dw << "x" << dh << " byte " << i;
                }
}

TEST(DrawVectorGlyphTest, DrawsCentredAndLeavesThePainterSet)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QColor fill(20, 140, 230);
    {
        // The painter must be gone before the pixels are read below, so it has a block of its own.
        QPainter painter(&image);
        DrawVectorGlyph(&painter, 200, 100, fill);
        // The origin moves to the middle of the 200 x 100 area and one unit becomes 80 pixels. The
        // transform stays on the painter, so a caller that draws on must expect it.
        EXPECT_EQ(painter.transform(), QTransform::fromTranslate(100, 50).scale(80, 80));
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
        EXPECT_EQ(painter.brush().color(), fill);
        // In scaled units: 0.02 * 80 is 1.6 pixels.
        EXPECT_EQ(painter.pen().widthF(), 0.02);
        EXPECT_EQ(painter.pen().capStyle(), Qt::FlatCap);
        EXPECT_EQ(painter.pen().joinStyle(), Qt::RoundJoin);
    }
    int filled = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Blended edge pixels differ from the fill colour, so this counts the solid inside
            // only.
            if (c == fill)
                ++filled;
            // Columns 50 to 150 are the centred square as wide as the image is high; nothing may
            // be drawn beside it.
            if (c.alpha() != 0 && (x < 50 || x > 150))
                ++outside;
        }
    EXPECT_GT(filled, 500);
    EXPECT_EQ(outside, 0);
}

} // namespace
