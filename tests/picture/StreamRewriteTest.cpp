// What the decoder's stream hands a reader of a PNG or a TIFF: the same picture, in the same
// places, without what it carries beside its pixels, however the reader reads it; and another
// program (ImageMagick) reads the bytes handed as a sound picture with nothing beside it.
#include "HostilePictures.h"
#include "PictureDecoder.h"
#include "PictureHeader.h"
#include "PictureStream.h"
#include "ScriptedDevice.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

namespace {

QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return out + body + crc;
}

// The gradient PNG with its data split in two, and chunks of every kind before and after it:
// text of the three kinds, a colour profile, EXIF, a private chunk, the transparency of a colour.
QByteArray pngWithEveryKindBeside()
{
    const QByteArray gradient = HostilePictures::gradientPng();
    const qsizetype idatAt = 8 + 25;
    const quint32 idatLength = qFromBigEndian<quint32>(gradient.constData() + idatAt);
    const QByteArray idat = gradient.mid(idatAt + 8, qsizetype(idatLength));
    const QByteArray text = QByteArray("Comment\0a teacher's note", 24);
    const QByteArray deflated = qCompress(QByteArray("deflated text")).mid(4); // past Qt's length
    return gradient.left(idatAt) + chunk("tEXt", text) + chunk("tRNS", QByteArray(6, '\0'))
           + chunk("iCCP", QByteArray("Profile\0\0", 9) + deflated) + chunk("zTXt", QByteArray("Title\0\0", 7) + deflated)
           + chunk("IDAT", idat.left(100)) + chunk("IDAT", idat.mid(100)) + chunk("prVt", QByteArray(3, 'p'))
           + chunk("eXIf", QByteArray("MM\0*\0\0\0\x08\0\0", 10))
           + chunk("iTXt", QByteArray("Author\0\x01\0\0\0", 11) + deflated) + chunk("IEND", {});
}

// A TIFF with a description of its own and a field no reader knows.
QByteArray tiffWithDescription()
{
    const QByteArray note("a teacher's note", 17);
    return HostilePictures::longFieldTiff(270, 2, quint32(note.size())) + note;
}

// The same picture as a big TIFF: eight-byte counts, offsets and field values.
QByteArray bigTiffWithDescription()
{
    const QByteArray note("a teacher's note", 17);
    constexpr int side = 64, fields = 10;
    const quint64 pixelsAt = 16 + 8 + fields * 20 + 8;
    const quint64 noteAt = pixelsAt + side * side;
    QByteArray out("II+\0\x08\0\0\0", 8);
    const auto u16 = [&](quint16 v) { out.append(reinterpret_cast<const char *>(&v), 2); };
    const auto u64 = [&](quint64 v) { out.append(reinterpret_cast<const char *>(&v), 8); };
    u64(16);
    u64(fields);
    const auto field = [&](quint16 tag, quint16 type, quint64 count, quint64 value) {
        u16(tag), u16(type), u64(count), u64(value);
    };
    field(256, 3, 1, side), field(257, 3, 1, side), field(258, 3, 1, 8), field(259, 3, 1, 1), field(262, 3, 1, 1);
    field(270, 2, quint64(note.size()), noteAt);
    field(273, 16, 1, pixelsAt), field(277, 3, 1, 1), field(278, 3, 1, side), field(279, 16, 1, side * side);
    u64(0);
    for (int i = 0; i < side * side; ++i)
        out.append(char(i % side * 4));
    return out + note;
}

// The stream as a decoder is given it, read in pieces of `piece` bytes (0: whole), going back
// to the start halfway when `back`.
QByteArray handed(const QByteArray &bytes, qint64 piece, bool back)
{
    PictureStream stream(bytes, nullptr);
    const PictureHeader header = PictureHeader::read(stream);
    EXPECT_TRUE(header.readable()) << qPrintable(header.why());
    stream.setCap(header.mostBytes());
    stream.setRewrite(header.besidePixelsLeftOut());
    stream.seek(0);
    if (piece == 0)
        return stream.readAll();
    QByteArray out;
    while (!stream.atEnd()) {
        const QByteArray got = stream.read(piece);
        if (got.isEmpty())
            break;
        out += got;
        if (back && out.size() >= stream.size() / 2) {
            back = false;
            stream.seek(0);
            out.clear();
        }
    }
    return out;
}

// ImageMagick's width, height and comment of a picture, and what it complained of.
struct Seen
{
    std::string said;
    std::string complaint;
};

Seen identify(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    QProcess process;
    process.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h [%c]"), file.fileName()});
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

// The bytes a reader of `stored` is handed, the same however they are read (in pieces of each
// size given, going back to the start halfway or not); ImageMagick reads them as the 64 square
// picture it is, without its note and without a complaint.
QByteArray expectHandedTheSameAndSound(const QByteArray &stored, const char *suffix, std::initializer_list<qint64> pieces)
{
    const QByteArray whole = handed(stored, 0, false);
    for (const qint64 piece : pieces)
        for (const bool back : {false, true})
            EXPECT_EQ(handed(stored, piece, back), whole) << piece << (back ? " going back" : "");
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    EXPECT_EQ(identify(dir, QStringLiteral("stored.") + QLatin1String(suffix), stored).said, "64 64 [a teacher's note]");
    const Seen seen = identify(dir, QStringLiteral("handed.") + QLatin1String(suffix), whole);
    EXPECT_EQ(seen.said, "64 64 []");
    EXPECT_EQ(seen.complaint, "");
    return whole;
}

TEST(StreamRewrite, APngIsHandedWithOnlyWhatItsPixelsNeedWhereverItIsRead)
{
    const QByteArray png = pngWithEveryKindBeside();
    const QByteArray whole = expectHandedTheSameAndSound(png, "png", {1, 7, 13, 4096});
    ASSERT_EQ(whole.size(), png.size());

    // Chunk by chunk: the same places and lengths; what the pixels need as it was; the rest
    // renamed, with CRCs that hold.
    std::vector<QByteArray> types;
    for (qsizetype at = 8; at + 12 <= whole.size();) {
        const quint32 length = qFromBigEndian<quint32>(whole.constData() + at);
        const QByteArray type = whole.mid(at + 4, 4);
        types.push_back(type);
        EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + at), length);
        const QByteArray body = whole.mid(at + 4, qsizetype(4 + length));
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
        EXPECT_EQ(qFromBigEndian<quint32>(whole.constData() + at + 8 + length), crc) << type.constData();
        if (type != "skIp")
            EXPECT_EQ(whole.mid(at, qsizetype(12 + length)), png.mid(at, qsizetype(12 + length))) << type.constData();
        EXPECT_EQ(whole.mid(at + 8, qsizetype(length)), png.mid(at + 8, qsizetype(length))) << "data";
        at += qsizetype(12 + length);
    }
    const std::vector<QByteArray> expected{"IHDR", "skIp", "tRNS", "skIp", "skIp", "IDAT",
                                           "IDAT", "skIp", "skIp", "skIp", "IEND"};
    EXPECT_EQ(types, expected);
}

TEST(StreamRewrite, ATiffIsHandedItsFirstDirectoryWithOnlyWhatItsPixelsNeed)
{
    const QByteArray whole = expectHandedTheSameAndSound(tiffWithDescription(), "tif", {1, 5, 64});
    EXPECT_EQ(qFromLittleEndian<quint16>(whole.constData() + 8), 9) << "fields handed";
    const QByteArray big = expectHandedTheSameAndSound(bigTiffWithDescription(), "tif", {1, 7, 64});
    EXPECT_EQ(qFromLittleEndian<quint64>(big.constData() + 16), 9) << "fields handed";
}

// A read of the bytes a renamed chunk's CRC lies in that fails (an I/O error part-way through a
// file) leaves the picture unreadable, however far the reader itself has read.
TEST(StreamRewrite, AReadThatFailsWhileWalkingTheChunksLeavesThePictureUnreadable)
{
    const QByteArray png = pngWithEveryKindBeside();
    ScriptedDevice device(png);
    const qint64 textCrc = 8 + 25 + 8 + 24;
    device.failFrom(textCrc + 2);
    EXPECT_EQ(PictureDecoder::read(device, PictureDecoder::Options()).outcome, PictureDecoder::Outcome::Unreadable);
}

} // namespace
