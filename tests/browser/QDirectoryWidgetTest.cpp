/*
 * Drives the folder page against a thumbnail library that records its calls, and reads back what
 * the page told it. The test opens the same library file as the page, and both handles share one
 * loaded copy: the log therefore shows the page's calls, and functions such as click or update
 * enter the page through the callbacks it registered. A typical test makes the page, clears the
 * log, acts, waits until the listing is over and compares the lines. The last group gives the page
 * a path that may hold no usable library, where tree and preview must go on working and a note
 * stands in for the thumbnails.
 */
#include "DirectoryFixture.h"

#include <dlfcn.h>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace {

// The recording library's own functions, reached through a second handle on the same file.
struct FakeLibrary
{
    // dlopen's own count keeps the file mapped whatever the page's loader does.
    QString path = QString::fromLocal8Bit(qgetenv("FAKE_ZELCOR_LIB"));
    void *handle = nullptr;
    // These pointers are null until load() succeeds and dangle after unload(), so they may be
    // called only in between.
    const char *(*log)() = nullptr;
    void (*clear)() = nullptr;
    int (*dbClick)(const char *, int) = nullptr;
    int (*click)(const char *, int) = nullptr;
    int (*update)() = nullptr;
    int (*edit)(const char *) = nullptr;
    int (*ocr)(const char *) = nullptr;

    bool load()
    {
        // RTLD_NOW resolves undefined symbols here, so a library that cannot be bound fails in
        // load() and not in the middle of a test.
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW);
        if (!handle)
            return false;
        auto resolve = [this](const char *name) { return dlsym(handle, name); };
        log = reinterpret_cast<decltype(log)>(resolve("fakeZelcorLog"));
        clear = reinterpret_cast<decltype(clear)>(resolve("fakeZelcorClear"));
        dbClick = reinterpret_cast<decltype(dbClick)>(resolve("fakeZelcorDbClick"));
        click = reinterpret_cast<decltype(click)>(resolve("fakeZelcorClick"));
        update = reinterpret_cast<decltype(update)>(resolve("fakeZelcorUpdate"));
        edit = reinterpret_cast<decltype(edit)>(resolve("fakeZelcorEdit"));
        ocr = reinterpret_cast<decltype(ocr)>(resolve("fakeZelcorOcr"));
        // One missing function fails the whole load, which is why the tests call the pointers
        // without checking them.
        return log && clear && dbClick && click && update && edit && ocr;
    }
    void unload()
    {
        if (handle)
            dlclose(handle);
        // With the handle null, a second unload does nothing.
        handle = nullptr;
    }
    // Decodes the log as UTF-8, which loses bytes that are not valid in it; a test about such
    // names has to read log() directly.
    QStringList lines() const { return QString::fromUtf8(log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

class DirectoryPageTest : public DirectoryFixture
{
protected:
    void SetUp() override
    {
        DirectoryFixture::SetUp();
        ASSERT_TRUE(fake.load()) << dlerror();
        // The record belongs to the loaded library and not to a page, so entries from an earlier
        // test could still be in it.
        fake.clear();
    }
    void TearDown() override
    {
        // The base teardown goes first, while this handle still keeps the library mapped.
        DirectoryFixture::TearDown();
        fake.unload();
    }
    void makeFakePage() { makePage(fake.path); }

    FakeLibrary fake;
};

TEST_F(DirectoryPageTest, FolderChangeClearsThenAddsFoldersFirstByNameWithoutLinks)
{
    // Made in reverse order of name, so that the sorted result cannot come from the order of
    // creation.
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("z"))) && QDir().mkpath(at(QStringLiteral("c"))));
    save(QStringLiteral("work/b.png"), Quadrants(8, 8));
    save(QStringLiteral("work/é x.png"), Quadrants(8, 8));
    QFile(at(QStringLiteral("a.txt"))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(at(QStringLiteral("b.png")), at(QStringLiteral("link.png"))));
    makeFakePage();
    EXPECT_TRUE(page->hasLibrary());
    const QStringList made = fake.lines();
    ASSERT_GE(made.size(), 1);
    EXPECT_EQ(made.first(), QStringLiteral("create"));
    EXPECT_TRUE(made.contains(QStringLiteral("init 7 host 310 23")));

    // The old thumbnails are stopped and removed before restart, and only then are entries added:
    // folders c and z, then the files by name. The link is absent although it points at a listed
    // picture.
    const QString expected[] = {QStringLiteral("stop"), QStringLiteral("remove 0"), QStringLiteral("restart"),
                                "add " + at(QStringLiteral("c")), "add " + at(QStringLiteral("z")),
                                "add " + at(QStringLiteral("a.txt")), "add " + at(QStringLiteral("b.png")),
                                "add " + at(QStringLiteral("é x.png"))};
    // Choosing a folder in the tree and showing the page have to produce the same calls. The
    // signal carries a trailing slash, which the folder text must not keep.
    for (const QString &how : {QStringLiteral("tree signal"), QStringLiteral("show")}) {
        SCOPED_TRACE(qPrintable(how));
        fake.clear();
        if (how == QLatin1String("show")) {
            window->show();
            page->show();
        }
        else
            emit page->tree()->CurFolderChangedSignal(work() + QLatin1Char('/'));
        ASSERT_TRUE(waitUntil([&] { return !page->isListing(); }));
        // Other calls may be recorded along the way, so only the four verbs of a listing are
        // compared, in their order.
        EXPECT_EQ(fake.lines().filter(QRegularExpression(QStringLiteral("^(stop|remove|restart|add)"))),
                  QStringList(std::begin(expected), std::end(expected)));
        EXPECT_EQ(page->currentFolderText(), work());
    }

    // A folder that vanished leaves the thumbnails empty.
    fake.clear();
    page->onDirectoryChange(at(QStringLiteral("gone")));
    // Read without waiting: the clearing is done within the call, and only the additions come
    // later.
    EXPECT_EQ(fake.lines(), (QStringList{QStringLiteral("stop"), QStringLiteral("remove 0"), QStringLiteral("restart")}));
}

// A folder of many files is listed off the window's thread and handed to the library a slice of
// time at a time: the window's event loop runs between the slices. A folder chosen before a
// listing came back replaces it whole: nothing of the folder left is added.
TEST_F(DirectoryPageTest, ALargeFolderIsHandedOverInSlicesAndAFolderChosenMeanwhileWins)
{
    constexpr int kFiles = 30000;
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("large"))));
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(QFile(at(QStringLiteral("large/f%1.png").arg(i, 5, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("small"))));
    const QString small = save(QStringLiteral("work/small/b.png"), Quadrants(8, 8));
    makeFakePage();
    ASSERT_TRUE(waitUntil([&] { return !page->isListing(); }));
    // The leading newline ties the match to the start of a line. The first line of a log cannot
    // match, but additions follow a restart line, so none is missed.
    const auto adds = [&] { return int(QByteArray(fake.log()).count("\nadd ")); };

    fake.clear();
    int turnsBetween = 0;
    QTimer turn;
    // An interval of 0 fires whenever the event loop is free, so each timeout is a turn the window
    // got.
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const int n = adds();
        // Adds 1 only for a turn that finds the handover under way, between 1 and 29,999 files;
        // turns before the first and after the last do not count.
        turnsBetween += n > 0 && n < kFiles;
    });
    turn.start();
    page->onDirectoryChange(at(QStringLiteral("large")));
    ASSERT_TRUE(waitUntil([&] { return !page->isListing(); }, 60000));
    turn.stop();
    EXPECT_EQ(adds(), kFiles);
    EXPECT_GT(turnsBetween, 0) << "the window did not run while the folder was handed over";

    fake.clear();
    page->onDirectoryChange(at(QStringLiteral("large")));
    // Chosen before the event loop has run at all, so the listing of the large folder is still
    // outstanding.
    page->onDirectoryChange(at(QStringLiteral("small")));
    ASSERT_TRUE(waitUntil([&] { return !page->isListing(); }, 60000));
    const QStringList lines = fake.lines();
    const QStringList afterLastRestart = lines.mid(lines.lastIndexOf(QStringLiteral("restart")) + 1);
    EXPECT_EQ(afterLastRestart, QStringList{"add " + small});
    // Counted over the whole log and not just after the last restart: no file of the large folder
    // may have slipped in before it either.
    EXPECT_EQ(lines.filter(QStringLiteral("add ")).size(), 1);
}

TEST_F(DirectoryPageTest, LanguageIndexBecomesTheLibrarysCode)
{
    makeFakePage();
    // The code is the index plus one, except that index 1 gives 3 and so shares its code with
    // index 2. An index of -1 gives 0.
    const struct { int index; int code; } cases[] = {{-1, 0}, {0, 1}, {1, 3}, {2, 3}, {3, 4}, {13, 14}};
    for (const auto &c : cases) {
        fake.clear();
        page->setLanguage(c.index);
        EXPECT_EQ(fake.lines(), QStringList{QStringLiteral("language %1").arg(c.code)}) << c.index;
    }
}

TEST_F(DirectoryPageTest, ALibraryWithoutTheLanguageFunctionIsStillUsed)
{
    const QString a = save(QStringLiteral("work/a.png"), Quadrants(8, 8));
    FakeLibrary partial;
    partial.path = QString::fromLocal8Bit(qgetenv("FAKE_ZELCOR_PARTIAL_LIB"));
    ASSERT_TRUE(partial.load()) << dlerror();
    makePage(partial.path);
    EXPECT_TRUE(page->hasLibrary());
    partial.clear();
    page->setLanguage(1);
    // The language call is dropped silently, while the listing below goes through as with the full
    // library.
    EXPECT_TRUE(partial.lines().isEmpty());
    page->onDirectoryChange(work());
    ASSERT_TRUE(waitUntil([&] { return !page->isListing(); }));
    EXPECT_EQ(partial.lines(), (QStringList{QStringLiteral("stop"), QStringLiteral("remove 0"), QStringLiteral("restart"),
                                            "add " + a}));
    EXPECT_TRUE(messages().isEmpty());
    // The page goes before the handle, so the library is still mapped while the page lets go of
    // it.
    page.reset();
    partial.unload();
}

TEST_F(DirectoryPageTest, CallbacksReachPreviewViewerAndTree)
{
    const QString a = save(QStringLiteral("work/a.png"), Quadrants(40, 30));
    const QString b = save(QStringLiteral("work/b.png"), Quadrants(20, 30));
    makeFakePage();
    QFullSrcnImageView *viewer = page->viewer();

    // The second argument is the mouse button, numbered as in Qt: 1 is left, 2 is right. The
    // encoded name is a temporary that lives only until the call returns.
    EXPECT_EQ(fake.click(a.toUtf8().constData(), 2), 0);
    EXPECT_TRUE(page->preview()->path().isEmpty()) << "only the left button previews";
    EXPECT_EQ(fake.click(a.toUtf8().constData(), 1), 0);
    EXPECT_EQ(page->preview()->path(), a);
    EXPECT_FALSE(viewer->isVisible());

    EXPECT_EQ(fake.edit(b.toUtf8().constData()), 0);
    EXPECT_EQ(viewer->path(), b);
    // The window is not shown in this test, so isVisible() would be false whatever the page did;
    // isVisibleTo() asks whether the viewer would appear with its window.
    EXPECT_TRUE(viewer->isVisibleTo(window.get()));
    EXPECT_EQ(page->preview()->path(), a) << "edit leaves the preview";

    // Hidden again so that the double click has to bring the viewer up by itself. Unlike edit, it
    // changes both the preview and the viewer.
    viewer->hide();
    EXPECT_EQ(fake.dbClick(a.toUtf8().constData(), 1), 0);
    EXPECT_EQ(page->preview()->path(), a);
    EXPECT_EQ(viewer->path(), a);
    EXPECT_TRUE(viewer->isVisibleTo(window.get()));

    // Update: the folder made meanwhile appears in the rebuilt tree, the folder is listed again.
    ASSERT_EQ(itemOf(QStringLiteral("late")), nullptr);
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("late/deeper"))));
    fake.clear();
    EXPECT_EQ(fake.update(), 0);
    // The callback returns before the tree is rebuilt, so the new items can be looked up only
    // after this wait.
    ASSERT_TRUE(waitForTree());
    ASSERT_NE(itemOf(QStringLiteral("late/deeper")), nullptr);
    EXPECT_EQ(itemOf(QStringLiteral("late/deeper"))->parent(), itemOf(QStringLiteral("late")));
    EXPECT_TRUE(waitUntil([&] { return fake.lines().contains("add " + at(QStringLiteral("late"))); }));
    EXPECT_TRUE(messages().isEmpty());
}

// A picture whose name is not valid UTF-8 (copied from an old camera) is listed by its bytes, and
// the library's callbacks with those bytes preview it and open it in the viewer.
TEST_F(DirectoryPageTest, APictureWhoseNameIsNotUtf8IsListedPreviewedAndOpened)
{
    // The byte E9 opens a three-byte sequence in UTF-8, and the dot after it cannot continue one,
    // so the name has no valid UTF-8 reading.
    const QString odd = saveUnder("work/caf\xe9.png", Quadrants(40, 30));
    const QString same = save(QStringLiteral("work/same.png"), Quadrants(40, 30));
    const QByteArray bytes = LocalFileName::encode(odd);
    makeFakePage();
    fake.clear();
    page->onDirectoryChange(work());
    // Compared as raw bytes, because lines() would replace the odd byte while decoding.
    EXPECT_TRUE(waitUntil([&] { return QByteArray(fake.log()).split('\n').contains("add " + bytes); }))
        << "the picture was not listed";

    EXPECT_EQ(fake.click(bytes.constData(), 1), 0);
    EXPECT_EQ(page->preview()->path(), odd);
    const QImage previewed = shown(*page->preview());
    // The twin holds the same pixels under a plain name. Equal images show that the odd name led
    // to the picture itself and not to an empty pane.
    page->preview()->setPath(same);
    EXPECT_EQ(previewed, shown(*page->preview())) << "the preview did not show the picture";

    EXPECT_EQ(fake.edit(bytes.constData()), 0);
    EXPECT_EQ(page->viewer()->path(), odd);
    settle(*page->viewer());
    EXPECT_EQ(page->viewer()->picture().size(), QSize(40, 30)) << "the viewer did not open the picture";
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(DirectoryPageTest, ClosingTheViewerListsWhatItSaved)
{
    const QString a = save(QStringLiteral("work/a.png"), Quadrants(40, 30));
    makeFakePage();
    window->show();
    fake.dbClick(work().toUtf8().constData(), 0);
    EXPECT_EQ(fake.edit(a.toUtf8().constData()), 0);
    QFullSrcnImageView *viewer = page->viewer();
    ASSERT_TRUE(viewer->isVisible());
    // What split, recombine or save as wrote while the viewer was open.
    const QString tile = save(QStringLiteral("work/tile.png"), Quadrants(20, 30));
    // Cleared after the tile is written, so additions recorded before that cannot satisfy the wait
    // below.
    fake.clear();
    viewer->hide();
    EXPECT_TRUE(waitUntil([&] { return fake.lines().contains("add " + tile) && fake.lines().contains("add " + a); }))
        << fake.lines().join(" ").toStdString();
}

TEST_F(DirectoryPageTest, CallbacksAfterThePageIsGoneDoNothing)
{
    const QString a = save(QStringLiteral("work/a.png"), Quadrants(8, 8));
    makeFakePage();
    // The test's own handle keeps the library mapped, so its functions can still be called and
    // must find no page behind them. They return 0 all the same.
    page.reset();
    fake.clear();
    EXPECT_EQ(fake.dbClick(work().toUtf8().constData(), 0), 0);
    EXPECT_EQ(fake.click(a.toUtf8().constData(), 1), 0);
    EXPECT_EQ(fake.update(), 0);
    EXPECT_EQ(fake.edit(a.toUtf8().constData()), 0);
    EXPECT_TRUE(fake.lines().isEmpty());
}

TEST_F(DirectoryPageTest, OcrCreatesNothingBeforeTheResultAndNamesAnUnwritablePlace)
{
    const QString picture = save(QStringLiteral("work/a.png"), Quadrants(8, 8));
    QFile plain(files.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    makeFakePage();

    // Below a plain file nothing can be written, even as root.
    const QString below = files.filePath(QStringLiteral("plain/report.doc"));
    // Answers the next question for a file name. Once the queue is empty, as in the second call
    // below, the question counts as cancelled.
    ui.pathAnswers.push_back(below);
    EXPECT_EQ(fake.ocr(picture.toUtf8().constData()), 0);
    EXPECT_EQ(messages(), QStringList{textOf("STRING_OcrCannotSave").arg(below)});
    EXPECT_TRUE(host->recognitions.isEmpty());

    // Cancelled: nothing.
    EXPECT_EQ(fake.ocr(picture.toUtf8().constData()), 0);
    EXPECT_TRUE(host->recognitions.isEmpty());

    ui.pathAnswers.push_back(files.filePath(QStringLiteral("report")));
    // The name is given without a suffix; the chosen filter supplies it, so "report" becomes
    // "report.docx".
    ui.filterAnswers.push_back(QStringLiteral("Word file (*.docx)"));
    EXPECT_EQ(fake.ocr(picture.toUtf8().constData()), 0);
    const QString document = files.filePath(QStringLiteral("report.docx"));
    EXPECT_FALSE(QFileInfo::exists(document)) << "the recognition writes the document, not the page";
    EXPECT_EQ(host->recognitions, (QList<QPair<QString, QString>>{{document, picture}}));
    // Still the one message about the unwritable place: neither the cancelled call nor the
    // accepted one adds another.
    EXPECT_EQ(messages().size(), 1);

    // An existing document is not emptied before the recognition replaces it.
    QFile old(files.filePath(QStringLiteral("old.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();
    ui.pathAnswers.push_back(old.fileName());
    ui.filterAnswers.push_back(QStringLiteral("Text file (*.txt)"));
    EXPECT_EQ(fake.ocr(picture.toUtf8().constData()), 0);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // Testing whether the place can be written must not truncate what is there; opening the file
    // for plain writing would already have lost "kept".
    EXPECT_EQ(old.readAll(), QByteArray("kept"));
}

TEST_F(DirectoryPageTest, ViewRectMovesTheOriginAndHidesAnEmptyViewer)
{
    const QString a = save(QStringLiteral("work/a.png"), Quadrants(8, 8));
    makeFakePage();
    QFullSrcnImageView *viewer = page->viewer();
    window->show();
    viewer->show();
    fake.clear();
    page->setViewRect(QRect(10, 20, 900, 600));
    // The origin is added to the offset 310, 23 that init received: 10 + 310 = 320 and 20 + 23 =
    // 43.
    EXPECT_EQ(fake.lines(), QStringList{QStringLiteral("resize 320 43")});
    // The host's place does not include the rectangle's origin. Its size is what remains: 900 -
    // 300 = 600 wide and 600 - 23 = 577 high.
    EXPECT_EQ(page->host()->geometry(), QRect(301, 24, 600, 577));
    EXPECT_FALSE(viewer->isVisible()) << "a viewer that never loaded a picture stays hidden";

    // Gives the viewer a picture, after which a new rectangle no longer hides it.
    fake.edit(a.toUtf8().constData());
    page->setViewRect(QRect(0, 0, 1000, 700));
    EXPECT_TRUE(viewer->isVisible());
}

TEST_F(DirectoryPageTest, RightPressOnThePageGoesToTheLibrary)
{
    makeFakePage();
    fake.clear();
    mouse(page.get(), QEvent::MouseButtonPress, QPoint(400, 200), Qt::RightButton);
    // The left press records nothing, so the single line below comes from the right one, with the
    // page's own coordinates unchanged.
    mouse(page.get(), QEvent::MouseButtonPress, QPoint(400, 200), Qt::LeftButton);
    EXPECT_EQ(fake.lines(), QStringList{QStringLiteral("rclk 400 200")});
}

// DirectoryPageTest loads the recording library in its SetUp; the tests here decide for themselves
// which path the page gets.
class DirectoryPageWithoutLibraryTest : public DirectoryFixture
{
};

TEST_F(DirectoryPageWithoutLibraryTest, MissingLibraryLeavesTreeAndPreviewWorking)
{
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("a/b"))));
    const QString a = save(QStringLiteral("work/a.png"), Quadrants(8, 8));
    makePage(files.filePath(QStringLiteral("nowhere/libZelcor.so")));
    EXPECT_FALSE(page->hasLibrary());
    page->show();
    ASSERT_NE(itemOf(QStringLiteral("a/b")), nullptr);
    QSignalSpy chosen(page->tree(), &QDirTreeWidget::CurFolderChangedSignal);
    page->onDirectoryChange(at(QStringLiteral("a")));
    EXPECT_EQ(page->currentFolderText(), at(QStringLiteral("a")));
    // Calls the page's handler directly, since without a library no callback can reach it.
    page->onThumbDbClick(a, 1);
    EXPECT_EQ(page->preview()->path(), a);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(DirectoryPageWithoutLibraryTest, TheThumbnailAreaSaysTheLibraryIsMissingInThePagesLanguage)
{
    const QString notALibrary = files.filePath(QStringLiteral("plain/libZelcor.so"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(notALibrary).path()));
    {
        // The block closes the file, so its text is on disk before the page tries to load it.
        QFile f(notALibrary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    const struct
    {
        QString library;
        bool noted;
    } cases[] = {
        {files.filePath(QStringLiteral("nowhere/libZelcor.so")), true},
        {notALibrary, true},
        {QString::fromLocal8Bit(qgetenv("FAKE_ZELCOR_LIB")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.library));
        ASSERT_TRUE(LoadLanguage(QStringLiteral("1")));
        makePage(c.library);
        page->show();
        QLabel *note = page->libraryMissingNote();
        // With a working library there is no note at all, rather than a hidden one, so the pointer
        // is null.
        ASSERT_EQ(note != nullptr, c.noted);
        if (note) {
            EXPECT_TRUE(note->isVisibleTo(page.get()));
            // It covers the thumbnail area, where the thumbnails would be.
            EXPECT_EQ(note->mapTo(page.get(), note->rect().topLeft()), page->host()->pos());
            EXPECT_EQ(note->size(), page->host()->size());
            EXPECT_EQ(note->text(), QStringLiteral("The thumbnails cannot be shown: the thumbnail library %1 is missing "
                                                   "or cannot be loaded. Install the program again")
                                        .arg(c.library));
            ASSERT_TRUE(LoadLanguage(QStringLiteral("0")));
            // Loading the texts does not touch a label already on screen; the page sets the note
            // again here and has to put the library's path back in.
            page->setLanguage(0);
            EXPECT_TRUE(note->text().startsWith(QStringLiteral("无法显示缩略图"))) << qPrintable(note->text());
            EXPECT_TRUE(note->text().contains(c.library));
        }
        EXPECT_TRUE(messages().isEmpty());
        page.reset();
    }
    ASSERT_TRUE(LoadLanguage(QStringLiteral("1")));
}

TEST_F(DirectoryPageWithoutLibraryTest, DecoyInTheCurrentDirectoryIsNeverLoaded)
{
    // The current directory holds a library of the right name; only the program folder's
    // (the test's own folder) may be taken, and a relative name never.
    const QString decoy = files.filePath(QStringLiteral("libZelcor.so"));
    ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(qgetenv("FAKE_ZELCOR_LIB")), decoy));
    // An empty path stands for the library in the program's folder. Whether one lies there depends
    // on how the tests are set up, so the expected result is worked out here.
    const bool programHasOne =
        QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/libZelcor.so"));
    const QString before = QDir::currentPath();
    // From here on a relative name would lead to the decoy. The directory belongs to the whole
    // process and is put back before the last checks.
    ASSERT_TRUE(QDir::setCurrent(files.path()));
    const struct { QString path; bool loads; } cases[] = {
        {QString(), programHasOne}, {QStringLiteral("libZelcor.so"), false}, {QStringLiteral("./libZelcor.so"), false}};
    for (const auto &c : cases) {
        makePage(c.path);
        EXPECT_EQ(page->hasLibrary(), c.loads) << qPrintable(c.path);
        page.reset();
    }
    QDir::setCurrent(before);
    // Lists the files mapped into this process, so a decoy still loaded shows up even if the page
    // reports that it has no library.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains(QFile::encodeName(decoy)));
}

} // namespace
