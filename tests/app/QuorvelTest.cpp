#include "ProgramPaths.h"
#include "Quorvel.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QFile>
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
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    const QString ini = program.filePath(QStringLiteral("Lumaro.ini"));

    int exitCode = -1;
    {
        std::atomic<Quorvel *> stored{nullptr};
        Quorvel window(&stored);
        EXPECT_EQ(stored.load(), &window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Pravix"));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        EXPECT_EQ(GetScreenRect(), QRect(QPoint(0, 0), screen));
        EXPECT_GT(GetScaleFactor(), 0.0);
        EXPECT_EQ(window.IniPath(), ini);

        window.jpegquanlity = 33;
        window.show();
        QTimer::singleShot(0, &window, [&] { window.close(); });
        // Bound: a loop the close box failed to end is ended with a code the test rejects.
        QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(7); });
        exitCode = QApplication::exec();
        EXPECT_TRUE(window.exiting);
        EXPECT_FALSE(QFile::exists(ini)) << "written only when the window is destroyed";
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("/Picture/jpegquanlity")).toInt(), 33);
    ProgramPaths::SetProgramFolderOverride(QString());
}

} // namespace
