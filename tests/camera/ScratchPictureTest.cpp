// A capture's picture kept beside its file counts as the file's only while the file is the one
// written: a file replaced, rewritten or gone is read again.
#include "ScratchPicture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Checks that a picture kept for a file is handed back only while the file is unchanged. Each test
// writes real files into a temporary folder, gives a fresh ScratchPicture an image with Keep,
// changes the disk or the path asked for, then compares the raw handle from Take with the one put
// in. The file has to be written before Keep, as later calls are measured against its state at
// that moment.
CamImage Picture(int side)
{
    const int size[2] = {side, side};
    return ovCreateImage(size, 3, nullptr, -1, 0);
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(ScratchPicture, TheKeptPictureStandsForItsFileOnlyWhileTheFileIsUnchanged)
{
    struct Case {
        const char *name;
        std::function<void(const QString &path, const QString &other)> meanwhile;
        bool kept;
    };
    const Case cases[] = {
        {"unchanged", [](const QString &, const QString &) {}, true},
        {"replaced by another file",
         [](const QString &path, const QString &other) {
             ASSERT_TRUE(Write(other, "another picture"));
             // QFile::rename does not overwrite, so the old file goes first; the path then exists
             // again but holds 15 bytes in place of 11.
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(other, path));
         },
         false},
        {"written over in place", [](const QString &path, const QString &) { ASSERT_TRUE(Write(path, "longer bytes now")); },
         false},
        {"removed", [](const QString &path, const QString &) { ASSERT_TRUE(QFile::remove(path)); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("xxx.bmp"));
        ASSERT_TRUE(Write(path, "the picture"));
        ScratchPicture scratch;
        // The raw handle stays here only for comparing, as the holder passed to Keep owns the
        // image.
        const CamImage picture = Picture(8);
        scratch.Keep(path, CamImageHolder(picture));
        c.meanwhile(path, dir.filePath(QStringLiteral("other.bmp")));
        CamImageHolder taken = scratch.Take(path);
        EXPECT_EQ(taken.get(), c.kept ? picture : CamImage(0));
        EXPECT_FALSE(scratch.Take(path)) << "taken once";
    }
}

TEST(ScratchPicture, AnotherFileIsNotServedAndLeavesTheKeptOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("xxx.bmp")), other = dir.filePath(QStringLiteral("page.png"));
    ASSERT_TRUE(Write(path, "the picture"));
    ASSERT_TRUE(Write(other, "a chosen picture"));
    ScratchPicture scratch;
    const CamImage picture = Picture(4);
    scratch.Keep(path, CamImageHolder(picture));
    // Neither miss uses up the kept picture, which the Take after them still finds.
    EXPECT_FALSE(scratch.Take(other));
    EXPECT_FALSE(scratch.Take(QString()));
    EXPECT_EQ(scratch.Take(path).get(), picture);

    // A later capture replaces the kept picture.
    const CamImage first = Picture(4), second = Picture(6);
    scratch.Keep(path, CamImageHolder(first));
    ASSERT_TRUE(Write(path, "the next picture"));
    scratch.Keep(path, CamImageHolder(second));
    EXPECT_EQ(scratch.Take(path).get(), second);
}

} // namespace
