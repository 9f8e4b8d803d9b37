// The folder tree's style sheet is one the toolkit reads: the chosen folder shows the sheet's
// translucent red, not the toolkit's own highlight, and no parser warning is printed.
#include "DirectoryFixture.h"

#include <QImage>

namespace {

QStringList g_treeWarnings;

void CollectTreeWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_treeWarnings << text;
}

class FolderTreeLook : public DirectoryFixture
{
};

TEST_F(FolderTreeLook, TheChosenFolderShowsTheSheetsColour)
{
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("a"))));
    g_treeWarnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(CollectTreeWarning);
    makePage(files.filePath(QStringLiteral("nowhere/libZelcor.so")));
    window->resize(1000, 700);
    window->show();
    page->show();
    QDirTreeWidget *tree = page->tree();
    QTreeWidgetItem *a = itemOf(QStringLiteral("a"));
    ASSERT_TRUE(a);
    tree->setCurrentItem(a);
    const QImage shot = tree->viewport()->grab().toImage();
    qInstallMessageHandler(before);
    const QString warnings = g_treeWarnings.join(QLatin1Char('\n'));
    EXPECT_FALSE(warnings.contains(QStringLiteral("Could not parse"))) << warnings.toStdString();
    // Right of the name, inside the chosen row.
    const QRect row = tree->visualItemRect(a);
    const QColor c = shot.pixelColor(row.right() - 3, row.center().y());
    EXPECT_GT(c.red(), c.green() + 40) << c.name().toStdString();
    EXPECT_GT(c.red(), c.blue() + 40) << c.name().toStdString();
}

} // namespace
