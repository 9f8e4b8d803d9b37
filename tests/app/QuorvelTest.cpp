/*
 * Runs the main window without a camera, through NoCameraLink, to check how it ends and how it
 * names the pictures it saves. Each test builds its own QApplication and points ProgramPaths at a
 * temporary folder before the window exists, then clears the overrides at the end. The inner
 * braces matter: the window goes first and the OvInterface it refers to after it, while the
 * application and the folder still stand.
 */
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Quorvel, CloseBoxEndsTheLoopAndTheSettingsAreWrittenOnDestruction)
{
    int argc = 1;
    char name[] = "app_main_window_test";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // With Qt's own rule switched off, the loop can end only through what the window does on
    // closing.
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    const QString ini = ProgramPaths::IniFilePath();

    int exitCode = -1;
    {
        OvInterface ov(std::make_unique<NoCameraLink>());
        std::atomic<Quorvel *> stored{nullptr};
        Quorvel window(ov, &stored);
        EXPECT_EQ(stored.load(), &window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Pravix"));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        EXPECT_EQ(GetScreenRect(), QRect(QPoint(0, 0), screen));
        EXPECT_GT(GetScaleFactor(), 0.0);
        EXPECT_EQ(window.IniPath(), ini);

        // A value for the destructor to write; it is read back from the ini file after the block.
        window.jpegquanlity = 33;
        window.show();
        // The zero timer closes the window from inside the running loop, since a close before exec
        // would have no loop to end.
        QTimer::singleShot(0, &window, [&] { window.close(); });
        // Bound: a loop the close box failed to end is ended with a code the test rejects.
        QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(7); });
        // Returns 0 when the close box ended the loop and 7 when the five-second bound did.
        exitCode = QApplication::exec();
        EXPECT_TRUE(window.State().exiting);
        EXPECT_FALSE(QFile::exists(ini)) << "written only when the window is destroyed";
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("/Picture/jpegquanlity")).toInt(), 33);
    ProgramPaths::SetProgramFolderOverride(QString());
    ProgramPaths::SetConfigFolderOverride(QString());
}

TEST(QuorvelNames, SameSecondNamesNeverOverwriteAndSortInRequestOrder)
{
    int argc = 1;
    char name[] = "app_main_window_test";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    {
        OvInterface ov(std::make_unique<NoCameraLink>());
        Quorvel window(ov, nullptr);
        window.picturePath = program.filePath(QStringLiteral("a/b/work"));
        QDateTime now(QDate(2024, 3, 9), QTime(14, 5, 7));
        // The clock reads now by reference, so moving the variable later moves the window's time
        // too.
        window.SetNameClock([&now] { return now; });

        QStringList made;
        for (int i = 0; i < 12; ++i) {
            // Eleven names fall in one second, the plain one and _001 to _010; the twelfth comes a
            // second later. Going past nine shows that the padded numbers still sort.
            if (i == 11)
                now = now.addSecs(1);
            const QString n = window.NewSaveFileName();
            EXPECT_FALSE(made.contains(n)) << qPrintable(n);
            EXPECT_EQ(window.imagename, n);
            QFile f(n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(n); // the folder was made
            made << QFileInfo(n).fileName();
        }
        EXPECT_EQ(made.first(), QStringLiteral("2024-03-09_140507.JPG"));
        EXPECT_EQ(made[1], QStringLiteral("2024-03-09_140507_001.JPG"));
        // The folder sorted by name must give the order of the requests. The plain name comes
        // first because a dot sorts before an underscore.
        EXPECT_EQ(QDir(window.WorkFolder()).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase), made);

        // Index 9 and -1 stand for no format and must fall back to .JPG.
        const struct { int index; const char *suffix; } formats[] = {{1, ".BMP"}, {3, ".TIF"}, {7, ".GIF"}, {9, ".JPG"}, {-1, ".JPG"}};
        for (const auto &f : formats) {
            window.EditValues().imageFormat = f.index;
            EXPECT_TRUE(window.NewSaveFileName().endsWith(QLatin1String(f.suffix))) << f.index;
        }
    }
    ProgramPaths::SetProgramFolderOverride(QString());
    ProgramPaths::SetConfigFolderOverride(QString());
}

} // namespace
