// The full-screen viewer: edits and their history, save as, previous/next, magnifier.
#include "BrowserFixture.h"

#include "BuildTraits.h"
#include "HostilePictures.h"
#include "PictureDecoder.h"
#include "PictureMemoryGate.h"
#include "QFullSrnPanel.h"
#include "QLeftHand.h"
#include "QRightHand.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>

#include <vector>

namespace {

// A tilted light page with dark bars on a darker, coloured desk: every edit changes it.
QImage Document(int w = 160, int h = 120)
{
    QImage img(w, h, QImage::Format_RGB888);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int y = 0; y < h; ++y)
        p.fillRect(0, y, w, 1, QColor(60 + y / 2, 50, 90 - y / 3));
    p.translate(w / 2, h / 2);
    p.rotate(8);
    p.fillRect(-w / 3, -h / 3, 2 * w / 3, 2 * h / 3, QColor(235, 232, 225));
    for (int i = 0; i < 5; ++i)
        p.fillRect(-w / 4, -h / 4 + i * h / 10, w / 2 - i * 4, 3, QColor(20, 20, 20));
    return img;
}

QImage Rgb(const QImage &i) { return i.convertToFormat(QImage::Format_RGB888); }

using Edit = void (QFullSrcnImageView::*)();

struct EditCase
{
    const char *name;
    Edit edit;
    int turn; // 0 none, 1 left (counter-clockwise), -1 right
};

const EditCase kEdits[] = {
    {"autocrop", &QFullSrcnImageView::doAutoCrop, 0}, {"emboss", &QFullSrcnImageView::doEmboss, 0},
    {"thresh", &QFullSrcnImageView::doThresh, 0},     {"filter", &QFullSrcnImageView::doFilter, 0},
    {"delback", &QFullSrcnImageView::doDelBack, 0},   {"rotleft", &QFullSrcnImageView::doRotateLeft, 1},
    {"rotright", &QFullSrcnImageView::doRotateRight, -1}, {"sharpen", &QFullSrcnImageView::doSharpen, 0},
    {"soften", &QFullSrcnImageView::doSoften, 0},
};

using Viewer = BrowserFixture;

TEST_F(Viewer, EachEditAddsOneStateAndChangesThePicture)
{
    const QString doc = save(QStringLiteral("doc.png"), Document());
    const QString quad = save(QStringLiteral("quad.png"), Quadrants(40, 30));
    for (const EditCase &c : kEdits) {
        SCOPED_TRACE(c.name);
        const QString file = c.turn ? quad : doc;
        open(files.filePath(QStringLiteral("none.png"))); // another path: fresh history
        open(file);
        const QImage before = Rgb(viewer->picture());
        act(c.edit);
        EXPECT_EQ(viewer->historyCursor(), 1);
        const QImage after = Rgb(viewer->picture());
        EXPECT_NE(after, before);
        if (c.turn) {
            ASSERT_EQ(after.size(), QSize(30, 40));
            // Red starts top-left: a left turn takes it to the bottom-left, a right turn to the top-right.
            const QPoint red = c.turn > 0 ? QPoint(0, 39) : QPoint(29, 0);
            EXPECT_EQ(after.pixel(red), qRgb(255, 0, 0));
        }
    }
}

TEST_F(Viewer, ElevenEditsKeepTenStatesAndANewEditDropsRedo)
{
    open(save(QStringLiteral("q.png"), Quadrants(40, 30)));
    act(&QFullSrcnImageView::doRotateLeft);
    const QImage afterFirst = Rgb(viewer->picture());
    for (int i = 0; i < 10; ++i)
        act(&QFullSrcnImageView::doRotateLeft);
    EXPECT_EQ(viewer->historyCursor(), 10);
    for (int i = 0; i < 12; ++i)
        act(&QFullSrcnImageView::doUndo);
    EXPECT_EQ(viewer->historyCursor(), 0);
    EXPECT_EQ(Rgb(viewer->picture()), afterFirst) << "the unedited state was dropped";

    act(&QFullSrcnImageView::doRedo);
    act(&QFullSrcnImageView::doEmboss);
    const QImage edited = Rgb(viewer->picture());
    act(&QFullSrcnImageView::doRedo);
    EXPECT_EQ(Rgb(viewer->picture()), edited) << "no redo after a new edit";
}

TEST_F(Viewer, UndoTwiceRedoTwiceThenSaveAsWritesThatPicture)
{
    const QString file = save(QStringLiteral("q.png"), Quadrants(40, 30));
    window->show();
    viewer->show();
    EXPECT_EQ(host->toolbarRaises, 1) << "the wheel and its toolbar stay over the viewer";
    open(file);
    ui.messageAnswers.clear();
    act(&QFullSrcnImageView::doSave);
    EXPECT_EQ(messages(), QStringList{textOf("STRING_ImageNoNeedSave")}) << "nothing edited yet";
    EXPECT_EQ(host->markToolResets, 1);
    EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::SaveFile).empty());

    act(&QFullSrcnImageView::doRotateLeft);
    act(&QFullSrcnImageView::doEmboss);
    const QImage twice = Rgb(viewer->picture());
    act(&QFullSrcnImageView::doUndo);
    act(&QFullSrcnImageView::doUndo);
    EXPECT_EQ(Rgb(viewer->picture()), Rgb(QImage(file)));
    act(&QFullSrcnImageView::doRedo);
    act(&QFullSrcnImageView::doRedo);
    EXPECT_EQ(Rgb(viewer->picture()), twice);

    const QString out = files.filePath(QStringLiteral("out"));
    ui.pathAnswers.push_back(out);
    ui.filterAnswers.push_back(QStringLiteral("(*.png)"));
    act(&QFullSrcnImageView::doSave);
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::SaveFile).size(), 1u);
    EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::SaveFile).front().text, host->WorkFolder()) << "starts in the work folder";
    EXPECT_EQ(Rgb(QImage(out + QStringLiteral(".png"))), twice);
    EXPECT_EQ(Rgb(QImage(file)), Quadrants(40, 30)) << "the shown file is never written";
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(Viewer, SaveAfterUndoToTheOpenedStateWritesIt)
{
    const QString file = save(QStringLiteral("q.png"), Quadrants(40, 30));
    viewer->show();
    open(file);
    act(&QFullSrcnImageView::doRotateRight);
    act(&QFullSrcnImageView::doUndo);
    ui.pathAnswers.push_back(files.filePath(QStringLiteral("back.png")));
    ui.filterAnswers.push_back(QStringLiteral("(*.png)"));
    act(&QFullSrcnImageView::doSave);
    EXPECT_EQ(Rgb(QImage(files.filePath(QStringLiteral("back.png")))), Quadrants(40, 30));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Viewer, HistoryDoesNotCrossToAnotherPicture)
{
    const QString a = save(QStringLiteral("a.png"), Quadrants(40, 30));
    const QString b = save(QStringLiteral("b.png"), Quadrants(20, 10));
    viewer->show();
    open(a);
    act(&QFullSrcnImageView::doRotateLeft);
    open(b);
    act(&QFullSrcnImageView::doUndo);
    EXPECT_EQ(Rgb(viewer->picture()), Quadrants(20, 10));
    act(&QFullSrcnImageView::doSave);
    EXPECT_EQ(messages(), QStringList{textOf("STRING_ImageNoNeedSave")});
}

TEST_F(Viewer, FailedSaveAsWarns)
{
    viewer->show();
    open(save(QStringLiteral("q.png"), Quadrants(40, 30)));
    act(&QFullSrcnImageView::doRotateLeft);
    const QString plain = save(QStringLiteral("plain.png"), Quadrants(4, 4));
    ui.pathAnswers.push_back(plain + QStringLiteral("/below.png")); // a folder below a plain file
    ui.filterAnswers.push_back(QStringLiteral("(*.png)"));
    act(&QFullSrcnImageView::doSave);
    EXPECT_EQ(messages(), QStringList{textOf("STRING_SaveImageFailed")});
}

TEST_F(Viewer, PrevNextWalkThePicturesOfTheFolderOnly)
{
    QDir(files.path()).mkdir(QStringLiteral("walk"));
    QStringList names = {"a.JPG", "b.jpeg", "c.png", "d.Jpg", "e.BMP"};
    for (const QString &n : names)
        ASSERT_TRUE(Quadrants(8, 6).save(files.filePath(QStringLiteral("walk/") + n),
                                          QFileInfo(n).suffix().toLower() == QLatin1String("png") ? "PNG"
                                          : QFileInfo(n).suffix().toLower() == QLatin1String("bmp") ? "BMP" : "JPG"));
    const auto at = [&](const char *n) { return files.filePath(QStringLiteral("walk/") + QLatin1String(n)); };
    open(at("a.JPG"));
    QStringList walk;
    for (int i = 0; i < 3; ++i) {
        viewer->nextImage();
        settle(*viewer);
        walk << QFileInfo(viewer->path()).fileName();
    }
    EXPECT_EQ(walk, QStringList({"c.png", "e.BMP", "e.BMP"}));
    EXPECT_EQ(viewer->toast()->text(), textOf("STRING_IsLastPicture"));
    walk.clear();
    for (int i = 0; i < 3; ++i) {
        viewer->prevImage();
        settle(*viewer);
        walk << QFileInfo(viewer->path()).fileName();
    }
    EXPECT_EQ(walk, QStringList({"c.png", "a.JPG", "a.JPG"}));
    EXPECT_EQ(viewer->toast()->text(), textOf("STRING_FistPicture"));
}

// A picture whose name is not valid UTF-8 (copied from an old camera) is one of the folder's:
// previous and next reach it, and it opens and turns like any other.
TEST_F(Viewer, APictureWhoseNameIsNotUtf8IsWalkedToOpenedAndEdited)
{
    QDir(files.path()).mkdir(QStringLiteral("odd"));
    const QString a = save(QStringLiteral("odd/a.png"), Quadrants(8, 6));
    const QString odd = saveUnder("odd/b\xe9t\xe9.png", Quadrants(8, 6));
    const QString c = save(QStringLiteral("odd/c.png"), Quadrants(8, 6));
    open(a);
    viewer->nextImage();
    ASSERT_EQ(viewer->path(), odd);
    settle(*viewer);
    EXPECT_EQ(viewer->picture().size(), QSize(8, 6)) << "the picture did not open";
    act(&QFullSrcnImageView::doRotateLeft);
    EXPECT_EQ(viewer->picture().size(), QSize(6, 8)) << "the edit did not read the picture";
    viewer->nextImage();
    EXPECT_EQ(viewer->path(), c);
    settle(*viewer);
    viewer->prevImage();
    EXPECT_EQ(viewer->path(), odd);
    settle(*viewer);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(Viewer, MagnifierKeepsThePixelUnderTheCursorAndReleaseRestores)
{
    // Blocks of 64 x 48 in distinct colours over the whole fitted picture.
    QImage blocks(1024, 768, QImage::Format_RGB32);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            blocks.setPixel(x, y, qRgb((x / 64) * 16, (y / 48) * 16, 128));
    open(save(QStringLiteral("blocks.png"), blocks));
    viewer->show();
    const QImage fitted = viewer->grab().toImage();
    for (const QPoint p : {QPoint(200, 150), QPoint(800, 600), QPoint(33, 700)}) {
        SCOPED_TRACE(p.x());
        mouse(viewer, QEvent::MouseButtonPress, p);
        const QImage magnified = viewer->grab().toImage();
        EXPECT_EQ(magnified.pixel(p), fitted.pixel(p));
        EXPECT_NE(magnified, fitted);
        const QPoint q = p + QPoint(20, -10);
        mouse(viewer, QEvent::MouseMove, q);
        EXPECT_EQ(viewer->grab().toImage().pixel(q), fitted.pixel(q)) << "follows the mouse";
        mouse(viewer, QEvent::MouseButtonRelease, q);
        EXPECT_EQ(viewer->grab().toImage(), fitted);
    }
}

// What is pressed while the picture is still decoding is made once it arrives, in the order
// pressed, as if pressed after it: the same picture and history as the same presses made on a
// viewer at rest. The busy cursor shows while the viewer waits. (The picture's result comes
// through the event loop, so a press right after setImage finds the viewer waiting.)
TEST_F(Viewer, WhatIsPressedWhileThePictureDecodesIsMadeOnceItArrives)
{
    using Press = void (QFullSrcnImageView::*)();
    const Press left = &QFullSrcnImageView::doRotateLeft, emboss = &QFullSrcnImageView::doEmboss,
                undo = &QFullSrcnImageView::doUndo, redo = &QFullSrcnImageView::doRedo;
    const struct
    {
        const char *name;
        std::vector<Press> presses;
    } cases[] = {
        {"a turn", {left}},
        {"a turn and an emboss", {left, emboss}},
        {"two turns and an undo", {left, left, undo}},
        {"a turn, its undo and its redo", {left, undo, redo}},
        {"an undo with nothing to undo, then a turn", {undo, left}},
    };
    const QString quad = save(QStringLiteral("q.png"), Quadrants(40, 30));
    const QString other = save(QStringLiteral("other.png"), Quadrants(8, 8));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(other);
        open(quad);
        for (Press p : c.presses)
            act(p);
        const QImage atRest = Rgb(viewer->picture());
        const int atRestHistory = viewer->historyCursor();

        open(other);
        viewer->setImage(quad);
        for (Press p : c.presses)
            (viewer->*p)();
        EXPECT_TRUE(viewer->isLoading());
        EXPECT_TRUE(viewer->picture().isNull()) << "nothing made on no picture";
        EXPECT_EQ(viewer->cursor().shape(), Qt::BusyCursor);
        settle(*viewer);
        EXPECT_EQ(viewer->historyCursor(), atRestHistory);
        EXPECT_EQ(Rgb(viewer->picture()), atRest);
        EXPECT_EQ(viewer->pendingActions(), 0);
        EXPECT_NE(viewer->cursor().shape(), Qt::BusyCursor);
    }

    // A save pressed after a turn writes the turned picture.
    open(other);
    viewer->setImage(quad);
    const QString out = files.filePath(QStringLiteral("turned"));
    ui.pathAnswers.push_back(out);
    ui.filterAnswers.push_back(QStringLiteral("(*.png)"));
    viewer->doRotateLeft();
    viewer->doSave();
    settle(*viewer);
    EXPECT_EQ(QImage(out + QStringLiteral(".png")).size(), QSize(30, 40));

    // Another picture asked for before the first arrived: what was pressed for the first is not
    // made on the second.
    open(other);
    viewer->setImage(quad);
    viewer->doRotateLeft();
    viewer->setImage(other);
    settle(*viewer);
    EXPECT_EQ(viewer->historyCursor(), 0);
    EXPECT_EQ(viewer->picture().size(), QSize(8, 8));
}

// The first edit of a picture reads the file for the editor off the GUI thread, as the picture
// itself was read: the press returns with nothing decoded and nothing made yet, under the busy
// cursor, and the edit shows once the file is read; the next edit is made at once. A picture
// shown reduced is read whole off the GUI thread the same way.
TEST_F(Viewer, TheFirstEditReadsTheFileOffTheWindowsThread)
{
    const QString quad = save(QStringLiteral("q.png"), Quadrants(40, 30));
    viewer->setViewRect(QRect(0, 0, 512, 384)); // decoded whole up to 1024 x 768
    const QSize size(2200, 1650);
    QImage big(size, QImage::Format_RGB32);
    big.fill(QColor(40, 90, 160));
    const QString jpeg = files.filePath(QStringLiteral("wide.jpg"));
    ASSERT_TRUE(big.save(jpeg, "JPG", 90));
    const struct
    {
        const char *name;
        QString path;
        QSize shown; // before the edit
        QSize whole;
    } cases[] = {{"a picture shown whole", quad, QSize(40, 30), QSize(40, 30)},
                 {"a picture shown reduced", jpeg, size / 2, size}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.path);
        ASSERT_EQ(viewer->picture().size(), c.shown);
        viewer->doRotateLeft();
        EXPECT_FALSE(editor.HoldsStillImageOf(c.path)) << "the press read the file on the GUI thread";
        EXPECT_TRUE(viewer->isLoading());
        EXPECT_EQ(viewer->historyCursor(), 0);
        EXPECT_EQ(viewer->picture().size(), c.shown) << "the picture stays as shown while the file is read";
        EXPECT_EQ(viewer->cursor().shape(), Qt::BusyCursor);
        settle(*viewer);
        EXPECT_EQ(viewer->historyCursor(), 1);
        EXPECT_EQ(viewer->picture().size(), c.whole.transposed());
        viewer->doRotateLeft();
        EXPECT_FALSE(viewer->isLoading()) << "the editor holds the picture now";
        EXPECT_EQ(viewer->historyCursor(), 2);
        EXPECT_EQ(viewer->picture().size(), c.whole);
    }
}

// Every picture the viewer shows takes every edit, deep samples and a size near the decoder's
// budget among them: the edit works on the picture shown.
TEST_F(Viewer, EveryPictureShownTakesAnEdit)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        QSize size;
    } cases[] = {
        {"16-bit grey 5000 x 4000", HostilePictures::flatPng(5000, 4000, 16, 0), QSize(5000, 4000)},
        {"16-bit RGB 4000 x 3000", HostilePictures::flatPng(4000, 3000, 16, 2), QSize(4000, 3000)},
        {"8-bit grey 4000 x 3000", HostilePictures::flatPng(4000, 3000, 8, 0), QSize(4000, 3000)},
        {"8-bit RGB", QByteArray(), QSize(40, 30)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.filePath(QStringLiteral("%1.png").arg(QString::fromLatin1(c.name)));
        if (c.bytes.isEmpty()) {
            ASSERT_TRUE(Quadrants(40, 30).save(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        }
        ui.calls.clear();
        open(path);
        ASSERT_EQ(viewer->picture().size(), c.size);
        act(&QFullSrcnImageView::doRotateLeft);
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(viewer->historyCursor(), 1);
        EXPECT_EQ(viewer->picture().size(), c.size.transposed());
        act(&QFullSrcnImageView::doRotateRight);
        EXPECT_EQ(viewer->historyCursor(), 2);
        EXPECT_EQ(viewer->picture().size(), c.size);
        open(files.filePath(QStringLiteral("none.png"))); // the large picture let go
    }
}

// A picture that cannot be shown says why, in the words of its kind; a picture whose decode finds
// the memory held by other decodes is no such picture: it waits (again, when the wait runs out)
// and is shown once the memory is given back, with nothing said.
TEST_F(Viewer, EachRefusalSaysWhyAndAWaitForMemoryIsNoRefusal)
{
    QFile whole(save(QStringLiteral("whole.png"), Quadrants(400, 300)));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray png = whole.readAll();
    whole.close();
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(Quadrants(64, 48).save(&buffer, "JPG"));
    }
    const struct
    {
        const char *name;
        QString file;
        QByteArray bytes;
        QString said;
    } cases[] = {
        {"too large", QStringLiteral("deep.png"), HostilePictures::flatPng(6000, 4000, 16, 0),
         textOf("STRING_PictureTooLarge").arg(QStringLiteral("deep.png")).arg(6000).arg(4000)},
        {"not a picture", QStringLiteral("notes.png"), QByteArray("a few words, no picture\n"),
         textOf("STRING_PictureNotAPicture").arg(QStringLiteral("notes.png"))},
        {"empty file", QStringLiteral("empty.jpg"), QByteArray(),
         textOf("STRING_PictureEmptyFile").arg(QStringLiteral("empty.jpg"))},
        {"cut short", QStringLiteral("half.png"), png.left(png.size() / 2),
         textOf("STRING_PictureBroken").arg(QStringLiteral("half.png"))},
        {"a coding not read", QStringLiteral("holder.bmp"), HostilePictures::bmpHolding(jpeg, 64),
         textOf("STRING_PictureUnsupported").arg(QStringLiteral("holder.bmp"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(files.filePath(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        file.close();
        ui.calls.clear();
        open(file.fileName());
        EXPECT_TRUE(viewer->picture().isNull());
        EXPECT_EQ(messages(), QStringList{c.said});
        EXPECT_FALSE(c.said.contains(textOf("STRING_ImageEmpty")));
    }

    SCOPED_TRACE("memory busy");
    ui.calls.clear();
    PictureMemoryGate &gate = PictureMemoryGate::instance();
    PictureMemoryGate::Ticket jam;
    ASSERT_TRUE(jam.hold(PictureDecoder::kProcessBudget - (1 << 20), std::chrono::milliseconds(0)));
    const int turnedAway = gate.turnedAway();
    viewer->setImage(whole.fileName());
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; }));
    // The wait ends as if its time had run out, twice: each time the picture waits again.
    for (int round = 1; round <= 2; ++round) {
        gate.turnAwayWaiting();
        ASSERT_TRUE(waitFor([&] { return gate.turnedAway() == turnedAway + round && gate.waiting() == 1; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(viewer->isLoading());
        EXPECT_EQ(messages(), QStringList());
    }
    jam.hold(0, std::chrono::milliseconds(0));
    settle(*viewer);
    EXPECT_EQ(viewer->picture().size(), QSize(400, 300));
    EXPECT_EQ(messages(), QStringList());
}

TEST_F(Viewer, UnreadableFileShowsNothingAndNoEditOrSaveReachesThePreviousPicture)
{
    // The picture shown and edited is followed by a truncated file: another file, or the
    // same file written over.
    const QImage quadrants = Quadrants(40, 30);
    QFile good(save(QStringLiteral("q.png"), quadrants));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray half = good.read(good.size() / 2);
    good.close();
    // Above the hands and the panel, where the picture would be drawn.
    const QRect area(150, 50, 724, 250);
    QImage grey(area.size(), QImage::Format_RGB32);
    grey.fill(QColor(200, 200, 200));
    for (const bool samePath : {false, true}) {
        SCOPED_TRACE(samePath ? "same file" : "another file");
        const QString shown = save(QStringLiteral("shown.png"), quadrants);
        open(shown);
        viewer->show();
        act(&QFullSrcnImageView::doRotateLeft);
        ASSERT_EQ(viewer->historyCursor(), 1);
        ui.calls.clear();

        QFile broken(samePath ? shown : files.filePath(QStringLiteral("broken.png")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(half);
        broken.close();
        open(broken.fileName());
        EXPECT_TRUE(viewer->picture().isNull());
        EXPECT_EQ(viewer->path(), broken.fileName());
        EXPECT_EQ(messages(), QStringList{textOf("STRING_PictureBroken").arg(QFileInfo(broken.fileName()).fileName())});
        EXPECT_EQ(viewer->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(area), grey) << "a picture is drawn";

        // Neither undo nor an edit brings a picture back; a save has nothing to write.
        act(&QFullSrcnImageView::doUndo);
        for (const EditCase &c : kEdits) {
            act(c.edit);
            EXPECT_TRUE(viewer->picture().isNull()) << c.name;
        }
        ui.calls.clear();
        ui.pathAnswers.push_back(files.filePath(QStringLiteral("saved.png")));
        act(&QFullSrcnImageView::doSave);
        EXPECT_EQ(messages(), QStringList{textOf("STRING_ImageNoNeedSave")});
        EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("saved.png"))));
    }
}

TEST_F(Viewer, PanelIconsSendTheirSignals)
{
    open(save(QStringLiteral("q.png"), Quadrants(40, 30)));
    QFullSrnPanel *panel = viewer->panel();
    // Lower row, first icon: a left turn.
    mouse(panel, QEvent::MouseButtonPress, QFullSrnPanel::IconRect(1, 0).center());
    settle(*viewer);
    EXPECT_EQ(viewer->picture().size(), QSize(30, 40));
    // Upper row, first icon: split mode.
    mouse(panel, QEvent::MouseButtonPress, QFullSrnPanel::IconRect(0, 0).center());
    EXPECT_TRUE(viewer->inSplitMode());
    EXPECT_TRUE(viewer->splitPanel()->isVisibleTo(window.get()));
}

TEST_F(Viewer, EachPanelPlaceSendsItsOwnSignalWithIconAndTip)
{
    const char *signalsByPlace[2][7] = {
        {"sigSplit", "sigCompass", "sigThresh", "sigDelBack", "sigEmboss", "sigFilter", "sigAutoCrop"},
        {"sigRotateLeft", "sigRotateRight", "sigSharpen", "sigSoften", "sigUndo", "sigRedo", "sigSave"},
    };
    QFullSrnPanel panel(nullptr);
    panel.resize(415, 120);
    const QString unknown = GetLangString(QStringLiteral("STRING_NoSuchText"));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 7; ++col) {
            SCOPED_TRACE(signalsByPlace[row][col]);
            const QString word = QFullSrnPanel::KeyWord(row, col);
            EXPECT_FALSE(QPixmap(QFullSrnPanel::IconPath(word)).isNull());
            EXPECT_NE(GetLangString(QFullSrnPanel::TipId(word)), unknown);
            QSignalSpy spy(&panel, (QByteArray("2") + signalsByPlace[row][col] + "()").constData());
            ASSERT_TRUE(spy.isValid());
            mouse(&panel, QEvent::MouseButtonPress, QFullSrnPanel::IconRect(row, col).center());
            EXPECT_EQ(spy.count(), 1);
        }
    for (const char *hand : {"prev", "next"})
        EXPECT_FALSE(QPixmap(QStringLiteral(":/res/img/resource/static/%1.png").arg(QLatin1String(hand))).isNull());
}

// ---- the viewer of each program

struct ViewerVariant {
    const char *name;
    BuildTraits traits;
    QSize size;            // with a 1024 x 768 screen whose work area is 1024 x 740
    int icons;
    const char *pressAt50x40;
    int startHand;
    QSize startPanel;
    bool toastOnViewer;
    QStringList walk;      // next, next, prev from a.jpg
};

const ViewerVariant kViewerVariants[] = {
    {"usb", BuildTraits::usb(), QSize(1024, 740), 14, "sigSplit", 102, QSize(415, 120), false,
     {"a.jpg", "a.jpg", "a.jpg"}},
    {"wifi", BuildTraits::wifi(), QSize(1024, 768), 12, "sigThresh", 140, QSize(360, 120), true,
     {"b.TIF", "b.TIF", "a.jpg"}},
};

TEST_F(Viewer, EachProgramHasItsOwnViewer)
{
    QDir(files.path()).mkdir(QStringLiteral("walk"));
    for (const char *n : {"a.jpg", "b.TIF", "c.tif"})
        ASSERT_TRUE(Quadrants(8, 6).save(files.filePath(QStringLiteral("walk/") + QLatin1String(n)),
                                         QByteArray(n).endsWith("jpg") ? "JPG" : "TIFF"));
    for (const ViewerVariant &v : kViewerVariants) {
        SCOPED_TRACE(v.name);
        const BuildTraits::TestGuard guard(v.traits);
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
        delete viewer;
        viewer = new QFullSrcnImageView(window.get(), editor, *host);
        EXPECT_EQ(viewer->size(), v.size);

        // The panel's icons, and what a press on the first place sends.
        int icons = 0;
        for (int row = 0; row < QFullSrnPanel::Rows(); ++row)
            for (int col = 0; col < QFullSrnPanel::Columns(); ++col)
                icons += !QFullSrnPanel::KeyWord(row, col).isEmpty();
        EXPECT_EQ(icons, v.icons);
        QSignalSpy press(viewer->panel(), (QByteArray("2") + v.pressAt50x40 + "()").constData());
        ASSERT_TRUE(press.isValid());
        mouse(viewer->panel(), QEvent::MouseButtonPress, QPoint(50, 40));
        EXPECT_EQ(press.count(), 1);

        // Hands and panel as made, then as the first placement lays them out.
        const int W = v.size.width(), H = v.size.height();
        EXPECT_EQ(viewer->leftHand()->geometry(), QRect(0, H / 2 - v.startHand / 2, v.startHand, v.startHand));
        EXPECT_EQ(viewer->rightHand()->geometry().topLeft(), QPoint(W - v.startHand, H / 2 - v.startHand / 2));
        EXPECT_EQ(viewer->panel()->geometry(),
                  QRect(QPoint((W - v.startPanel.width()) / 2, H - v.startPanel.height()), v.startPanel));
        viewer->setViewRect(QRect(0, 0, 1024, 768));
        EXPECT_EQ(viewer->leftHand()->size(), QSize(102, 102));
        EXPECT_EQ(viewer->panel()->geometry(), QRect(304, 648, 415, 120));
        EXPECT_EQ(viewer->toast()->parentWidget() == viewer, v.toastOnViewer);
        EXPECT_EQ(bool(viewer->panel()->windowFlags() & Qt::WindowStaysOnTopHint), v.toastOnViewer);

        // Previous and next over the program's picture endings.
        open(files.filePath(QStringLiteral("walk/a.jpg")));
        QStringList walk;
        for (auto step : {&QFullSrcnImageView::nextImage, &QFullSrcnImageView::nextImage, &QFullSrcnImageView::prevImage}) {
            (viewer->*step)();
            settle(*viewer);
            walk << QFileInfo(viewer->path()).fileName();
        }
        EXPECT_EQ(walk, v.walk);

        // A save name typed without an ending gets the shown filter's: the picture is saved.
        viewer->show();
        act(&QFullSrcnImageView::doRotateLeft);
        const QString out = files.filePath(QStringLiteral("notes-%1").arg(QLatin1String(v.name)));
        ui.pathAnswers.push_back(out);
        ui.filterAnswers.push_back(QStringLiteral("(*.png)"));
        act(&QFullSrcnImageView::doSave);
        ui.filterAnswers.clear();
        EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral(".png")));
        EXPECT_FALSE(messages().contains(textOf("STRING_SaveImageFailed")));

        // A double click only hides; no split mode to enter in the Wi-Fi viewer.
        act(&QFullSrcnImageView::doSplit);
        EXPECT_EQ(viewer->inSplitMode(), v.traits.viewer.splitMode);
        viewer->resetSplit();
        mouse(viewer, QEvent::MouseButtonDblClick, QPoint(500, 300));
        EXPECT_FALSE(viewer->isVisible());
    }
}

} // namespace
