/*
 * Drives the thumbnail library through its exported calls inside a Qt host widget and checks the
 * outcome from two sides: the rows and pixels of its list view, and the calls its callbacks leave
 * in a recorder. An add returns before its picture is decoded, so the tests wait with settled() or
 * waitUntil() before they compare a decoded state. The recorder is shared by all that happens
 * within a test, so its calls are cleared before a new action is judged. To list a folder again, a
 * test stops adds, removes the rows and restarts, in that order, before it adds anew.
 */
#include "HostilePictures.h"
#include "PictureDecoder.h"
#include "ZelcorFixture.h"
#include "ZelcorThumbView.h"

#include <QBuffer>
#include <QImageReader>
#include <QScopeGuard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = ZelcorThumbItem::Kind;
using State = ZelcorThumbItem::State;

// Picks the calls of one kind out of the recorder, in the order they came. A click followed by a
// double click leaves "click" and "db" records in the same list, so a test that judges one kind
// filters out the other first.
std::vector<ZelcorCall> only(const std::vector<ZelcorCall>& calls, const std::string& what)
{
    std::vector<ZelcorCall> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [&](const ZelcorCall& c) { return c.what == what; });
    return out;
}

class ZelcorTest : public ZelcorFixture {
protected:
    // Opens the context menu over a row, or over empty space for row -1.
    QMenu* menuAt(int row)
    {
        // Returns the menu left open by a context menu event, or null when none was opened. This
        // works with a menu that does not block: one run by exec() would keep sendEvent from
        // returning until it was closed.
        QListView* v = view();
        // Lets pending layout work run first, as visualRect depends on where the items have been
        // placed.
        pumpEvents(30);
        // A row is hit at its centre. Row -1 takes a point 5 pixels in from the bottom right
        // corner, which counts as empty space as long as the rows do not reach that corner.
        const QPoint pos = row >= 0 ? v->visualRect(at(row)).center()
                                    : QPoint(v->viewport()->width() - 5, v->viewport()->height() - 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, v->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(v->viewport(), &event);
        QMenu* menu = v->findChild<QMenu*>("zelcorItemMenu");
        return menu;
    }

    // Gives object names and not texts, so that a check on which actions are offered holds in
    // whatever language was set before.
    static QStringList actionNames(QMenu* menu)
    {
        QStringList names;
        for (QAction* a : menu->actions())
            names << a->objectName();
        return names;
    }
};

TEST_F(ZelcorTest, ExportsExactlyTheFourteenFunctions)
{
    QProcess nm;
    // With -D, nm reads the dynamic symbol table, which is what a loading program can link to;
    // --defined-only leaves out the symbols the library itself imports.
    nm.start("nm", {"-D", "--defined-only", lib->path()});
    ASSERT_TRUE(nm.waitForFinished(20000));
    QSet<QString> names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        // A defined symbol prints as address, type and name, so a line of three fields has the
        // name at index 2. The empty piece after the last newline gives one field and is passed
        // over.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3)
            names.insert(QString::fromLatin1(fields[2]));
    }
    const QSet<QString> expected{"zqcCreateThumbnail", "zqcInitLib",     "zqcSetDbClick",   "zqcSetLclk",
                                 "zqcSetUpdate",       "zqcSetEdit",     "zqcSetOcr",       "zqcReSizes",
                                 "zqcSetLanguage",     "zqcRclk",        "zqcStopAddimage", "zqcRemoveAll",
                                 "zqcRestartThread",   "zqcAddImages"};
    // Sets are compared, so an extra export fails the test just as a missing one does, while the
    // order nm prints them in does not matter.
    EXPECT_EQ(names, expected);
}

TEST_F(ZelcorTest, UnknownHandlesAndBadArgumentsAreRefused)
{
    makeImage("a.png", {20, 20});
    QWidget other;
    // A handle that is created but not initialised, for the cases that need a known handle without
    // a view.
    const int fresh = lib->createThumbnail();
    ASSERT_GT(fresh, 0);
    EXPECT_NE(fresh, handle);

    struct Case {
        const char* what;
        std::function<int()> call;
    };
    // a.png exists, so a refusal in the handle cases cannot come from the path. The order counts
    // too: "add before init" runs last, after two failed inits on the same handle, and so also
    // shows that a refused init does not leave it usable.
    const std::vector<Case> cases{
        {"add to handle 0", [&] { return lib->addImages(0, path("a.png").constData()); }},
        {"add to an unknown handle", [&] { return lib->addImages(handle + 1000, path("a.png").constData()); }},
        {"remove on an unknown handle", [&] { return lib->removeAll(-5, 0); }},
        {"callback on an unknown handle", [&] { return lib->setEdit(handle + 1000, &ZelcorRecorder::edit, nullptr); }},
        {"add a null path", [&] { return lib->addImages(handle, nullptr); }},
        {"add an empty path", [&] { return lib->addImages(handle, ""); }},
        {"add a missing file", [&] { return add("missing.png"); }},
        {"init with no host", [&] { return lib->initLib(fresh, 0, 0, 0, 0); }},
        {"init with a window id nobody has", [&] { return lib->initLib(fresh, 0x7ffffff0u, 0, 0, 0); }},
        {"init twice", [&] { return lib->initLib(handle, static_cast<uintptr_t>(other.winId()), 0, 0, 0); }},
        {"add before init", [&] { return lib->addImages(fresh, path("a.png").constData()); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), -1) << c.what;
    // The refusals must leave no trace: no row in the working view, and no list view planted in
    // the second widget by the repeated init.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(other.findChild<QListView*>(), nullptr);

    // The handle dies with its host.
    host.reset();
    EXPECT_EQ(lib->addImages(handle, path("a.png").constData()), -1);
    EXPECT_EQ(lib->reSizes(handle, 0, 0), -1);
    EXPECT_EQ(lib->setDbClick(handle, &ZelcorRecorder::dbClick, &rec), -1);
}

// The entries are added in an order that sorting by name would change (a.png would come first), so
// a view that sorts its rows fails here.
TEST_F(ZelcorTest, ItemsFollowCallOrderAndShowWhatEachEntryIs)
{
    makeFolder("sub");
    makeImage("b.png", {300, 200});
    makeFile("notes.txt", "plain words, no picture\n");
    makeImage("a.png", {40, 60});
    for (const char* name : {"sub", "b.png", "notes.txt", "a.png"})
        ASSERT_EQ(add(name), 0) << name;

    ASSERT_TRUE(settled());
    const std::vector<ZelcorRow> r = rows();
    // Stops the test on a wrong count, since the loop below uses the row index on the expected
    // list.
    ASSERT_EQ(r.size(), 4u);
    const std::vector<std::pair<const char*, int>> expected{
        {"sub", Kind::Folder}, {"b.png", Kind::Picture}, {"notes.txt", Kind::File}, {"a.png", Kind::Picture}};
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].text, expected[i].first);
        EXPECT_EQ(r[i].path, path(expected[i].first));
        EXPECT_EQ(r[i].kind, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(r[1].state, State::Decoded);
    EXPECT_EQ(r[3].state, State::Decoded);
    // The thumbnail fits the box and keeps the picture's shape.
    const QSize thumb = at(1).data(Qt::DecorationRole).value<QIcon>().availableSizes().value(0);
    // 300 x 200 in a box of 128: the width becomes 128 and the height 200 * 128 / 300 = 85.3, cut
    // to 85.
    EXPECT_EQ(thumb, QSize(128, 85));
}

TEST_F(ZelcorTest, ClicksReportFoldersAndPicturesOnly)
{
    makeFolder("sub");
    makeImage("p.png", {30, 30});
    makeFile("notes.txt", "text");
    for (const char* name : {"sub", "p.png", "notes.txt"})
        ASSERT_EQ(add(name), 0);
    ASSERT_TRUE(settled());

    struct Case {
        int row;
        std::vector<ZelcorCall> db;
    };
    // The number in a "db" record tells a folder (0) from a picture (1). The text file expects an
    // empty list: a double click on it is not reported.
    const std::vector<Case> cases{
        {0, {{"db", path("sub").toStdString(), 0}}},
        {1, {{"db", path("p.png").toStdString(), 1}}},
        {2, {}},
    };
    for (const Case& c : cases) {
        rec.calls.clear();
        mouseOn(c.row, false);
        mouseOn(c.row, true);
        // Gives callbacks time to arrive through the event loop. For the text file this is also
        // the time in which an unwanted "db" record would show up.
        pumpEvents(50);
        EXPECT_EQ(only(rec.calls, "db"), c.db) << "row " << c.row;
        // The click and double click together must leave exactly one "click" record. It carries 1
        // on all three rows, the folder included, unlike the 0 in the folder's "db" record.
        EXPECT_EQ(only(rec.calls, "click"),
                  (std::vector<ZelcorCall>{{"click", path(at(c.row).data().toString()).toStdString(), 1}}))
            << "row " << c.row;
    }
}

TEST_F(ZelcorTest, ItemMenuCallsOutInTheChosenLanguage)
{
    makeImage("p.png", {30, 30});
    makeFolder("sub");
    ASSERT_EQ(add("p.png"), 0);
    ASSERT_EQ(add("sub"), 0);
    ASSERT_TRUE(settled());

    // Code 1 comes first, so the English texts expected after it show that the language really
    // changes back. Codes 0, 2 and 13 are accepted as well and give English.
    const std::vector<std::pair<int, QStringList>> languages{
        {1, {"编辑", "识别文字", "刷新"}},
        {3, {"Edit", "Recognize text", "Refresh"}},
        {0, {"Edit", "Recognize text", "Refresh"}},
        {2, {"Edit", "Recognize text", "Refresh"}},
        {13, {"Edit", "Recognize text", "Refresh"}},
    };
    for (const auto& [code, texts] : languages) {
        ASSERT_EQ(lib->setLanguage(handle, code), 0);
        QMenu* menu = menuAt(0);
        ASSERT_NE(menu, nullptr);
        QStringList shown;
        for (QAction* a : menu->actions())
            shown << a->text();
        EXPECT_EQ(shown, texts) << "code " << code;
        // The menus share one object name, so the closed one has to be gone before menuAt searches
        // again, or the old texts could be read. The pumped events give its removal time to
        // happen.
        menu->close();
        pumpEvents(10);
    }

    const std::string picture = path("p.png").toStdString();
    struct Case {
        int row;
        const char* action;
        ZelcorCall expected;
    };
    // Row 0 is the picture, row 1 the folder and -1 empty space. Edit and ocr carry the picture's
    // path; refresh carries an empty one wherever the menu was opened.
    const std::vector<Case> cases{
        {0, "edit", {"edit", picture, 0}},
        {0, "ocr", {"ocr", picture, 0}},
        {0, "refresh", {"update", "", 0}},
        {1, "refresh", {"update", "", 0}},
        {-1, "refresh", {"update", "", 0}},
    };
    for (const Case& c : cases) {
        rec.calls.clear();
        QMenu* menu = menuAt(c.row);
        ASSERT_NE(menu, nullptr);
        QAction* action = menu->findChild<QAction*>(c.action);
        ASSERT_NE(action, nullptr) << c.action;
        // trigger() runs directly connected handlers before it returns, so a callback made inside
        // the handler would already be in the recorder at the check below.
        action->trigger();
        menu->close();
        // Called out later, not from inside the menu's handler.
        EXPECT_TRUE(rec.calls.empty());
        ASSERT_TRUE(waitUntil([&] { return !rec.calls.empty(); }, 2000)) << c.action;
        // Compares the whole record list, so a second callback of another kind fails too.
        EXPECT_EQ(rec.calls, std::vector<ZelcorCall>{c.expected}) << c.action << " on row " << c.row;
    }
    // A right press handed over by the host, relative to the origin given at init.
    QListView* v = view();
    const QPoint onPicture = v->viewport()->mapTo(host.get(), v->visualRect(at(0)).center());
    // rclk takes points shifted by the origin given at init, so 310 and 23 are added to the host's
    // coordinates. A point at (64, 50) in the host goes out as (374, 73).
    ASSERT_EQ(lib->rclk(handle, onPicture.x() + 310, onPicture.y() + 23), 0);
    QMenu* pressed = v->findChild<QMenu*>("zelcorItemMenu");
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(actionNames(pressed), (QStringList{"edit", "ocr", "refresh"}));
    pressed->close();
    pumpEvents(10);
    // Selects a row first, since the check that a press on empty space clears the selection would
    // otherwise pass with nothing to clear.
    v->setCurrentIndex(at(0));
    ASSERT_FALSE(v->selectionModel()->selectedIndexes().isEmpty());
    // A press handed over on empty space opens no menu, whereas the view's own context menu event
    // there offers refresh.
    ASSERT_EQ(lib->rclk(handle, host->width() - 5 + 310, host->height() - 5 + 23), 0);
    EXPECT_TRUE(v->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(v->findChild<QMenu*>("zelcorItemMenu"), nullptr);

    // Folders and empty space offer nothing to edit or recognise.
    for (int row : {1, -1}) {
        QMenu* menu = menuAt(row);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(actionNames(menu), QStringList{"refresh"}) << "row " << row;
        menu->close();
        pumpEvents(10);
    }
}

TEST_F(ZelcorTest, BadPicturesKeepAPlaceholderAndNamesRoundTrip)
{
    QByteArray noise(4096, '\0');
    // The values stay between 0 and 250, so no byte is 0xFF and the noise holds no JPEG marker at
    // all.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 131 + 7) % 251);
    // A bitmap header claiming 100000 x 100000 pixels, and nothing after it.
    QByteArray huge(54, '\0');
    // Writes a number with its lowest byte first, as bitmap headers store it: 100000 is 0x186A0
    // and becomes A0 86 01 00.
    auto put32 = [&](int at, quint32 v) {
        for (int b = 0; b < 4; ++b)
            huge[at + b] = char((v >> (8 * b)) & 0xff);
    };
    huge[0] = 'B';
    huge[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 100000);
    put32(22, 100000);
    huge[26] = 1;
    // At 24 bits a pixel the header claims 30 GB of pixels in a file of 54 bytes, so a decoder
    // that allocates by the claim alone would ask for all of it.
    huge[28] = 24;
    QImage good(400, 300, QImage::Format_RGB32);
    good.fill(Qt::darkGreen);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(good.save(&buffer, "JPG"));
    }

    struct Case {
        QString name;
        QByteArray bytes;
        int state;
    };
    // Kind goes by name and state by content: all six are expected as pictures, while four of them
    // fail to decode. The last two carry intact data and test their names, one with characters
    // outside ASCII and one with a double space that must not be collapsed.
    const std::vector<Case> cases{
        {"corrupt.jpg", noise, State::Failed},
        {"empty.png", {}, State::Failed},
        {"over limit.bmp", huge, State::Failed},
        {"half.jpg", jpeg.left(jpeg.size() / 8), State::Failed},
        {QStringLiteral("Über Bild 图 1.jpg"), jpeg, State::Decoded},
        {"with  two spaces.jpg", jpeg, State::Decoded},
    };
    for (const Case& c : cases) {
        makeFile(c.name, c.bytes);
        // Even a file that cannot be decoded is accepted with 0; the failure shows later as the
        // row's state.
        ASSERT_EQ(add(c.name), 0) << c.name.toStdString();
    }
    ASSERT_TRUE(settled(5000));
    const std::vector<ZelcorRow> r = rows();
    ASSERT_EQ(r.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(r[i].text, cases[i].name);
        EXPECT_EQ(r[i].path, path(cases[i].name));
        EXPECT_EQ(r[i].kind, Kind::Picture) << cases[i].name.toStdString();
        EXPECT_EQ(r[i].state, cases[i].state) << cases[i].name.toStdString();
    }
    // A pipe named like a picture is no picture, and does not hold a decode thread.
    ASSERT_EQ(mkfifo(path("pipe.jpg").constData(), 0600), 0);
    ASSERT_EQ(add("pipe.jpg"), 0);
    // Opening a pipe for reading blocks until something opens it for writing, which nothing does
    // here. A thread that tried would stay stuck.
    ASSERT_TRUE(settled(5000));
    EXPECT_EQ(rows().back().kind, Kind::File);

    // A name that is no valid UTF-8 still decodes and comes back byte for byte.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/raw\xff name.jpg";
    {
        // Written with the raw bytes through stdio, because a QString name is encoded as UTF-8 on
        // its way to the disk and would not yield a lone 0xFF.
        std::FILE* f = std::fopen(raw.constData(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(jpeg.constData(), 1, size_t(jpeg.size()), f);
        std::fclose(f);
    }
    ASSERT_EQ(lib->addImages(handle, raw.constData()), 0);
    ASSERT_TRUE(settled(5000));
    EXPECT_EQ(rows().back().state, State::Decoded);
    EXPECT_EQ(rows().back().path, raw);

    // Rows 4 and 5 are the two names with unusual characters. A row number is also an index into
    // cases here, as rows follow the order of the adds and none were removed.
    for (int row : {4, 5}) {
        rec.calls.clear();
        mouseOn(row, false);
        mouseOn(row, true);
        ASSERT_TRUE(waitUntil([&] { return !only(rec.calls, "db").empty(); }, 2000));
        EXPECT_EQ(only(rec.calls, "db").front().path, path(cases[row].name).toStdString());
    }
}

TEST_F(ZelcorTest, HostilePicturesAreRefusedOrDecodedAtTheThumbnailsScale)
{
    // Each generated one claims a 16000 x 16000 picture in a few bytes (only the cut baseline
    // JPEG can be shown, at an eighth of its size), or holds more than it announces (an icon's
    // embedded PNG, a WebP: no picture the decoder reads, yet a picture by its name).
    std::vector<HostilePictures::Case> cases = HostilePictures::all();
    for (HostilePictures::Case& c : HostilePictures::beyondTheirClaims())
        cases.push_back(std::move(c));
    // As in the program, whose own limit for Qt's readers is a picture's budget.
    const auto restore = qScopeGuard([limit = QImageReader::allocationLimit()] { QImageReader::setAllocationLimit(limit); });
    // The limit holds for the whole process, so the guard above takes the old value before this
    // line changes it and puts it back for the tests that follow.
    QImageReader::setAllocationLimit(PictureDecoder::kAllocationLimitMb);
    for (size_t i = 0; i < cases.size(); ++i) {
        // The two-digit index keeps names apart when cases share a suffix: case 3 with suffix png
        // becomes 03.png.
        const QString name = QStringLiteral("%1.%2").arg(i, 2, 10, QLatin1Char('0')).arg(cases[i].suffix);
        makeFile(name, cases[i].bytes);
        ASSERT_EQ(add(name), 0) << cases[i].name.toStdString();
    }
    ASSERT_TRUE(settled(30000));
    const std::vector<ZelcorRow> r = rows();
    ASSERT_EQ(r.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(r[i].kind, Kind::Picture) << cases[i].name.toStdString();
        // A case without a stated outcome may end either way; for it the test asks that the row
        // settles and counts as a picture.
        if (cases[i].shown)
            EXPECT_EQ(r[i].state, *cases[i].shown ? State::Decoded : State::Failed) << cases[i].name.toStdString();
    }
}

TEST_F(ZelcorTest, StopRefusesAddsAndRestartFinishesWaitingDecodes)
{
    makeImage("big.jpg", {2400, 1800});
    makeImage("small.png", {20, 20});
    // One file added 24 times gives 24 rows, as duplicates are not merged. The large picture makes
    // it likely that decodes are still waiting when the stop comes.
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(add("big.jpg"), 0);
    ASSERT_EQ(lib->stopAddimage(handle), 0);
    // The file exists and was not added before, so the refusal comes from the stop. The count
    // below shows that no row was made for it.
    EXPECT_EQ(add("small.png"), -1);
    EXPECT_EQ(count(), 24);

    ASSERT_EQ(lib->restartThread(handle), 0);
    ASSERT_TRUE(settled());
    for (const ZelcorRow& r : rows())
        EXPECT_EQ(r.state, State::Decoded);

    // A clear drops late results; what comes after decodes as usual.
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(add("big.jpg"), 0);
    // Clears while decodes of the large picture may still be running. The small picture then takes
    // row 0, where a late result matched by row number alone would land.
    ASSERT_EQ(lib->removeAll(handle, 1), 0);
    ASSERT_EQ(add("small.png"), 0);
    ASSERT_TRUE(settled());
    // Leaves time for a late result to arrive after the view has settled, so that the checks below
    // would see it.
    pumpEvents(100);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].state, State::Decoded);
    // The reserved argument never touches the files.
    EXPECT_TRUE(QFile::exists(dir.filePath("big.jpg")));
}

// A folder of many more pictures than the view keeps thumbnails for: thumbnails are made for the
// rows around those in sight and kept within the budget; the rows scrolled to get theirs, and
// those let go are made again when scrolled back to.
TEST_F(ZelcorTest, ThumbnailsStayWithinTheBudgetAndComeBackWhenScrolledTo)
{
    // The memory of a thumbnail that fills the box, at 4 bytes a pixel. With a side of 128 that is
    // 65,536 bytes.
    constexpr int kThumbBytes = ZelcorThumbView::kThumbSide * ZelcorThumbView::kThumbSide * 4;
    constexpr int kKept = int(ZelcorThumbView::kCacheBytes / kThumbBytes);
    // Twice as many files as the budget holds, so keeping a thumbnail for all of them is
    // impossible.
    const int files = kKept * 2;
    // A square picture fills the whole thumbnail box. A narrower one would take fewer bytes, more
    // than kKept of them would fit, and the counts below would not hold.
    const QByteArray first = makeImage("p0000.png", {200, 200});
    // Hard links give one picture on disk many names, which saves encoding and writing it again
    // for each row.
    for (int i = 1; i < files; ++i)
        ASSERT_EQ(::link(first.constData(), path(QStringLiteral("p%1.png").arg(i, 4, 10, QLatin1Char('0'))).constData()), 0);
    for (int i = 0; i < files; ++i)
        ASSERT_EQ(add(QStringLiteral("p%1.png").arg(i, 4, 10, QLatin1Char('0'))), 0);
    ASSERT_EQ(count(), files);

    QListView* v = view();
    const auto inSight = [&] {
        std::vector<int> out;
        for (int i = 0; i < count(); ++i)
            if (v->visualRect(at(i)).intersects(v->viewport()->rect()))
                out.push_back(i);
        return out;
    };
    const auto stateOf = [&](int row) { return at(row).data(ZelcorThumbItem::StateRole).toInt(); };
    // No row in sight counts as not ready. Without that test, all_of over an empty list would be
    // true and end the wait before the layout is done.
    const auto sightDecoded = [&] {
        const std::vector<int> rows = inSight();
        return !rows.empty()
               && std::all_of(rows.begin(), rows.end(), [&](int r) { return stateOf(r) == State::Decoded; });
    };
    const auto decoded = [&] {
        int n = 0;
        for (int i = 0; i < count(); ++i)
            n += stateOf(i) == State::Decoded;
        return n;
    };
    // Those around the rows in sight are made, and no more.
    ASSERT_TRUE(waitUntil([&] { return sightDecoded() && decoded() >= ZelcorThumbView::kWantedRows; }, 30000))
        << decoded();
    // The wait above ends once enough thumbnails exist. This pause lets surplus ones arrive, so
    // the equality below is a real upper bound.
    pumpEvents(200);
    EXPECT_EQ(decoded(), ZelcorThumbView::kWantedRows);
    EXPECT_EQ(stateOf(files - 1), State::Pending);

    v->scrollToBottom();
    ASSERT_TRUE(waitUntil(sightDecoded, 30000)) << "the rows scrolled to got no thumbnails";
    // The limit says nothing until the budget has been filled, so the test waits for kKept
    // thumbnails before it checks that there are no more.
    ASSERT_TRUE(waitUntil([&] { return decoded() >= kKept; }, 30000)) << decoded();
    pumpEvents(200);
    EXPECT_LE(decoded(), kKept) << "more thumbnails kept than the budget holds";
    EXPECT_EQ(stateOf(0), State::Pending) << "the first rows are let go";

    v->scrollToTop();
    // Row 0 was pending at the bottom, so its thumbnail can be back only if it was made again.
    ASSERT_TRUE(waitUntil(sightDecoded, 30000)) << "the rows scrolled back to got no thumbnails again";
    EXPECT_LE(decoded(), kKept);
}

// A folder listed again shows the thumbnails still kept at once; a file written again since gets
// a thumbnail of what it holds now.
TEST_F(ZelcorTest, AFolderListedAgainShowsKeptThumbnailsAtOnceAndNewContentAnew)
{
    // Reads the middle pixel at the icon's own first size, so no scaling blends the colour.
    const auto colourAt = [&](int row) {
        const QIcon icon = at(row).data(Qt::DecorationRole).value<QIcon>();
        const QImage shown = icon.pixmap(icon.availableSizes().value(0)).toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    const auto write = [&](const QString& name, QColor colour) {
        // Both versions of a file have the same dimensions and differ in colour alone, so the
        // picture's size cannot give the change away.
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(dir.filePath(name)));
    };
    write("kept.png", Qt::red);
    write("changed.png", Qt::red);
    ASSERT_EQ(add("kept.png"), 0);
    ASSERT_EQ(add("changed.png"), 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(colourAt(1), QColor(Qt::red));

    ASSERT_EQ(lib->stopAddimage(handle), 0);
    ASSERT_EQ(lib->removeAll(handle, 0), 0);
    ASSERT_EQ(lib->restartThread(handle), 0);
    write("changed.png", Qt::blue);
    ASSERT_EQ(add("kept.png"), 0);
    ASSERT_EQ(add("changed.png"), 0);
    // Read right after the adds, before any wait for decodes.
    EXPECT_EQ(rows()[0].state, State::Decoded) << "a kept thumbnail waits for a decode";
    EXPECT_EQ(colourAt(0), QColor(Qt::red));
    ASSERT_TRUE(settled());
    EXPECT_EQ(colourAt(1), QColor(Qt::blue)) << "the thumbnail shows what the file no longer holds";
}

// Resident memory of this process now, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    // A result of -1 means that the status file could not be opened or has no such line.
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line gives kilobytes after a label of six characters: "VmRSS:  51200 kB" is cut to
    // "51200" and comes out as 50 MB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// Progressive JPEGs, whose decodes take many pieces of tens of megabytes each: once their
// thumbnails settled, the process holds about what it held before; what the decodes freed went
// back to the system, not only to the decode threads' own arenas.
TEST_F(ZelcorTest, WhatLargeDecodesFreeGoesBack)
{
    const QByteArray progressive = HostilePictures::noiseJpeg(4000, 3000, true);
    constexpr int kPictures = 6;
    for (int i = 0; i < kPictures; ++i)
        makeFile(QStringLiteral("noisy%1.jpg").arg(i), progressive);
    pumpEvents(100);
    // Taken after the files are written and with the encoded bytes still in memory. They stay
    // there until the test ends, so they count in both readings and cancel out.
    const double before = residentMb();
    for (int i = 0; i < kPictures; ++i)
        ASSERT_EQ(add(QStringLiteral("noisy%1.jpg").arg(i)), 0);
    ASSERT_TRUE(settled(120000));
    for (const ZelcorRow& r : rows())
        EXPECT_EQ(r.state, State::Decoded) << r.path.constData();
    // Decode threads may still be freeing memory when the last row settles, so the second reading
    // waits a little.
    pumpEvents(500);
    const double after = residentMb();
    // The thumbnails take 0.4 MB; the decodes took over 200 MB at once.
    EXPECT_LT(after - before, 48) << before << " MB before, " << after << " MB after";
}

// Every entry shows its whole mark or thumbnail and its name below it, whatever entry the folder
// begins with: a view takes the size of all its items from the first one's look.
TEST_F(ZelcorTest, EveryTileShowsItsMarkAndNameWhateverComesFirst)
{
    struct Entry {
        const char* what;
        QString name;
        QByteArray bytes; // null: a folder
    };
    const std::vector<Entry> entries{
        {"a picture refused for its size", QStringLiteral("deep scan of the page.png"),
         HostilePictures::flatPng(6000, 4000, 16, 0)},
        {"an empty file", QStringLiteral("empty photo.jpg"), QByteArray("")},
        {"a text named as a picture", QStringLiteral("notes.png"), QByteArray("a few words\n")},
        {"a folder", QStringLiteral("lesson 12"), QByteArray()},
        {"a picture", QStringLiteral("board.jpg"), QByteArray("jpeg")},
    };
    for (const Entry& e : entries) {
        // Null and empty differ here: QByteArray() marks a folder, while QByteArray("") is an
        // empty file. A test with isEmpty() would turn the empty photo into a folder.
        if (e.bytes.isNull())
            makeFolder(e.name);
        else if (e.bytes == "jpeg")
            makeImage(e.name, {320, 240});
        else
            makeFile(e.name, e.bytes);
    }
    QListView* v = view();
    ASSERT_NE(v, nullptr);
    for (size_t first = 0; first < entries.size(); ++first) {
        SCOPED_TRACE(std::string(entries[first].what) + " first");
        ASSERT_EQ(lib->stopAddimage(handle), 0);
        ASSERT_EQ(lib->removeAll(handle, 0), 0);
        ASSERT_EQ(lib->restartThread(handle), 0);
        // Rotates the list so that every entry leads once. With first at 3 the order is 3, 4, 0,
        // 1, 2: folder, picture, refused picture, empty file, text.
        for (size_t i = 0; i < entries.size(); ++i)
            ASSERT_EQ(add(entries[(first + i) % entries.size()].name), 0);
        ASSERT_TRUE(settled());
        // Laid out to the last entry.
        ASSERT_TRUE(waitUntil([&] { return v->visualRect(at(int(entries.size()) - 1)).isValid(); }, 5000));
        const QImage shown = v->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor base = v->palette().color(QPalette::Base);
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[(first + i) % entries.size()];
            SCOPED_TRACE(e.what);
            const QRect tile = v->visualRect(at(int(i)));
            ASSERT_TRUE(v->viewport()->rect().contains(tile)) << "out of sight";
            // What the entry needs: its mark as large as it is, its name in as many lines as it
            // takes at the tile's width (less the item's margins).
            const QSize mark = at(int(i)).data(Qt::DecorationRole).value<QIcon>().actualSize(v->iconSize());
            // The height of 1000 is just room to wrap in; the result is what the name needs. With
            // a mark 96 high and a name of two lines of 15, the tile must be at least 126 high.
            const int name = v->fontMetrics()
                                 .boundingRect(QRect(0, 0, tile.width() - 8, 1000), Qt::AlignHCenter | Qt::TextWordWrap,
                                               e.name)
                                 .height();
            EXPECT_GE(tile.height(), mark.height() + name) << "the mark and the name do not fit";
            EXPECT_GE(tile.width(), mark.width());
            // The name: ink below the mark.
            const QRect below(tile.left(), tile.top() + mark.height() + 1, tile.width(), tile.height() - mark.height() - 1);
            // Counts pixels more than 100 grey levels darker than the background: on white (255),
            // those under 155. This relies on dark text over a light base, and the threshold of 10
            // pixels ignores stray dots.
            int ink = 0;
            for (int y = below.top(); y <= below.bottom(); ++y)
                for (int x = below.left(); x <= below.right(); ++x)
                    if (qGray(shown.pixel(x, y)) < qGray(base.rgb()) - 100)
                        ++ink;
            EXPECT_GT(ink, 10) << "no name drawn";
        }
    }
}

TEST_F(ZelcorTest, ViewFollowsTheHost)
{
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->geometry(), host->rect());
    host->resize(523, 311);
    // The view takes its new size in answer to the host's resize, so events must run before its
    // geometry is read.
    pumpEvents(20);
    EXPECT_EQ(view()->geometry(), QRect(0, 0, 523, 311));
    // The call succeeds, yet the sizes passed to it do not change the view: the host's size
    // decides.
    EXPECT_EQ(lib->reSizes(handle, 400, 50), 0);
    EXPECT_EQ(view()->geometry(), QRect(0, 0, 523, 311));
}

} // namespace
