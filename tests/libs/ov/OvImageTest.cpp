// Image objects and pixel operations of the ov library.
#include "OvTestSupport.h"
#include "PixelBuffer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>

namespace {

// Drives the ov library's image calls through their integer handles and checks return codes, sizes
// and single pixels against values worked out by hand. Pictures come from ovCreateImage or
// makePattern and sit in a Held, whose out() receives the handle of a new result. Passing nullptr
// for the result instead makes the operation change its input, so a test that needs the source
// again runs that form last or on a clone. Refused calls return -1, or handle 0 where a handle is
// the result. The last two tests leave pixel results aside and read /proc/self/smaps to see what
// kind of memory the rows lie in.
TEST(OvHandles, ZeroAndStaleHandlesAreRefused)
{
    // The number is kept after the release, so the loop below can pass a handle that was once
    // valid as well as 0, which never was.
    CamImage stale = makePattern(4, 4, 3);
    ASSERT_NE(stale, 0u);
    ASSERT_EQ(ovReleaseImage(stale), 0);
    int rect[4] = {0, 0, 2, 2};
    int points[8];
    // A live picture for the calls that take two handles, so that their refusal can only come from
    // the bad one.
    Held other(makePattern(4, 4, 3));
    for (CamImage h : {CamImage(0), stale}) {
        SCOPED_TRACE(h);
        // Stays 0 through the calls below; the check at the end of the loop shows that a refused
        // crop stores no handle.
        CamImage out = 0;
        EXPECT_EQ(ovReleaseImage(h), -1);
        EXPECT_EQ(ovCloneImage(h), 0u);
        EXPECT_EQ(ovGetImageProperty(h, 1), -1);
        EXPECT_EQ(ovGetImageData(h), nullptr);
        EXPECT_EQ(ovCopyImage(h, other), -1);
        EXPECT_EQ(ovCopyImage(other, h), -1);
        EXPECT_EQ(ovCropImage(h, rect, &out), -1);
        EXPECT_EQ(ovRotateImage(h, 90, 1, nullptr, 0), -1);
        // No turn is needed at 0 degrees, yet the handle must still be checked before any shortcut
        // for that angle.
        EXPECT_EQ(ovRotateImage(h, 0, 1, nullptr, 0), -1);
        EXPECT_EQ(ovCvtImageColor(h, 6, nullptr), -1);
        EXPECT_EQ(ovThresholdImage(h, 10, nullptr), -1);
        EXPECT_EQ(ovReverseImage(h, nullptr), -1);
        EXPECT_EQ(ovFlipImage(h, 0, nullptr), -1);
        EXPECT_EQ(ovBlendImage(other, nullptr, h, nullptr, 0, 0), -1);
        EXPECT_EQ(ovDeskewImage(h, 0, points, nullptr), -1);
        EXPECT_EQ(ovCompareImage(h, other), -1);
        EXPECT_EQ(ovSaveImage(h, "/tmp/never-written.png", 0), -1);
        EXPECT_EQ(out, 0u);
    }
}

TEST(OvHandles, CreateRefusesBadArguments)
{
    // Each row breaks one rule: a channel count other than 1 or 3, an empty or negative side, a
    // stride shorter than a row (4 pixels of 3 bytes need 12, not 11; 5 grey pixels need 5, not
    // 4), or too large a picture.
    struct Case {
        int w, h, ch, stride;
    } cases[] = {{4, 4, 2, -1}, {4, 4, 4, -1}, {4, 4, 0, -1}, {0, 4, 1, -1},  {4, 0, 3, -1},
                 {-3, 4, 1, -1}, {4, 4, 3, 11}, {5, 2, 1, 4},  {70000, 1, 1, -1}, {20000, 20000, 1, -1}};
    // Real pixels are passed so that a missing buffer cannot be the reason for the refusal. The
    // two huge sizes would need far more than these 4096 bytes, so they must be refused before any
    // row is read.
    std::vector<uint8_t> data(4096, 7);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " ch " << c.ch << " stride " << c.stride);
        const int size[2] = {c.w, c.h};
        EXPECT_EQ(ovCreateImage(size, c.ch, data.data(), c.stride, 0), 0u);
    }
    EXPECT_EQ(ovCreateImage(nullptr, 3, nullptr, -1, 0), 0u);
}

TEST(OvHandles, StrideIsFourAlignedAndMatchesQImage)
{
    // Widths on and off a multiple of four: 5 grey pixels take 8 bytes a row, 5 colour ones 15
    // rounded up to 16, and 37 colour ones 111 rounded up to 112, while 640 needs no padding.
    for (int w : {1, 2, 3, 5, 37, 640}) {
        for (int ch : {1, 3}) {
            SCOPED_TRACE(testing::Message() << w << " " << ch);
            const int size[2] = {w, 3};
            Held img(ovCreateImage(size, ch, nullptr, -1, 0));
            ASSERT_NE(img.get(), 0u);
            // Both formats use whole bytes per pixel, 1 and 3, and QImage pads its scan lines to
            // 32 bits, so its bytesPerLine is an independent reference for the stride.
            const QImage q(w, 3, ch == 1 ? QImage::Format_Indexed8 : QImage::Format_RGB888);
            EXPECT_EQ(stride(img), q.bytesPerLine());
            EXPECT_EQ(stride(img) % 4, 0);
        }
    }
}

TEST(OvHandles, CreateCopiesRowsWithTheGivenStride)
{
    // 3x2 colour rows stored with a 16-byte stride.
    std::vector<uint8_t> rows(32, 0xEE);
    // Each row has 9 bytes of pixels and 7 of 0xEE padding. The second row starts at byte 16 and
    // counts from 101, so a copy that ignored the given stride would show up as wrong values.
    for (int i = 0; i < 9; ++i) {
        rows[i] = uint8_t(i + 1);
        rows[16 + i] = uint8_t(i + 101);
    }
    const int size[2] = {3, 2};
    Held img(ovCreateImage(size, 3, rows.data(), 16, 0));
    ASSERT_NE(img.get(), 0u);
    // The picture keeps its own stride, 9 bytes rounded up to 12, and not the caller's 16.
    EXPECT_EQ(stride(img), 12);
    // Channel 2 of pixel 2 is byte 2 * 3 + 2 = 8 of the row, which holds 9; the same byte of the
    // second row holds 109.
    EXPECT_EQ(px(img, 2, 0)[2], 9);
    EXPECT_EQ(px(img, 0, 1)[0], 101);
    EXPECT_EQ(px(img, 2, 1)[2], 109);

    Held clone(ovCloneImage(img));
    EXPECT_EQ(maxDiff(img, clone), 0);
    // Equal pixels at a different address: the clone has rows of its own, so changing one picture
    // leaves the other alone.
    EXPECT_NE(ovGetImageData(clone), ovGetImageData(img));
    // Differs from img in size and channel count, so the copy has to carry over the shape along
    // with the pixels.
    Held grey(makePattern(9, 9, 1));
    ASSERT_EQ(ovCopyImage(grey, img), 0);
    EXPECT_EQ(maxDiff(grey, img), 0);
}

// Pixel (x, y) of the source lands where a counter-clockwise quarter turn puts it.
TEST(OvRotate, PositiveQuarterTurnsLeft)
{
    for (int ch : {1, 3}) {
        Held src(makePattern(5, 3, ch));
        Held left;
        ASSERT_EQ(ovRotateImage(src, 90, 1, left.out(), 0), 0);
        ASSERT_EQ(width(left), 3);
        ASSERT_EQ(height(left), 5);
        // In a source 5 wide, (x, y) goes to (y, 4 - x): the top-right pixel (4, 0) lands at (0,
        // 0) and the top-left one at (0, 4).
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int c = 0; c < ch; ++c)
                    ASSERT_EQ(px(left, y, 4 - x)[c], px(src, x, y)[c]) << x << "," << y;

        Held right;
        ASSERT_EQ(ovRotateImage(src, -90, 1, right.out(), 0), 0);
        ASSERT_EQ(width(right), 3);
        EXPECT_EQ(px(right, 2, 0)[0], px(src, 0, 0)[0]); // top-left goes to top-right

        // Four turns in place swap the sides 5x3, 3x5 and back, and must lose nothing, which holds
        // only if quarter turns move pixels without interpolating.
        Held turned(ovCloneImage(src));
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(ovRotateImage(turned, 90, 1, nullptr, 0), 0);
        EXPECT_EQ(maxDiff(turned, src), 0);

        Held half;
        ASSERT_EQ(ovRotateImage(src, 180, 1, half.out(), 0), 0);
        EXPECT_EQ(px(half, 4, 2)[0], px(src, 0, 0)[0]);
        // A full turn, even a negative one, has to give the source back exactly and not pass
        // through the enlarged canvas of other angles.
        Held full;
        ASSERT_EQ(ovRotateImage(src, -360, 1, full.out(), 0), 0);
        EXPECT_EQ(maxDiff(full, src), 0);
    }
}

TEST(OvRotate, OtherAnglesUseAnEnlargedCanvas)
{
    // The expected canvas is the bounding box of the turned picture: 40 cos + 20 sin wide and 40
    // sin + 20 cos high. At 30 degrees that is 44.6 by 37.3, rounded up to 45 by 38; at 45 degrees
    // both sides are 42.4, so 43. The sign of the angle makes no difference to the size.
    Held src(makePattern(40, 20, 3));
    struct Case {
        float deg;
        int w, h;
    } cases[] = {{45, 43, 43}, {-30, 45, 38}, {30, 45, 38}};
    for (const Case &c : cases) {
        Held out;
        ASSERT_EQ(ovRotateImage(src, c.deg, 1, out.out(), 0), 0);
        EXPECT_NEAR(width(out), c.w, 1) << c.deg;
        EXPECT_NEAR(height(out), c.h, 1) << c.deg;
        EXPECT_EQ(channels(out), 3);
        // The corners outside the turned picture are blank canvas.
        EXPECT_EQ(px(out, 0, 0)[0], 255);
    }
    // NaN is unequal to everything and fails every ordered comparison, so it has to be refused
    // explicitly before a canvas size is computed from it.
    EXPECT_EQ(ovRotateImage(src, NAN, 1, nullptr, 0), -1);
}

TEST(OvGrey, UsesBt601Weights)
{
    struct Case {
        uint8_t b, g, r;
    } cases[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {10, 200, 90}, {77, 13, 250}};
    for (const Case &c : cases) {
        // One pixel in blue, green, red order, with a fourth byte that only fills the stride of 4.
        const uint8_t bgr[4] = {c.b, c.g, c.r, 0};
        const int size[2] = {1, 1};
        Held img(ovCreateImage(size, 3, bgr, 4, 0));
        Held grey;
        ASSERT_EQ(ovCvtImageColor(img, 6, grey.out()), 0);
        ASSERT_EQ(channels(grey), 1);
        // For blue 10, green 200, red 90 this is 26.91 + 117.4 + 1.14 = 145.45. The tolerance of 1
        // leaves room for rounding; swapping red and blue would give about 122 and fail.
        const double expected = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
        EXPECT_NEAR(px(grey, 0, 0)[0], expected, 1.0) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    // A picture that is already grey is accepted with the same code and comes back unchanged.
    Held g(makePattern(7, 5, 1));
    Held again;
    ASSERT_EQ(ovCvtImageColor(g, 6, again.out()), 0);
    EXPECT_EQ(maxDiff(again, g), 0);
    // Codes other than 6 tried here are refused, including the neighbouring 7.
    for (int code : {0, 7, 40, -1})
        EXPECT_EQ(ovCvtImageColor(g, code, nullptr), -1) << code;
}

TEST(OvThreshold, ValueGivesBlackAndValuePlusOneWhite)
{
    // 254 is the largest value that can be tried, since value + 1 must still fit in a byte.
    for (int value : {0, 100, 254}) {
        for (int ch : {1, 3}) {
            SCOPED_TRACE(testing::Message() << value << " ch " << ch);
            const int size[2] = {2, 1};
            Held img(ovCreateImage(size, ch, nullptr, -1, 0));
            // All channels of a pixel get the same number, and as the grey weights add up to 1,
            // the colour picture has the same grey level as the grey one. The comparison is
            // strict: at 100, a pixel of 100 turns black and one of 101 white.
            for (int c = 0; c < ch; ++c) {
                px(img, 0, 0)[c] = uint8_t(value);
                px(img, 1, 0)[c] = uint8_t(value + 1);
            }
            ASSERT_EQ(ovThresholdImage(img, value, nullptr), 0);
            // Even in place, a colour picture becomes a single-channel one.
            ASSERT_EQ(channels(img), 1);
            EXPECT_EQ(px(img, 0, 0)[0], 0);
            EXPECT_EQ(px(img, 1, 0)[0], 255);
        }
    }
}

TEST(OvCrop, ClipsToTheImage)
{
    Held src(makePattern(10, 8, 3));
    // A rectangle is x, y, width, height. {-3, -2, 5, 5} covers columns -3 to 1 and rows -2 to 2,
    // of which 2 columns and 3 rows lie in the picture; {8, 6, 10, 10} keeps only the last 2 by 2
    // pixels.
    struct Case {
        int r[4];
        int w, h, x0, y0; // expected size and source of the top-left pixel
    } cases[] = {{{2, 3, 4, 2}, 4, 2, 2, 3},      {{-3, -2, 5, 5}, 2, 3, 0, 0},
                 {{8, 6, 10, 10}, 2, 2, 8, 6},    {{0, 0, 10, 8}, 10, 8, 0, 0}};
    for (const Case &c : cases) {
        Held out;
        ASSERT_EQ(ovCropImage(src, c.r, out.out()), 0);
        EXPECT_EQ(width(out), c.w);
        EXPECT_EQ(height(out), c.h);
        EXPECT_EQ(px(out, 0, 0)[1], px(src, c.x0, c.y0)[1]);
    }
    // The first three only touch an edge: x = 10 is one past the last column, and -5 with width 5
    // ends at column -1. The other two have no width or a negative height. Nothing is left to
    // crop, so the call fails instead of making an empty picture.
    const int outside[][4] = {{10, 0, 3, 3}, {-5, 0, 5, 3}, {0, 8, 2, 2}, {1, 1, 0, 3}, {1, 1, 3, -1}};
    for (const auto &r : outside) {
        CamImage out = 0;
        EXPECT_EQ(ovCropImage(src, r, &out), -1);
        EXPECT_EQ(out, 0u);
    }
    EXPECT_EQ(width(src), 10); // the source is untouched by the out form and by refusals
    // Comes last because it replaces src itself, which the cases above still read at its full
    // size.
    ASSERT_EQ(ovCropImage(src, cases[0].r, nullptr), 0);
    EXPECT_EQ(width(src), 4);
}

TEST(OvBlend, PlacesScalesAndMixes)
{
    const int size[2] = {6, 4};
    Held dst(ovCreateImage(size, 3, nullptr, -1, 0)); // black
    const int srcSize[2] = {2, 2};
    Held grey(ovCreateImage(srcSize, 1, nullptr, -1, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            px(grey, x, y)[0] = 200;
    // Covers columns and rows 1 to 2, the source's own size, so no scaling takes part. The pixels
    // checked at (0, 0) and (3, 1) lie just outside.
    const int at[4] = {1, 1, 2, 2};
    ASSERT_EQ(ovBlendImage(dst, at, grey, nullptr, 0, 0), 0);
    EXPECT_EQ(px(dst, 1, 1)[0], 200); // grey converted into all three channels
    EXPECT_EQ(px(dst, 2, 2)[2], 200);
    EXPECT_EQ(px(dst, 0, 0)[0], 0);
    EXPECT_EQ(px(dst, 3, 1)[0], 0);

    const int wide[4] = {4, 0, 4, 4}; // scaled to 4x4, clipped at the right edge
    ASSERT_EQ(ovBlendImage(dst, wide, grey, nullptr, 50, 0), 0);
    // With 50 the black underneath and the source's 200 count half each, giving 100; the blend
    // above passed 0 and left the source at its full 200.
    EXPECT_NEAR(px(dst, 5, 3)[1], 100, 1);
    EXPECT_EQ(px(dst, 3, 3)[1], 0);

    // Wholly outside the picture is an error, whereas a rectangle partly outside is clipped.
    const int off[4] = {20, 20, 2, 2};
    EXPECT_EQ(ovBlendImage(dst, off, grey, nullptr, 0, 0), -1);
    EXPECT_EQ(ovBlendImage(dst, at, grey, nullptr, 101, 0), -1);
}

TEST(OvFlip, TwiceIsIdentity)
{
    for (int ch : {1, 3}) {
        Held src(makePattern(7, 5, ch));
        for (int mode : {0, 1, -1}) {
            Held once;
            ASSERT_EQ(ovFlipImage(src, mode, once.out()), 0);
            // Without this, a flip that did nothing would pass the identity check below.
            EXPECT_GT(maxDiff(once, src), 0);
            ASSERT_EQ(ovFlipImage(once, mode, nullptr), 0);
            EXPECT_EQ(maxDiff(once, src), 0) << mode;
        }
        Held v;
        ASSERT_EQ(ovFlipImage(src, 0, v.out()), 0);
        // With 5 rows, row 0 moves to row 4 and the column stays at 3.
        EXPECT_EQ(px(v, 3, 4)[0], px(src, 3, 0)[0]); // top to bottom
        EXPECT_EQ(ovFlipImage(src, 2, nullptr), -1);
    }
}

TEST(OvNegative, InvertsEveryChannel)
{
    Held src(makePattern(5, 5, 3));
    Held neg;
    ASSERT_EQ(ovReverseImage(src, neg.out()), 0);
    // Each channel is compared by itself, so a source value of 30 must come back as 225.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(px(neg, 4, 2)[c], 255 - px(src, 4, 2)[c]);
}

// Every operation takes both channel counts, in place and into a new image.
TEST(OvOperations, AcceptGreyAndColourInBothForms)
{
    const int rect[4] = {1, 1, 20, 10};
    struct Op {
        const char *name;
        std::function<int(CamImage, CamImage *)> run;
        int outChannels; // 0: same as the input
    } ops[] = {
        {"crop", [&](CamImage i, CamImage *o) { return ovCropImage(i, rect, o); }, 0},
        {"rotate", [](CamImage i, CamImage *o) { return ovRotateImage(i, 17.5f, 1, o, 0); }, 0},
        {"resize", [](CamImage i, CamImage *o) { return ovResizeImage(i, 13, 61, o); }, 0},
        {"flip", [](CamImage i, CamImage *o) { return ovFlipImage(i, 1, o); }, 0},
        {"grey", [](CamImage i, CamImage *o) { return ovCvtImageColor(i, 6, o); }, 1},
        {"negative", [](CamImage i, CamImage *o) { return ovReverseImage(i, o); }, 0},
        {"threshold", [](CamImage i, CamImage *o) { return ovThresholdImage(i, 128, o); }, 1},
        {"adaptive", [](CamImage i, CamImage *o) { return ovAdaptiveThresholdImage(i, 0, o); }, 1},
        {"emboss", [](CamImage i, CamImage *o) { return ovEmbossImage(i, o); }, 0},
        {"sharpen", [](CamImage i, CamImage *o) { return ovSharpenImage(i, o); }, 0},
        {"smooth", [](CamImage i, CamImage *o) { return ovSmoothImage(i, 0, o); }, 0},
        {"background", [](CamImage i, CamImage *o) { return ovDelImageBkColor(i, o); }, 0},
        {"deskew", [](CamImage i, CamImage *o) { ovDeskewImage(i, 0, nullptr, o); return 0; }, 0},
    };
    // Runs each operation twice on equal pictures, once into a new image and once in place on a
    // clone, and requires identical results. The pattern's 37 by 23 size makes rows that need
    // padding at either channel count.
    for (const Op &op : ops) {
        for (int ch : {1, 3}) {
            SCOPED_TRACE(testing::Message() << op.name << " ch " << ch);
            Held src(makePattern(37, 23, ch));
            Held out;
            ASSERT_EQ(op.run(src, out.out()), 0);
            // Deskew's entry drops the return value and may deliver no image, so the checks on the
            // result only run when there is one.
            if (out.get() != 0) {
                EXPECT_EQ(channels(out), op.outChannels ? op.outChannels : ch);
                EXPECT_EQ(stride(out) % 4, 0);
            }
            EXPECT_EQ(width(src), 37); // the out form leaves the source
            Held inPlace(ovCloneImage(src));
            ASSERT_EQ(op.run(inPlace, nullptr), 0);
            if (out.get() != 0) {
                EXPECT_EQ(maxDiff(inPlace, out), 0);
            }
        }
    }
    // The operations also refuse a mode they do not know and a side of zero.
    Held g(makePattern(9, 9, 1));
    EXPECT_EQ(ovAdaptiveThresholdImage(g, 4, nullptr), -1);
    EXPECT_EQ(ovSmoothImage(g, 2, nullptr), -1);
    EXPECT_EQ(ovResizeImage(g, 0, 5, nullptr), -1);
}

TEST(OvCompare, RefusesMismatchedImages)
{
    Held a(makePattern(16, 16, 3));
    Held b(makePattern(16, 16, 1));
    // One row taller than a, so the height alone is enough for a refusal.
    Held c(makePattern(16, 17, 3));
    EXPECT_EQ(ovCompareImage(a, a), 0);
    EXPECT_EQ(ovCompareImage(a, b), -1);
    EXPECT_EQ(ovCompareImage(a, c), -1);
}

// The memory flags of the mapping that holds address, as the kernel lists them in smaps
// ("rd wr mr mw me ac hg ..."); empty when no mapping holds it.
QByteArrayList MappingFlags(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    const auto at = reinterpret_cast<uintptr_t>(address);
    // smaps lists a mapping's address line first and its fields after it, so this remembers
    // whether the fields now being read belong to the mapping that holds the address.
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        // Tells the two kinds of line apart: the first word of a field ends in a colon, as in
        // "VmFlags:", and that of a mapping does not.
        const QByteArray first = line.left(line.indexOf(' '));
        if (first.endsWith(':')) { // a field of the mapping above
            if (inside && first == "VmFlags:")
                return line.mid(first.size()).simplified().split(' ');
            continue;
        }
        const int dash = first.indexOf('-'); // a mapping: "start-end perms ..."
        // Also skips the empty piece that split leaves after the last newline.
        if (dash <= 0)
            continue;
        const uintptr_t start = first.left(dash).toULongLong(nullptr, 16);
        const uintptr_t end = first.mid(dash + 1).toULongLong(nullptr, 16);
        // The end address is exclusive; an address equal to it belongs to the next mapping, if
        // there is one there.
        inside = start <= at && at < end;
    }
    return {};
}

// A picture of a megabyte or more, made fresh or copied from another (a capture's copy of a camera
// frame), lies in memory advised for huge pages: in 4 KiB pages its first touch faults thousands
// of times, which on a virtual machine took longer than the copy. A smaller one comes from the heap.
// Given back, the rows serve the next picture of that size.
TEST(OvImageMemory, LargePicturesLieInHugePagesAndTheirRowsServeTheNext)
{
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "the kernel offers no huge pages";
    struct Case {
        const char *name;
        int width, height, channels;
        bool clone;
        bool huge;
    };
    // The sizes fall on both sides of a megabyte: 640 x 480 x 3 is 921,600 bytes and stays below
    // it, while even the grey 1080p picture has 2,073,600.
    const Case cases[] = {
        {"an 8-megapixel colour frame", 3264, 2448, 3, false, true},
        {"a copy of an 8-megapixel colour frame", 3264, 2448, 3, true, true},
        {"a 1080p colour frame", 1920, 1080, 3, false, true},
        {"a copy of a 1080p grey picture", 1920, 1080, 1, true, true},
        {"a 640 x 480 colour picture", 640, 480, 3, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int size[2] = {c.width, c.height};
        Held made(ovCreateImage(size, c.channels, nullptr, -1, 0));
        ASSERT_NE(made.get(), 0u);
        Held copy(c.clone ? ovCloneImage(made.get()) : 0);
        // In the clone cases the copy is examined, because cloning allocates its rows separately
        // from creation.
        const CamImage picture = c.clone ? copy.get() : made.get();
        ASSERT_NE(picture, 0u);
        const unsigned char *rows = ovGetImageData(picture);
        ASSERT_NE(rows, nullptr);
        const QByteArrayList flags = MappingFlags(rows);
        ASSERT_FALSE(flags.isEmpty()) << "no mapping holds the rows";
        EXPECT_EQ(flags.contains("hg"), c.huge) << flags.join(' ').constData();
        // The rows of a small picture come from the heap, which makes no promise about the next
        // address, so reuse is not checked.
        if (!c.huge)
            continue;
        // Given back and asked for again at that size: the same rows.
        const int channels = c.channels;
        // Both pictures must be given back before the next is asked for. In the clone cases the
        // copy goes last, and its rows are the ones expected again. From here on, rows is only
        // compared as an address and not read through.
        made.reset();
        copy.reset();
        Held next(ovCreateImage(size, channels, nullptr, -1, 0));
        EXPECT_EQ(ovGetImageData(next.get()), rows);
    }
}

} // namespace

// Rows in huge pages take only the huge pages they fill: the huge page the rows end in early is
// not made one (with transparent huge pages granted, a huge page is resident whole once touched).
TEST(OvPixelRows, TheRowsEndInNoPartHugePage)
{
    // The huge pages (kB) the kernel gave the mapping that holds address.
    const auto hugeKbAt = [](uintptr_t address) {
        QFile smaps(QStringLiteral("/proc/self/smaps"));
        // -1 stands for no answer, here or when no mapping matches, and so cannot be mistaken for
        // the 0 kB the test hopes to see.
        if (!smaps.open(QIODevice::ReadOnly))
            return -1L;
        bool inside = false;
        // readLine keeps the newline, so an empty result means the end of the file and not a blank
        // line.
        for (QByteArray line = smaps.readLine(); !line.isEmpty(); line = smaps.readLine()) {
            const QByteArray range = line.split(' ').first();
            // An address range has a dash and no colon, while a field's name ends in a colon.
            if (range.contains('-') && !range.contains(':')) {
                const QList<QByteArray> ends = range.split('-');
                bool ok1 = false, ok2 = false;
                const uintptr_t from = ends[0].toULongLong(&ok1, 16), to = ends[1].toULongLong(&ok2, 16);
                inside = ok1 && ok2 && from <= address && address < to;
            } else if (inside && line.startsWith("AnonHugePages:")) {
                // The line reads like "AnonHugePages:    2048 kB"; once simplified, its second
                // word is the number.
                return line.simplified().split(' ')[1].toLong();
            }
        }
        return -1L;
    };
    constexpr size_t kMb = size_t(1) << 20;
    // Rows ending early in their last huge page: a thumbnail's 640 x 480 colour rows, half of one
    // after two whole ones, a 1080p picture in yuv420p.
    for (const size_t bytes : {size_t(640 * 480 * 4), 5 * kMb, size_t(1920 * 1080 * 3 / 2)}) {
        // With huge pages of 2 MiB, 1,228,800 bytes fill none, 5 MiB fill two and half a third,
        // and 3,110,400 bytes fill one and about half of the next.
        SCOPED_TRACE(bytes);
        PixelBuffer rows(bytes);
        ASSERT_FALSE(rows.empty());
        // Pages are only given on first touch, so without writing every byte the count would be 0
        // however the memory was advised.
        std::memset(rows.data(), 1, bytes);
        // Looks up the last byte, since one past it may lie in another mapping. The kernel counts
        // per mapping, so where whole huge pages were granted in front, the tail must lie in a
        // mapping separate from theirs to show 0.
        EXPECT_EQ(hugeKbAt(reinterpret_cast<uintptr_t>(rows.data()) + bytes - 1), 0);
    }
}
