#include "FakeUiServices.h"
#include "LangPackage.h"
#include "LumaroMain.h"
#include "ProgramPaths.h"
#include "UsbDeviceLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The whole start-up, in this process, with no camera: the warning goes through the UI
// services, the exit code is 0 and no settings file is written.
TEST(NoCameraStart, WarnsAndEndsWithoutSettings)
{
    QTemporaryDir program;
    QTemporaryDir runtime;  // made with mode 0700, as the runtime folder must be
    ProgramPaths::SetProgramFolderOverride(program.path());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("OV_DEMO_CAMERAS", "0");

    FakeUiServices ui;
    int argc = 1;
    char name[] = "Lumaro";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(LumaroMain(argc, argv, BuildTraits::usb(), ProgramParts{[] { return std::make_unique<UsbDeviceLink>(); }}), 0);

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
}

} // namespace
