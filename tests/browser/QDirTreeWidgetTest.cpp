/*
 * Presses items of the folder tree and compares the emitted folder, the item texts and the folders
 * on disk, first on a tree of two nested folders, then on one of 5,000. The small tree is complete
 * before a test body starts; the large one is looked at while it is still filling. An item carries
 * its path relative to the work folder in whatsThis(0), empty for the root, and the checks of the
 * large tree's shape rest on that. Answers to dialogs and menus are queued before the action that
 * asks for them, because the action consumes them while it runs.
 */
#include "DirectoryFixture.h"

#include "ShellOpen.h"

#include <QPushButton>
#include <QTimer>

namespace {

// The tree as the page fills it; no thumbnail library is needed for it.
class DirTreeTest : public DirectoryFixture
{
protected:
    void SetUp() override
    {
        DirectoryFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("a/b"))));
        makePage(files.filePath(QStringLiteral("nowhere/libZelcor.so")));
        // The tests look up items at once, so the page must come back with its tree fully read.
        ASSERT_FALSE(page->isReadingTree());
        window->resize(1000, 700);
        window->show();
        page->show();
        tree = page->tree();
    }

    // Item rectangles are in viewport coordinates, so the item is scrolled into view first;
    // scrolling also opens its collapsed parents. Without this the centre could lie outside the
    // visible area and the press would miss.
    void press(QTreeWidgetItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        tree->scrollToItem(item);
        mouse(tree->viewport(), QEvent::MouseButtonPress, tree->visualItemRect(item).center(), button);
    }

    // Borrowed from the page, which owns it; not to be used once the page is gone.
    QDirTreeWidget *tree = nullptr;
};

TEST_F(DirTreeTest, FilledTreeAndClicksEmitTheFolder)
{
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), textOf("STRING_WorkContent"));
    QTreeWidgetItem *a = itemOf(QStringLiteral("a"));
    QTreeWidgetItem *b = itemOf(QStringLiteral("a/b"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->parent(), root);
    EXPECT_EQ(b->parent(), a);
    EXPECT_EQ(b->text(0), QStringLiteral("b"));

    // Alone: the page would expand the shown folder again.
    QObject::disconnect(tree, nullptr, page.get(), nullptr);
    QSignalSpy chosen(tree, &QDirTreeWidget::CurFolderChangedSignal);
    // Folder a appears twice in a row: pressing the item that is already chosen must emit again
    // and flip its expansion back.
    const struct { QTreeWidgetItem *item; QString folder; } cases[] = {
        {root, work()}, {a, at(QStringLiteral("a"))}, {a, at(QStringLiteral("a"))}, {b, at(QStringLiteral("a/b"))}};
    for (const auto &c : cases) {
        chosen.clear();
        const bool expanded = c.item->isExpanded();
        press(c.item);
        ASSERT_EQ(chosen.size(), 1) << qPrintable(c.folder);
        EXPECT_EQ(chosen.at(0).at(0).toString(), c.folder);
        EXPECT_EQ(tree->chosenItem(), c.item);
        EXPECT_NE(c.item->isExpanded(), expanded) << "a press toggles the item";
    }

    // Language change re-texts the menu and the name dialog.
    LoadLanguage(QStringLiteral("0"));
    // The texts were exchanged just before, but the menu and the dialog keep their old ones until
    // this call.
    tree->retranslateMenu();
    EXPECT_EQ(tree->menu()->actions().at(0)->text(), textOf("STRING_NewContent"));
    EXPECT_EQ(tree->nameDialog()->windowTitle(), textOf("STRING_ReNameContent"));
    EXPECT_EQ(tree->nameDialog()->okButton()->text(), textOf("STRING_MakeSure"));
    LoadLanguage(QStringLiteral("1"));
}

TEST_F(DirTreeTest, NewFolderNamesAreCheckedAndMade)
{
    using Names = std::deque<std::optional<QString>>;
    const QString bad = textOf("STRING_FailNewContent");
    // In the answers, an empty optional cancels the dialog while an empty string confirms it
    // without a name. The boxes are the message texts expected, in order. For the duplicate, b
    // already exists from SetUp, so one message appears and the second answer, c, is made.
    const struct {
        const char *what;
        Names answers;
        QStringList boxes;
        const char *made; // relative to a, or null
    } cases[] = {
        {"plain", Names{QStringLiteral("x")}, {}, "x"},
        {"spaces and accents", Names{QStringLiteral("é y")}, {}, "é y"},
        {"duplicate asks again", Names{QStringLiteral("b"), QStringLiteral("c")}, {textOf("STRING_ReNameTip")}, "c"},
        {"empty keeps the dialog", Names{QString(), QStringLiteral("d")}, {textOf("STRING_NameNoSpace")}, "d"},
        {"cancel", Names{std::nullopt}, {}, nullptr},
        {"slash", Names{QStringLiteral("../../evil")}, {bad}, nullptr},
        {"inner slash", Names{QStringLiteral("p/q")}, {bad}, nullptr},
        {"backslash", Names{QStringLiteral("..\\evil")}, {bad}, nullptr},
        {"dot", Names{QStringLiteral(".")}, {bad}, nullptr},
        {"dot dot", Names{QStringLiteral("..")}, {bad}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        press(itemOf(QStringLiteral("a")));
        ui.calls.clear();
        // Both the temporary root and folder a are listed, since "../../evil" seen from work/a
        // would land in the root. The lists are taken anew for each case because folders made by
        // earlier cases remain.
        const QStringList before = QDir(files.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                   + QDir(at(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const int children = itemOf(QStringLiteral("a"))->childCount();
        QSignalSpy chosen(tree, &QDirTreeWidget::CurFolderChangedSignal);
        answerNames(c.answers);
        tree->onCreateDir();
        EXPECT_EQ(messages(), c.boxes);
        const QStringList after = QDir(files.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                  + QDir(at(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (c.made) {
            const QString rel = QStringLiteral("a/") + QString::fromUtf8(c.made);
            EXPECT_TRUE(QFileInfo(at(rel)).isDir());
            ASSERT_NE(itemOf(rel), nullptr);
            EXPECT_EQ(itemOf(rel)->text(0), QString::fromUtf8(c.made));
            ASSERT_EQ(chosen.size(), 1);
            // The signal names the parent a, not the folder just made.
            EXPECT_EQ(chosen.at(0).at(0).toString(), at(QStringLiteral("a")));
            EXPECT_EQ(after.size(), before.size() + 1);
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(itemOf(QStringLiteral("a"))->childCount(), children);
            EXPECT_EQ(chosen.size(), 0);
        }
    }
}

TEST_F(DirTreeTest, MenuOpensOnlyAnExistingFolder)
{
    QStringList opened;
    // The handler takes the place of really opening the folder. It refers to the local list, so it
    // has to be removed before the test ends.
    ShellOpen::SetHandler([&](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
    // Queued before the press because the menu opens and is answered within it.
    ui.menuAnswers.push_back(textOf("STRING_OpenFiles"));
    press(itemOf(QStringLiteral("a/b")), Qt::RightButton);
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Menu).size(), 1u);
    EXPECT_EQ(opened, QStringList{at(QStringLiteral("a/b"))});

    ASSERT_TRUE(QDir(at(QStringLiteral("a/b"))).removeRecursively());
    // The item for a/b is still chosen in the tree although its folder has gone from the disk, so
    // the check has to be made at the moment of opening.
    tree->onOpenFolder();
    EXPECT_EQ(opened.size(), 1) << "a vanished folder is not handed on";
    ShellOpen::SetHandler({});
}

// A work folder of 5,000 subfolders: 50 of them, each with 99 of its own.
class LargeTreeTest : public DirectoryFixture
{
protected:
    static constexpr int kTop = 50;
    static constexpr int kUnder = 99;
    // 50 * (1 + 99) = 5000; the root item comes on top, so a full tree counts 5001.
    static constexpr int kFolders = kTop * (1 + kUnder);

    void SetUp() override
    {
        DirectoryFixture::SetUp();
        // Numbers are padded to two digits so that order by name equals order by number. Making
        // each leaf also makes its parent.
        for (int t = 0; t < kTop; ++t)
            for (int u = 0; u < kUnder; ++u)
                ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("d%1/s%2").arg(t, 2, 10, QLatin1Char('0')).arg(u, 2, 10, QLatin1Char('0')))));
        window->show();
    }

    // Returns while the tree is still being read; a test that needs it whole has to wait for it.
    void makeTreePage()
    {
        makePageReadingTree(files.filePath(QStringLiteral("nowhere/libZelcor.so")));
        page->show();
    }

    int items() const
    {
        // The iterator also visits items under collapsed parents, so expansion does not affect the
        // count.
        int n = 0;
        for (QTreeWidgetItemIterator it(page->tree()); *it; ++it)
            ++n;
        return n;
    }

    // Every folder under its own parent, each parent's children by name.
    void expectWholeTree() const
    {
        QDirTreeWidget *tree = page->tree();
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        EXPECT_EQ(items(), 1 + kFolders);
        EXPECT_EQ(root->childCount(), kTop);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString rel = (*it)->whatsThis(0);
            if (*it == root)
                continue;
            // For "d07/s98" the slash is at 3: the parent must be "d07" and the text "s98". For
            // "d07" there is none (-1): the parent is the root, and mid(0) gives the whole name.
            const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
            ASSERT_NE((*it)->parent(), nullptr) << qPrintable(rel);
            ASSERT_EQ((*it)->parent()->whatsThis(0), slash < 0 ? QString() : rel.left(slash)) << qPrintable(rel);
            EXPECT_EQ((*it)->text(0), rel.mid(slash + 1));
            if (slash < 0)
                EXPECT_EQ((*it)->childCount(), kUnder) << qPrintable(rel);
        }
        QTreeWidgetItem *d07 = root->child(7);
        EXPECT_EQ(d07->whatsThis(0), QStringLiteral("d07"));
        EXPECT_EQ(d07->child(kUnder - 1)->whatsThis(0), QStringLiteral("d07/s98"));
        EXPECT_EQ(tree->currentItem(), root);
        EXPECT_TRUE(root->isExpanded());
    }
};

// However the tree is built, it is read off the window's thread and filled a slice at a time: an
// event posted just before is served while the tree still lacks folders, and a folder shown
// meanwhile is expanded once its item comes.
TEST_F(LargeTreeTest, TheWindowAnswersWhileTheTreeFills)
{
    // The order matters: the first case makes the page that the other two refill.
    const struct {
        const char *what;
        std::function<void()> build;
    } cases[] = {
        {"with the page", [&] { makeTreePage(); }},
        {"again on the library's update", [&] { page->onThumbUpdate(); }},
        {"again for a new work folder", [&] { page->refreshWorkFolder(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int seen = -1;
        QObject probe;
        // Posted before the build but run only when waitUntil turns the event loop, so it records
        // how many items exist at that moment. The -1 above marks that it has not run yet.
        QMetaObject::invokeMethod(&probe, [&] { seen = items(); }, Qt::QueuedConnection);
        c.build();
        // Asked for before the folder's item is there; the page has to remember it and expand the
        // item later, without making it current.
        page->onDirectoryChange(at(QStringLiteral("d31")));
        ASSERT_TRUE(waitUntil([&] { return seen >= 0; }));
        EXPECT_LT(seen, 1 + kFolders) << "the window did not answer before the tree was full";
        ASSERT_TRUE(waitForTree(60000));
        expectWholeTree();
        ASSERT_NE(page->tree()->itemOfFolder(QStringLiteral("d31")), nullptr);
        EXPECT_TRUE(page->tree()->itemOfFolder(QStringLiteral("d31"))->isExpanded());
    }
}

// The page goes, as at the program's end, while the tree is half read: nothing of the walk reaches
// what is gone, and a new page reads the same tree whole.
TEST_F(LargeTreeTest, ThePageCanGoWhileTheTreeIsRead)
{
    makeTreePage();
    // Each turn of the window adds a slice: the tree is caught between its first folders and its last.
    ASSERT_TRUE(waitUntil([&] { return items() > 1; }, 60000));
    EXPECT_LT(items(), 1 + kFolders) << "the tree was full before the page could go";
    EXPECT_TRUE(page->isReadingTree());
    // Destroys the page between two slices. The second page then shows that the abandoned reading
    // left nothing that disturbs a new one.
    page.reset();

    makeTreePage();
    ASSERT_TRUE(waitForTree(60000));
    expectWholeTree();
}

} // namespace
