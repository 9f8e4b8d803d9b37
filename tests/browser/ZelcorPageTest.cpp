/*
 * Drives a folder page from its thumbnail list to the picture viewer, and adds a folder through
 * its tree. The helpers find the list by object name and read each row's path from its model, so
 * what is compared is the order of display. The list's contents are polled for rather than read
 * once. The steps build on each other: the inner picture can be opened only after the descent into
 * its folder.
 */
#include "DirectoryFixture.h"

#include "ZelcorThumbItem.h"

#include <QListView>

namespace {

// The page over the real thumbnail library.
class ZelcorPageTest : public DirectoryFixture
{
protected:
    QListView *view() const { return page->host()->findChild<QListView *>(QStringLiteral("zelcorThumbView")); }
    // Without a view this is 0, so shown() returns an empty list and pathOf() is not reached.
    int count() const { return view() ? view()->model()->rowCount() : 0; }
    QString pathOf(int row) const
    {
        return QString::fromUtf8(view()->model()->index(row, 0).data(ZelcorThumbItem::PathRole).toByteArray());
    }

    QStringList shown() const
    {
        QStringList out;
        for (int i = 0; i < count(); ++i)
            out << pathOf(i);
        return out;
    }

    bool showsExactly(const QStringList &paths) { return waitUntil([&] { return shown() == paths; }); }

    void doubleClick(const QString &path)
    {
        for (int i = 0; i < count(); ++i)
            if (pathOf(i) == path) {
                // The signal is emitted directly, so the item need not be scrolled into sight or
                // hit by a pointer.
                emit view()->doubleClicked(view()->model()->index(i, 0));
                return;
            }
        ADD_FAILURE() << "no item for " << qPrintable(path);
    }
};

TEST_F(ZelcorPageTest, DoubleClicksDescendAndOpenTheViewerAndNewFolderShows)
{
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("sub"))));
    const QString top = save(QStringLiteral("work/top.png"), Quadrants(64, 48));
    const QString inner = save(QStringLiteral("work/sub/in ner.png"), Quadrants(48, 64));
    makePage(QString::fromLocal8Bit(qgetenv("ZELCOR_LIB")));
    ASSERT_TRUE(page->hasLibrary());
    window->show();
    page->show();
    ASSERT_NE(view(), nullptr);
    ASSERT_TRUE(showsExactly({at(QStringLiteral("sub")), top})) << qPrintable(shown().join(", "));

    doubleClick(at(QStringLiteral("sub")));
    ASSERT_TRUE(showsExactly({inner})) << qPrintable(shown().join(", "));
    EXPECT_EQ(page->currentFolderText(), at(QStringLiteral("sub")));

    QFullSrcnImageView *viewer = page->viewer();
    doubleClick(inner);
    ASSERT_TRUE(waitUntil([&] { return viewer->isVisible(); }));
    EXPECT_EQ(viewer->path(), inner);
    EXPECT_EQ(page->preview()->path(), inner);

    // A new folder under the top item is made and the work folder shown again with it.
    viewer->hide();
    mouse(page->tree()->viewport(), QEvent::MouseButtonPress,
          page->tree()->visualItemRect(page->tree()->topLevelItem(0)).center());
    // The name has to be queued before onCreateDir(), which asks for it while it runs.
    answerNames({QStringLiteral("new")});
    page->tree()->onCreateDir();
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("new"))).isDir());
    EXPECT_TRUE(showsExactly({at(QStringLiteral("new")), at(QStringLiteral("sub")), top}))
        << qPrintable(shown().join(", "));
    EXPECT_TRUE(messages().isEmpty());
}

} // namespace
