// Names that are not valid UTF-8 (a picture copied from an old camera or another system) are
// listed and open with every byte they have; valid names read as Qt reads them.
#include "LocalFileName.h"
#include "PictureDecoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(LocalFileName, EveryNameComesBackByteForByteAndValidNamesReadAsUtf8)
{
    // The flag says whether the bytes are valid UTF-8. The encoded surrogate ED B2 80 stands for
    // U+DC80, the same unit as the low half of U+10080 (D800 DC80), so the two cases show that a
    // lone unit and a real pair are kept apart.
    const struct {
        const char *what;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"plain", "board.png", true},
        {"accents and a Chinese name", "\xc3\xa9t\xc3\xa9 \xe5\x8c\x97\xe4\xba\xac.png", true},
        {"outside the basic plane", "\xf0\x90\x82\x80.png", true}, // U+10080: a pair whose low half looks escaped
        {"Latin-1", "caf\xe9.png", false},
        {"a sequence cut short", "a\xe5\x8c.png", false},
        {"an overlong slash", "a\xc0\xaf.png", false},
        {"an encoded surrogate", "a\xed\xb2\x80.png", false},
        {"past the last code point", "a\xf4\x90\x80\x80.png", false},
        {"a lone continuation", "\x80\xbf", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = LocalFileName::decode(c.bytes);
        EXPECT_EQ(LocalFileName::encode(name), c.bytes);
        // A valid name must read just as Qt reads it. For the others, Qt's own encoding must not
        // give the bytes back, which shows that such a name has to go through
        // LocalFileName::encode to reach its file.
        if (c.valid)
            EXPECT_EQ(name, QString::fromUtf8(c.bytes));
        else
            EXPECT_NE(QFile::encodeName(name), c.bytes) << "Qt would have kept this name";
    }
}

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Creates a file under a name given as raw bytes, with no QString between. O_EXCL makes it fail on
// an existing file, and a short write counts as failure too.
bool writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

TEST(LocalFileName, AFolderListsAndOpensAPictureWhoseNameIsNotUtf8)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    QImage picture(12, 7, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 10));
    ASSERT_TRUE(writeRaw(folder + "/caf\xe9.png", png(picture)));
    ASSERT_TRUE(writeRaw(folder + "/B.png", png(picture)));
    ASSERT_TRUE(writeRaw(folder + "/.hidden.png", png(picture)));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a folder")));
    ASSERT_EQ(::symlink("B.png", (folder + "/link.png").constData()), 0);
    // Checks the premise: Qt's own listing leaves out the name that is not UTF-8.
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoSymLinks), QStringList{"B.png"}) << "Qt now lists the name";

    // Two names remain of the five entries: the hidden file, the link and the folder are left out.
    const QStringList files = LocalFileName::entries(dir.path(), LocalFileName::Kinds::Files, Qt::CaseInsensitive, false);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], QStringLiteral("B.png"));
    EXPECT_EQ(LocalFileName::encode(files[1]), QByteArray("caf\xe9.png"));
    // By case-sensitive order "B.png" (0x42) would precede "a folder" (0x61), so the expected list
    // shows that folders go ahead of files.
    EXPECT_EQ(LocalFileName::entries(dir.path(), LocalFileName::Kinds::FoldersAndFiles, Qt::CaseSensitive, true),
              (QStringList{QStringLiteral("a folder"), QStringLiteral("B.png"), files[1]}));

    // The decoded name is joined to the path as any other, so the decoder must turn it back into
    // the original bytes to open the file.
    const PictureDecoder::Result opened = PictureDecoder::readFile(dir.path() + QLatin1Char('/') + files[1]);
    ASSERT_TRUE(opened.ok()) << opened.why.toStdString();
    EXPECT_EQ(opened.image.size(), QSize(12, 7));
    EXPECT_TRUE(LocalFileName::isFolder(dir.path()));
    EXPECT_FALSE(LocalFileName::isFolder(dir.path() + QLatin1Char('/') + files[1]));
}

} // namespace
