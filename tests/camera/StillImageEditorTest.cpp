// The viewer's still-image operations.
#include "Quadrants.h"
#include "StillImageEditor.h"

#include "CamImageConvert.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

namespace {

// Runs the still-image editor on small pictures saved to a temporary folder and checks the sizes,
// pixels and formats that come out. The first operation on a path loads that file as the edit
// image, later ones with the same path go on from the last result, and a new path starts over.
// SetStillImage puts in a picture from memory, SaveStillImage writes the edit image and
// ReleaseStillImage drops it. Quadrants gives red, green, blue and yellow quarters, 40x30 by
// default, so a pixel tells where a corner went.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StillImageEditorTest : public testing::Test {
protected:
    QTemporaryDir dir;
    StillImageEditor editor;
    QString saved(const QString &name, const QImage &img)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
};

TEST_F(StillImageEditorTest, OperationsKeepWorkingOnTheSameEditImage)
{
    const QString file = saved("a.png", Quadrants());
    QImage out;
    editor.RotateLeftStillImage(file, &out);
    EXPECT_EQ(out.size(), QSize(30, 40));
    EXPECT_EQ(out.pixel(0, 39), qRgb(255, 0, 0)); // top-left went to bottom-left
    // Starting from the file again would give 30x40; 40x30 with red at the far corner needs the
    // second turn to begin from the first one's result.
    editor.RotateLeftStillImage(file, &out);
    EXPECT_EQ(out.size(), QSize(40, 30));
    EXPECT_EQ(out.pixel(39, 29), qRgb(255, 0, 0)); // a half turn in all
    EXPECT_TRUE(editor.HasStillImage());

    // Another picture: the edit image starts again from that file.
    const QString other = saved("b.png", Quadrants(20, 10));
    editor.RotateRightStillImage(other, &out);
    EXPECT_EQ(out.size(), QSize(10, 20));
    EXPECT_EQ(out.pixel(9, 0), qRgb(255, 0, 0));
}

TEST_F(StillImageEditorTest, PutBackPictureIsEditedNotTheFile)
{
    const QString file = saved("a.png", Quadrants());
    QImage out;
    editor.SharpenStillImage(file, &out);
    QImage history(8, 6, QImage::Format_RGB888);
    history.fill(QColor(10, 20, 30));
    // This picture is 8x6 in one colour, so a 6x8 result in that colour cannot come from the 40x30
    // file at the same path.
    editor.SetStillImage(history); // the source path stays
    editor.RotateLeftStillImage(file, &out);
    EXPECT_EQ(out.size(), QSize(6, 8));
    EXPECT_EQ(out.pixel(0, 0), qRgb(10, 20, 30));

    // With a path, that path becomes the picture's source.
    const QString other = dir.filePath("elsewhere.png");
    // No file is ever written at this path, so the result can only come from the picture handed
    // in.
    editor.SetStillImage(history, other);
    editor.RotateLeftStillImage(other, &out);
    EXPECT_EQ(out.size(), QSize(6, 8));
    editor.ReleaseStillImage();
    EXPECT_FALSE(editor.HasStillImage());
}

TEST_F(StillImageEditorTest, EveryOperationGivesAResult)
{
    const QString file = saved("a.png", Quadrants(64, 48));
    struct Case {
        const char *name;
        void (StillImageEditor::*op)(const QString &, QImage *);
        QSize size; // empty: not checked
        QImage::Format format;
    } cases[] = {{"emboss", &StillImageEditor::EmbossStillImage, {64, 48}, QImage::Format_RGB888},
                 {"thresh", &StillImageEditor::ThreshStillImage, {64, 48}, QImage::Format_Indexed8},
                 {"filter", &StillImageEditor::FilterStillImage, {64, 48}, QImage::Format_RGB888},
                 {"background", &StillImageEditor::DelBackStillImage, {64, 48}, QImage::Format_RGB888},
                 {"left", &StillImageEditor::RotateLeftStillImage, {48, 64}, QImage::Format_RGB888},
                 {"right", &StillImageEditor::RotateRightStillImage, {48, 64}, QImage::Format_RGB888},
                 {"sharpen", &StillImageEditor::SharpenStillImage, {64, 48}, QImage::Format_RGB888},
                 {"soften", &StillImageEditor::SoftenStillImage, {64, 48}, QImage::Format_RGB888},
                 {"autocrop", &StillImageEditor::AutoCropStillImage, {}, QImage::Format_RGB888}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The path is the same in each round, so without this an operation would work on the
        // previous one's result, such as a threshold of the embossed picture.
        editor.ReleaseStillImage();
        QImage out;
        (editor.*c.op)(file, &out);
        ASSERT_FALSE(out.isNull());
        // A default QSize is -1 by -1 and not valid, which leaves the cropped size open.
        if (c.size.isValid()) {
            EXPECT_EQ(out.size(), c.size);
        }
        EXPECT_EQ(out.format(), c.format);
    }
}

TEST_F(StillImageEditorTest, UnloadableFileLeavesTheOutputAlone)
{
    QImage out(3, 3, QImage::Format_RGB32);
    out.fill(Qt::green);
    const QImage before = out;
    editor.EmbossStillImage(dir.filePath("missing.png"), &out);
    EXPECT_EQ(out, before);
    EXPECT_FALSE(editor.HasStillImage());
}

// The edit image goes to the new name; the viewer's original keeps its bytes.
TEST_F(StillImageEditorTest, SaveWritesTheNewPathOnly)
{
    const QString original = saved("orig.png", Quadrants());
    const QByteArray originalBytes = bytesOf(original);
    const QString copy = dir.filePath("copy.jpg");
    EXPECT_EQ(editor.SaveStillImage(copy, original), -1); // no edit image yet
    EXPECT_FALSE(QFile::exists(copy));

    QImage out;
    editor.RotateLeftStillImage(original, &out);
    EXPECT_EQ(editor.SaveStillImage(copy, original), 0);
    // JPEG does not keep exact pixels, so only the size is compared: 30x40 shows that the turned
    // picture was saved.
    EXPECT_EQ(QImage(copy).size(), QSize(30, 40));
    EXPECT_EQ(bytesOf(original), originalBytes);
    EXPECT_EQ(editor.SaveStillImage(dir.filePath("no/such/folder.png"), original), -1);
}

TEST_F(StillImageEditorTest, SaveImageRegionReportsTheSave)
{
    const QImage img = Quadrants();
    const QString tile = dir.filePath("tile.bmp");
    // 20.7, 0.2, 20.9 and 15.5 become 20, 0, 20 and 15, so the tile starts at the first green
    // column; rounding would start it one later.
    EXPECT_EQ(editor.SaveImageRegion(tile, img, QRectF(20.7, 0.2, 20.9, 15.5)), 0);
    const QImage back(tile);
    EXPECT_EQ(back.size(), QSize(20, 15)); // coordinates truncated
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 255, 0));

    // An empty path counts as success with nothing written, while a missing folder or a region
    // outside the 40x30 picture gives -1. The listing at the end shows that none of them left a
    // file.
    EXPECT_EQ(editor.SaveImageRegion(QString(), img, QRectF(0, 0, 5, 5)), 0);
    EXPECT_EQ(editor.SaveImageRegion(dir.filePath("missing/t.png"), img, QRectF(0, 0, 5, 5)), -1);
    EXPECT_EQ(editor.SaveImageRegion(dir.filePath("out.png"), img, QRectF(100, 100, 5, 5)), -1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tile.bmp"});
}

TEST_F(StillImageEditorTest, ComposeStacksCellsInReadingOrder)
{
    const QImage img = Quadrants();
    const QString one = dir.filePath("one.png");
    ASSERT_EQ(editor.ComposeImageCells(one, img, QRectF(5, 5, 20, 12), 1, 1), 0);
    const QImage oneBack(one);
    EXPECT_EQ(oneBack.size(), QSize(20, 12));
    // The region covers x 5 to 24 and y 5 to 16, across the quarter borders at 20 and 15, hence
    // red at one corner and yellow at the other.
    EXPECT_EQ(oneBack.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(oneBack.pixel(19, 11), qRgb(255, 255, 0));

    const QString four = dir.filePath("four.png");
    ASSERT_EQ(editor.ComposeImageCells(four, img, QRectF(0, 0, 40, 30), 2, 2), 0);
    const QImage col(four);
    ASSERT_EQ(col.size(), QSize(20, 60));
    const QRgb expected[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    // Cells are 20x15 and stacked row by row, so cell k is sampled in its middle, at y 7, 22, 37
    // and 52.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(col.pixel(10, 15 * k + 7), expected[k]) << "cell " << k;

    for (auto [rows, cols] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-1, 1}}) {
        const QString bad = dir.filePath("bad.png");
        EXPECT_EQ(editor.ComposeImageCells(bad, img, QRectF(0, 0, 40, 30), rows, cols), -1);
        EXPECT_FALSE(QFile::exists(bad));
    }
    EXPECT_EQ(editor.ComposeImageCells(QString(), img, QRectF(0, 0, 40, 30), 2, 2), 0);
    EXPECT_EQ(editor.ComposeImageCells(dir.filePath("x/y.png"), img, QRectF(0, 0, 40, 30), 2, 2), -1);
}

TEST_F(StillImageEditorTest, JoinPutsTheFirstAboveTheSecond)
{
    QImage a(4, 2, QImage::Format_RGB888), b(6, 3, QImage::Format_Grayscale8);
    a.fill(QColor(200, 0, 0));
    b.fill(90);
    CamImageHolder ia(QImageToCamImage(a)), ib(QImageToCamImage(b));
    CamImageHolder joined(editor.JoinImagesVertical(ia.get(), ib.get()));
    ASSERT_TRUE(joined);
    QImage out;
    ASSERT_TRUE(CamImageToQImage(joined.get(), out));
    // The width is the larger of 4 and 6, the height the sum of 2 and 3.
    EXPECT_EQ(out.size(), QSize(6, 5));
    EXPECT_EQ(out.pixel(0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(out.pixel(5, 0), qRgb(0, 0, 0)); // beside the narrower top part
    EXPECT_EQ(out.pixel(5, 4), qRgb(90, 90, 90));
    // The inputs still belong to their holders after a join, so ia can be used again; a zero
    // handle gives zero back.
    EXPECT_EQ(editor.JoinImagesVertical(ia.get(), 0), 0u);
}

} // namespace
