// New picture names, their folder and the companion program.
#include "MainWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using FileNames = MainWindowFixture;

// The same window is asked again after each change of imageFormat, so the index has to be read on
// every call. The table leaves out index 8; 9 and -1 lie outside the listed formats and must fall
// back to JPG.
TEST_F(FileNames, NameFormatAndExtensionByIndex)
{
    Quorvel &w = Make();
    const QString folder = QDir::cleanPath(w.picturePath);
    const std::pair<int, const char *> cases[] = {{0, "JPG"}, {1, "BMP"}, {2, "PNG"}, {3, "TIF"}, {4, "TGA"},
                                                  {5, "PCX"}, {6, "RAS"}, {7, "GIF"}, {9, "JPG"}, {-1, "JPG"}};
    // The folder is escaped because a path may hold characters that mean something in a regular
    // expression, such as a dot. The optional _digits group admits names asked for within the same
    // second, which this quick loop can produce.
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(folder) +
                                     QStringLiteral("/\\d{4}-\\d\\d-\\d\\d_\\d{6}(_\\d+)?\\.(JPG|BMP|PNG|TIF|TGA|PCX|RAS|GIF)$"));
    for (auto [index, ext] : cases) {
        w.EditValues().imageFormat = index;
        const QString name = w.NewSaveFileName();
        EXPECT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
        EXPECT_TRUE(name.endsWith(QLatin1Char('.') + QLatin1String(ext))) << name.toStdString();
        EXPECT_EQ(w.imagename, name);
    }
}

TEST_F(FileNames, SameSecondNamesStayUniqueEvenWithoutFiles)
{
    Quorvel &w = Make();
    // Nothing is written to disk between these three calls, so looking for existing files cannot
    // tell the names apart: the window has to account for names it has already given out.
    const QString a = w.NewSaveFileName();
    const QString b = w.NewSaveFileName();
    const QString c = w.NewSaveFileName();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    // A file already there is never named again.
    QFile f(w.NewSaveFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(QFileInfo::exists(w.NewSaveFileName()));
}

TEST_F(FileNames, MissingFoldersAreMadeAndAnUncreatableOneStillGivesAName)
{
    Quorvel &w = Make();
    w.picturePath = program.filePath(QStringLiteral("documents/ovard files"));  // parent missing too
    const QString name = w.NewSaveFileName();
    EXPECT_TRUE(QFileInfo(w.picturePath).isDir());
    EXPECT_TRUE(name.startsWith(w.picturePath + QLatin1Char('/')));

    // An OMR name goes two levels further down, OMR and then the given class name, and asking for
    // it must create both.
    const QString omr = w.NewOmrFileName(QStringLiteral("class 3"));
    EXPECT_TRUE(omr.startsWith(w.picturePath + QStringLiteral("/OMR/class 3/"))) << omr.toStdString();
    EXPECT_TRUE(QFileInfo(w.picturePath + QStringLiteral("/OMR/class 3")).isDir());

    // A plain file where a folder should be: no folder, still a name.
    QFile blocker(program.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No folder can be made beneath a regular file, so creation fails here. The name must still be
    // built from picturePath as it stands.
    w.picturePath = program.filePath(QStringLiteral("blocked/pictures"));
    const QString blocked = w.NewSaveFileName();
    EXPECT_TRUE(blocked.startsWith(w.picturePath + QLatin1Char('/')));
    EXPECT_FALSE(QFileInfo(w.picturePath).isDir());
}

TEST_F(FileNames, CompanionStartedByAbsolutePathOnlyWhenAbsentAndOnce)
{
    struct Case {
        bool running, installed;
        int starts;
    };
    const Case cases[] = {{true, true, 0}, {false, true, 1}, {false, false, 0}};
    for (const Case &c : cases) {
        const QString program = QDir(this->program.path()).absoluteFilePath(QStringLiteral("Tovask/Brenlo"));
        // The folder is shared by all the cases: without this, the file installed by the second
        // case would still be there for the third, which needs it absent.
        QFile::remove(program);
        if (c.installed) {
            QDir().mkpath(QFileInfo(program).path());
            QFile f(program);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        Make();
        QStringList asked;
        QList<std::pair<QString, QStringList>> started;
        // The hooks stand in for the process check and the launch, so nothing real is run and the
        // empty file only has to exist.
        usbParts->SetCompanionHooks(
            [&](const QString &name) {
                asked << name;
                return c.running;
            },
            [&](const QString &path, const QStringList &args) {
                started.append({path, args});
                return true;
            });
        usbParts->HandleProgrameSet();
        usbParts->HandleProgrameSet();
        // Two calls, one question: the second call must not even look for the process again, also
        // when the first one started nothing.
        EXPECT_EQ(asked, QStringList{QStringLiteral("Brenlo")});
        ASSERT_EQ(started.size(), c.starts);
        if (c.starts) {
            EXPECT_EQ(started[0].first, program);
            EXPECT_TRUE(QFileInfo(started[0].first).isAbsolute());
            EXPECT_TRUE(started[0].second.isEmpty());
        }
        window.reset();
    }
}

} // namespace
