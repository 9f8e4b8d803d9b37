#include "DirectoryFixture.h"

#include "ShellOpen.h"

#include <QPushButton>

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
        window->resize(1000, 700);
        window->show();
        page->show();
        tree = page->tree();
    }

    void press(QTreeWidgetItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        tree->scrollToItem(item);
        mouse(tree->viewport(), QEvent::MouseButtonPress, tree->visualItemRect(item).center(), button);
    }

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
    ShellOpen::SetHandler([&](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
    ui.menuAnswers.push_back(textOf("STRING_OpenFiles"));
    press(itemOf(QStringLiteral("a/b")), Qt::RightButton);
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Menu).size(), 1u);
    EXPECT_EQ(opened, QStringList{at(QStringLiteral("a/b"))});

    ASSERT_TRUE(QDir(at(QStringLiteral("a/b"))).removeRecursively());
    tree->onOpenFolder();
    EXPECT_EQ(opened.size(), 1) << "a vanished folder is not handed on";
    ShellOpen::SetHandler({});
}

} // namespace
