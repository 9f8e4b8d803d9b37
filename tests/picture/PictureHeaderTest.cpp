// What our code reads of a picture's own header before any decoder runs: sized by the bytes its
// format was told by, and never read further than its reach, however the file is made.
#include "HostilePictures.h"
#include "PictureHeader.h"
#include "ScriptedDevice.h"

#include <gtest/gtest.h>

namespace {

// How far into a file the header's walk looks for a first image.
constexpr qint64 kHeaderReach = qint64(16) << 20;

// An 8 x 8 GIF whose first image follows a comment of `commentBytes` bytes in sub-blocks of
// 255, as a GIF padded in its comment is.
QByteArray gifAfterComment(qint64 commentBytes)
{
    QByteArray gif("GIF89a\x08\x00\x08\x00\x00\x00\x00", 13);
    gif.reserve(qsizetype(commentBytes + commentBytes / 255 + 64));
    gif.append("\x21\xFE", 2);
    for (qint64 left = commentBytes; left > 0; left -= 255) {
        const int length = int(std::min<qint64>(left, 255));
        gif.append(char(length));
        gif.append(QByteArray(length, 'c'));
    }
    gif.append('\0');
    // One image of the whole screen: a clear code, one pixel, the end code.
    gif.append("\x2C\x00\x00\x00\x00\x08\x00\x08\x00\x00\x02\x02\x44\x01\x00\x3B", 16);
    return gif;
}

TEST(PictureHeader, AGifsExtensionsAreWalkedNoFurtherThanTheReach)
{
    const struct {
        const char *name;
        qint64 commentBytes;
        bool readable;
    } cases[] = {
        {"a comment of a megabyte", qint64(1) << 20, true},
        {"a comment running past the reach", qint64(20) << 20, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDevice device(gifAfterComment(c.commentBytes));
        const PictureHeader header = PictureHeader::read(device);
        EXPECT_EQ(header.format(), PictureHeader::Format::Gif);
        EXPECT_EQ(header.readable(), c.readable) << qPrintable(header.why());
        if (c.readable) {
            EXPECT_EQ(header.size(), QSize(8, 8));
        } else {
            EXPECT_FALSE(header.damaged()) << qPrintable(header.why()); // refused for where it is, not damaged
            // The walk reads its pieces of 64 KiB up to the reach, beside the first bytes.
            EXPECT_LE(device.bytesRead(), kHeaderReach + 64 * 1024 + 128);
        }
    }
}

// The format is told by the file's first bytes; the header that sizes a PCX or TGA picture is
// read from those same bytes, even when the file begins otherwise by the time it is read again.
TEST(PictureHeader, ARawPictureIsSizedByTheBytesItsFormatWasToldBy)
{
    const struct {
        const char *name;
        QByteArray bytes;
        PictureHeader::Format format;
    } cases[] = {
        {"PCX", HostilePictures::claimingPcx(64, 48), PictureHeader::Format::Pcx},
        {"TGA", HostilePictures::claimingTga(64, 48), PictureHeader::Format::Tga},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDevice device(c.bytes);
        QByteArray text(c.bytes.size(), ' ');
        text.replace(0, 25, "plain text, not a picture");
        device.changeAfterFirstRead(text);
        const PictureHeader header = PictureHeader::read(device);
        EXPECT_EQ(header.format(), c.format);
        ASSERT_TRUE(header.readable()) << qPrintable(header.why());
        EXPECT_EQ(header.size(), QSize(64, 48));
    }
}

} // namespace
