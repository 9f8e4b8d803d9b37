// The desktop capture on a real 1920 x 1080 X screen: the picture is the screen's top-left
// 1732 x 977 pixels, saved in the work folder, and the video page's tip names it.
#include "NoCameraLink.h"
#include "OvInterface.h"
#include "PrivateDisplay.h"
#include "ProgramPaths.h"
#include "QSnapTipWidget.h"
#include "QMainWidget.h"
#include "QVideoWidget.h"
#include "Quorvel.h"

#include <QDir>
#include <QApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>


namespace {

TEST(DesktopCaptureE2E, TheGrabLeavesOutTheRightAndBottomStrips)
{
    QTemporaryDir program;
    ProgramPaths::SetProgramFolderOverride(program.path());
    ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
    std::atomic<Quorvel *> slot{nullptr};
    {
        OvInterface ov(std::make_unique<NoCameraLink>());
        Quorvel w(ov, &slot);
        w.picturePath = program.filePath(QStringLiteral("pictures"));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.slot_scan2();
        const QString saved = w.LastSavedFileName();
        ASSERT_FALSE(saved.isEmpty());
        EXPECT_TRUE(saved.startsWith(w.picturePath));
        EXPECT_EQ(QImageReader(saved).size(), QSize(1732, 977)) << saved.toStdString();
        ASSERT_NE(w.Pages()->videoPage->GetSnapTip(), nullptr);
        EXPECT_TRUE(w.Pages()->videoPage->GetSnapTip()->isVisible());
    }
    ProgramPaths::SetProgramFolderOverride(QString());
    ProgramPaths::SetConfigFolderOverride(QString());
}

} // namespace

int main(int argc, char **argv)
{
    return RunOnPrivateDisplay<QApplication>(argc, argv, "1920x1080", false);
}
