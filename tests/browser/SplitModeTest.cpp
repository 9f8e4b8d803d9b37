// Split mode: the counts panel, the selection, cutting into tiles and recombining.
#include "BrowserFixture.h"

#include "QVirEdit.h"

#include <QFile>
#include <QLineEdit>

namespace {

// QImage equality also compares the pixel format, so a picture held in memory and one read back
// from disk are brought to one format before they are compared.
QImage AsRgb(const QImage &i) { return i.convertToFormat(QImage::Format_RGB888); }

// Works the split panel and the mouse in the order the feature needs: counts, then a drag that
// fixes the selection, then the action. doSplit has two roles: outside split mode it enters the
// mode, and inside it, with counts and selection in place, it cuts. docompass recombines instead.
class Split : public BrowserFixture
{
protected:
    // Types into the panel's boxes (an empty text leaves a box as it is) and presses OK.
    void enterCounts(const QString &rows, const QString &columns)
    {
        QSplitPicWidget *panel = viewer->splitPanel();
        for (int id = 0; id < 2; ++id) {
            const QString text = id == 0 ? rows : columns;
            if (text.isEmpty())
                continue;
            // The line edit is reached without an id, so the press in a box comes before the text,
            // to make each text go to its own box.
            mouse(panel, QEvent::MouseButtonPress, panel->Edit(id)->GetRect().center());
            panel->LineEdit()->setText(text);
        }
        viewer->OnSplitWdBtnClick(QSplitPicWidget::kOkId);
    }

    // A 1024 x 768 picture fills the viewer, so widget and picture pixels coincide.
    QString fullPicture(const QImage &selectionContent, QPoint at)
    {
        QImage img(1024, 768, QImage::Format_RGB888);
        img.fill(QColor(90, 90, 90));
        QPainter(&img).drawImage(at, selectionContent);
        return save(QStringLiteral("full.png"), img);
    }

    QStringList workFiles() const
    {
        // Sorted by name without regard to case; the tile test takes this order as the reading
        // order of the cells.
        return QDir(host->WorkFolder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    }
};

TEST_F(Split, CountsAreCheckedAtOk)
{
    // Five is the largest count taken for either side: 5 x 5 passes, while 2 x 6 and 6 x 2 each
    // get the message for the side that is too large. An empty box and a zero share one message.
    const struct { const char *rows, *columns, *message; bool accepted; } cases[] = {
        {"", "3", "STRING_InputIncomplete", false},
        {"2", "0", "STRING_InputIncomplete", false},
        {"2", "6", "STRING_ColumnLess5", false},
        {"6", "2", "STRING_LineLess5", false},
        {"5", "5", nullptr, true},
    };
    open(save(QStringLiteral("q.png"), Quadrants(40, 30)));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rows) + "x" + c.columns);
        viewer->resetSplit();
        // In split mode doSplit is the cut, so it is used here only to enter the mode.
        if (!viewer->inSplitMode())
            act(&QFullSrcnImageView::doSplit);
        ui.calls.clear();
        enterCounts(QString::fromLatin1(c.rows), QString::fromLatin1(c.columns));
        EXPECT_EQ(messages(), c.message ? QStringList{textOf(c.message)} : QStringList());
        EXPECT_EQ(viewer->splitRows() > 0 && viewer->splitColumns() > 0, c.accepted);
    }
}

TEST_F(Split, NonDigitTextWarnsAndTheBoxKeepsItsValue)
{
    act(&QFullSrcnImageView::doSplit);
    QSplitPicWidget *panel = viewer->splitPanel();
    mouse(panel, QEvent::MouseButtonPress, panel->Edit(0)->GetRect().center());
    panel->LineEdit()->setText(QStringLiteral("3"));
    // OK is not pressed in this test: the warning comes from the change of text alone, and the box
    // still holds the 3 it had before.
    panel->LineEdit()->setText(QStringLiteral("a1"));
    EXPECT_EQ(messages(), QStringList{textOf("STRING_InputNumber")});
    EXPECT_EQ(panel->rowsText(), QStringLiteral("3"));
}

TEST_F(Split, SplitOrRecombineWithoutAcceptedCountsDoesNothing)
{
    open(fullPicture(Quadrants(400, 300), QPoint(100, 100)));
    act(&QFullSrcnImageView::doSplit);
    drag(viewer, QPoint(100, 100), QPoint(499, 399));
    ASSERT_TRUE(viewer->selectionFixed());
    act(&QFullSrcnImageView::docompass);
    settle(*viewer);
    act(&QFullSrcnImageView::doSplit);
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(viewer->historyCursor(), 0);
}

TEST_F(Split, SelectionMovesOnlyInsideThePicture)
{
    // 800 x 300 is fitted to the full width and 384 pixels of height.
    open(save(QStringLiteral("wide.png"), Quadrants(800, 300)));
    viewer->show();
    // grab() paints the widget at once, so the drawn rectangle is read after a paint. The scale is
    // 1024 / 800 = 1.28, which makes the height 384 and leaves (768 - 384) / 2 = 192 above the
    // picture.
    viewer->grab();
    const QRect drawn = viewer->drawnRect();
    ASSERT_EQ(drawn, QRect(0, 192, 1024, 384));

    const struct { QPoint towards; bool vertical; } cases[] = {{QPoint(0, 40), true}, {QPoint(40, 0), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vertical);
        act(&QFullSrcnImageView::doSplit);
        drag(viewer, QPoint(300, 300), QPoint(399, 379));
        ASSERT_TRUE(viewer->selectionFixed());
        const QSize size = viewer->selection().size();
        // Dragged far past the picture's edge in small steps.
        QPoint pos = viewer->selection().center();
        mouse(viewer, QEvent::MouseButtonPress, pos);
        // 30 steps of 40 pixels make 1200, more than the picture measures either way, so the
        // selection is sure to meet the edge.
        for (int i = 0; i < 30; ++i)
            mouse(viewer, QEvent::MouseMove, pos += c.towards);
        // QRect::bottom() is top + height - 1, here 192 + 384 - 1 = 575, and right() is 1023. The
        // selection stops at that value less its own size and is not shrunk.
        if (c.vertical)
            EXPECT_EQ(viewer->selection().top(), drawn.bottom() - size.height());
        else
            EXPECT_EQ(viewer->selection().left(), drawn.right() - size.width());
        EXPECT_EQ(viewer->selection().size(), size);
        // The cursor went on beyond the stopped selection: the release ends split mode.
        mouse(viewer, QEvent::MouseButtonRelease, pos);
        EXPECT_FALSE(viewer->inSplitMode());
        EXPECT_TRUE(viewer->selection().isEmpty());
    }
}

TEST_F(Split, DragUpOrLeftGivesNoSelection)
{
    open(save(QStringLiteral("q.png"), Quadrants(40, 30)));
    act(&QFullSrcnImageView::doSplit);
    drag(viewer, QPoint(500, 400), QPoint(300, 300));
    EXPECT_FALSE(viewer->selectionFixed());
}

TEST_F(Split, TilesAreWrittenInReadingOrderWithoutPause)
{
    // Six cells of 400 / 3 x 150 in six colours.
    const QColor colours[6] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    QImage cells(400, 300, QImage::Format_RGB888);
    QPainter p(&cells);
    // i % 3 is the column and i / 3 the row: cell 4 starts at x = 133.33, y = 150 and is cyan. The
    // extra pixel of width closes the seam between fractional columns, and the next cell in the
    // row paints over it.
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRectF((i % 3) * 400.0 / 3, (i / 3) * 150.0, 400.0 / 3 + 1, 150), colours[i]);
    p.end();
    const QString file = fullPicture(cells, QPoint(100, 100));
    open(file);
    viewer->show();
    viewer->grab();
    act(&QFullSrcnImageView::doSplit);
    enterCounts(QStringLiteral("2"), QStringLiteral("3"));
    drag(viewer, QPoint(100, 100), QPoint(499, 399));
    act(&QFullSrcnImageView::doSplit);

    const QStringList tiles = workFiles();
    ASSERT_EQ(tiles.size(), 6) << qPrintable(tiles.join(QLatin1Char(' ')));
    for (int i = 0; i < 6; ++i) {
        const QImage tile(QDir(host->WorkFolder()).filePath(tiles[i]));
        // A column is 400 / 3 = 133.33 pixels wide and gives a tile of 133. The colour is read
        // from the middle of the tile, clear of the overlapping column edges.
        EXPECT_EQ(tile.size(), QSize(133, 150)) << i;
        EXPECT_EQ(tile.pixelColor(tile.width() / 2, tile.height() / 2), colours[i]) << qPrintable(tiles[i]);
    }
    EXPECT_EQ(ui.totalSlept().count(), 0);
    EXPECT_EQ(viewer->toast()->text(), textOf("STRING_SegmentFinshed"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(viewer->path(), file);
    EXPECT_EQ(viewer->historyCursor(), 0);
    EXPECT_FALSE(viewer->inSplitMode());
    EXPECT_TRUE(viewer->splitPanel()->rowsText().isEmpty());
}

TEST_F(Split, TilesWhollyOutsideThePictureAreLeftOutAndNoTileIsNoFinish)
{
    // 800 x 300 is fitted to the full width, 384 pixels high from y = 192; below it, to 767,
    // lies the grey band.
    const struct {
        const char *name;
        QPoint from, to;
        int tiles;
        const char *message; // nullptr: the finished toast
    } cases[] = {
        {"lower row below the picture", {100, 400}, {899, 767}, 1, nullptr},
        {"wholly in the grey band", {100, 600}, {899, 767}, 0, "STRING_ImageNoNeedSave"},
    };
    open(save(QStringLiteral("wide.png"), Quadrants(800, 300)));
    viewer->show();
    viewer->grab();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &f : workFiles())
            QFile::remove(QDir(host->WorkFolder()).filePath(f));
        ui.calls.clear();
        // The toast keeps its text, so the finish of the first case would otherwise still stand
        // there in the second, which expects none.
        viewer->toast()->setText(QString());
        act(&QFullSrcnImageView::doSplit);
        enterCounts(QStringLiteral("2"), QStringLiteral("1"));
        // In the first case y runs from 400 to 767, two rows of 184 pixels. The picture ends at y
        // = 575, so the upper row still holds some of it and the lower one, from 584, none. The
        // second case starts at 600 and misses it altogether.
        drag(viewer, c.from, c.to);
        ASSERT_TRUE(viewer->selectionFixed());
        act(&QFullSrcnImageView::doSplit);
        const QStringList tiles = workFiles();
        EXPECT_EQ(tiles.size(), c.tiles) << qPrintable(tiles.join(QLatin1Char(' ')));
        EXPECT_EQ(messages(), c.message ? QStringList{textOf(c.message)} : QStringList())
            << qPrintable(messages().join(QLatin1Char(' ')));
        EXPECT_EQ(viewer->toast()->text(), c.message ? QString() : textOf("STRING_SegmentFinshed"));
        EXPECT_FALSE(viewer->inSplitMode());
    }
}

TEST_F(Split, UnwritableWorkFolderWarnsInsteadOfFinishing)
{
    const QString plain = save(QStringLiteral("plain.png"), Quadrants(4, 4));
    // The path leads through a regular file, so no folder can be made there, whatever rights the
    // test runs with.
    host->workFolder = plain + QStringLiteral("/work");
    const QString file = fullPicture(Quadrants(400, 300), QPoint(100, 100));
    open(file);
    viewer->show();
    viewer->grab();
    const QImage before = viewer->picture();
    for (const bool recombine : {false, true}) {
        SCOPED_TRACE(recombine);
        ui.calls.clear();
        viewer->toast()->setText(QString());
        if (!viewer->inSplitMode())
            act(&QFullSrcnImageView::doSplit);
        enterCounts(QStringLiteral("2"), QStringLiteral("2"));
        drag(viewer, QPoint(100, 100), QPoint(499, 399));
        act(recombine ? &QFullSrcnImageView::docompass : &QFullSrcnImageView::doSplit);
        settle(*viewer);
        // The selection has four cells, yet one message is expected for the whole action, not one
        // for each cell.
        EXPECT_EQ(messages(), QStringList{textOf("STRING_SaveImageFailed")});
        EXPECT_TRUE(viewer->toast()->text().isEmpty());
        EXPECT_EQ(viewer->picture(), before);
        EXPECT_EQ(viewer->path(), file);
        EXPECT_EQ(viewer->historyCursor(), 0);
        viewer->resetSplit();
    }
}

TEST_F(Split, RecombinedCellsStackInReadingOrderAndUndoRestores)
{
    const QString file = fullPicture(Quadrants(400, 300), QPoint(100, 100));
    open(file);
    viewer->show();
    viewer->grab();
    const QImage before = AsRgb(viewer->picture());
    act(&QFullSrcnImageView::doSplit);
    enterCounts(QStringLiteral("2"), QStringLiteral("2"));
    drag(viewer, QPoint(100, 100), QPoint(499, 399));
    act(&QFullSrcnImageView::docompass);
    settle(*viewer);

    const QImage tall = AsRgb(viewer->picture());
    // Each of the 2 x 2 cells is 200 x 150, so the stack is 200 wide and 4 x 150 = 600 high.
    ASSERT_EQ(tall.size(), QSize(200, 600));
    const QRgb expected[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tall.pixel(100, 75 + 150 * i), expected[i]) << i;
    EXPECT_NE(viewer->path(), file);
    EXPECT_EQ(AsRgb(QImage(viewer->path())), tall);

    act(&QFullSrcnImageView::doUndo);
    EXPECT_EQ(AsRgb(viewer->picture()), before);
    // The restored picture is what the next edit turns, not the new file on disk.
    act(&QFullSrcnImageView::doRotateLeft);
    // 1024 x 768 turned is 768 x 1024; the stacked picture would have given 600 x 200.
    EXPECT_EQ(viewer->picture().size(), QSize(768, 1024));
}

} // namespace
