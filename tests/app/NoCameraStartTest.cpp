#include "FakeUiServices.h"
#include "LangPackage.h"
#include "LumaroMain.h"
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "UsbWindowStrategy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The whole start-up, in this process, with no camera: the warning goes through the UI
// services, the exit code is 0 and no settings file is written.
TEST(NoCameraStart, WarnsAndEndsWithoutSettings)
{
    QTemporaryDir program;
    QTemporaryDir runtime;  // made with mode 0700, as the runtime folder must be
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("OV_DEMO_CAMERAS", "0");

    FakeUiServices ui;
    int argc = 1;
    char name[] = "Lumaro";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(LumaroMain(argc, argv, BuildTraits::usb(), ProgramParts::usb()), 0);

    const auto boxes = ui.callsOf(FakeUiServices::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].parent, nullptr);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::Ok);
    // The texts of the language loaded at start (the fallback text when none matched).
    EXPECT_EQ(boxes[0].title, GetLangString(QStringLiteral("STRING_TITLE")));
    EXPECT_EQ(boxes[0].text, GetLangString(QStringLiteral("STRING_CONECTCOM")));
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_FALSE(QFile::exists(ProgramPaths::IniFilePath()));
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("Lumaro.ini"))));

    ProgramPaths::SetProgramFolderOverride(QString());
    ProgramPaths::SetConfigFolderOverride(QString());
}

// A runtime folder planted by another account and no private folder to fall back on: one
// message and a failing exit code, never a silent end that looks like a running copy.
TEST(NoCameraStart, NoSafeLockFolderIsReportedAndFails)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a runtime folder of another account needs root";
    QTemporaryDir root;
    const QString planted = root.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(planted));
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 4242, 4242), 0);
    QFile blocker(root.filePath(QStringLiteral("cache")));  // a file where the cache folder would be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR"), cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(planted));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName()));

    FakeUiServices ui;
    int argc = 1;
    char name[] = "Lumaro";
    char *argv[] = {name, nullptr};
    EXPECT_NE(LumaroMain(argc, argv, BuildTraits::usb(), ProgramParts::usb()), 0);
    const auto boxes = ui.callsOf(FakeUiServices::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("lock"))) << boxes[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(planted).filePath(QStringLiteral("Lumaro.exe.lock"))));

    for (const auto &[key, value] : {std::pair{"XDG_RUNTIME_DIR", runtime}, std::pair{"XDG_CACHE_HOME", cache}}) {
        if (value.isNull())
            qunsetenv(key);
        else
            qputenv(key, value);
    }
}

} // namespace

namespace {

// The parts the USB program starts with: its page must serve the bottom bar's buttons
// (snapshot 60, recognition 80, freeze 90), and the window gets the USB program's additions.
TEST(UsbProgramParts, ThePageServesItsButtonsAndTheWindowGetsTheUsbAdditions)
{
    const ProgramParts parts = ProgramParts::usb();
    EXPECT_TRUE(parts.makeLink);
    ASSERT_TRUE(parts.makeWindowStrategy);
    OvInterface ov(std::make_unique<NoCameraLink>());
    const std::unique_ptr<WindowStrategy> strategy = parts.makeWindowStrategy(ov);
    EXPECT_NE(dynamic_cast<UsbWindowStrategy *>(strategy.get()), nullptr);
    ASSERT_NE(parts.videoPage.commands, nullptr);
    for (int id : {60, 80, 90})
        EXPECT_TRUE(parts.videoPage.commands->Serves(id)) << id;
}

} // namespace
