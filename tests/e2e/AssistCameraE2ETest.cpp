// The assistant-camera preview on two scripted USB cameras of models the program does not
// know (both of the same kind, so the first is the main camera), as a teacher uses it: the
// wheel's menu opens the preview, its close button shuts it, the main camera's cable is
// replugged. The preview takes the other camera, and the main picture moves after every
// step. Every process started is stopped by its pid.
#include "FakeV4l2Client.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The assistant window opens 336 x 256 at scale 1.
bool IsAssistWindow(const QRect &g)
{
    return g.size() == QSize(336, 256);
}

using AssistCameraE2E = ProgramWalk;

TEST_P(AssistCameraE2E, ThePreviewTakesTheOtherCameraAndTheMainPictureMovesThroughout)
{
    const QString cameraDir = box->FilePath(QStringLiteral("camera"));
    QProcessEnvironment programEnv;
    ASSERT_NO_FATAL_FAILURE(ScriptedCameras(cameraDir, QStringLiteral("feed:1234,feed:5678"), programEnv));
    const fakev4l2::Client camera(cameraDir.toStdString());

    ASSERT_NO_FATAL_FAILURE(Launch(programEnv)) << camera.log();
    const QRect main = windows.main;
    ASSERT_TRUE(Poll([&] { return camera.stat(0, "streaming") == 1 && camera.stat(0, "delivered") > 10; }, 20s))
        << camera.log();
    const QString shotFile = box->ShotPath(QStringLiteral("assist-camera.png"));
    ASSERT_TRUE(WaitForLivePicture(main, shotFile, env)) << "no live picture";

    // The camera's moving square crosses the right half of the page, away from the preview
    // window in the top-left corner.
    const QRect right(main.center().x(), main.top(), main.width() / 2, main.height() - 69 - 4);
    const auto liveMoves = [&](const char *step) {
        const QImage first = KeptShot(QStringLiteral("assist-%1-a.png").arg(QLatin1String(step)), *box, env);
        return Poll(
            [&] {
                const QImage now = KeptShot(QStringLiteral("assist-%1-b.png").arg(QLatin1String(step)), *box, env);
                return ChangedSamples(first, now, right) >= 20;
            },
            15s);
    };
    ASSERT_TRUE(liveMoves("start")) << "the main picture stands still";

    // The menu's third entry opens the preview on the other camera.
    Window assist;
    ASSERT_TRUE(MenuEntryUntil(
        Wheel(), 3, [&] { return !(assist = FindWindow(pid, IsAssistWindow, env)).first.isEmpty(); }, env))
        << "no preview window";
    EXPECT_TRUE(Poll([&] { return camera.stat(1, "streaming") == 1 && camera.stat(1, "delivered") > 5; }, 20s))
        << "the preview does not show the other camera\n" << camera.log();
    EXPECT_EQ(camera.stat(0, "streaming"), 1) << camera.log();
    EXPECT_TRUE(liveMoves("preview")) << "the main picture froze when the preview opened";

    // Its close button (the top-right corner) shuts it and its camera; the main camera streams on.
    Click(assist.second.topLeft() + QPoint(assist.second.width() - 20, 20), env);
    EXPECT_TRUE(Poll([&] { return FindWindow(pid, IsAssistWindow, env).first.isEmpty(); }, 10s))
        << "the preview stays";
    EXPECT_TRUE(Poll([&] { return camera.stat(1, "streaming") == 0; }, 10s)) << camera.log();
    EXPECT_EQ(camera.stat(0, "streaming"), 1) << camera.log();
    EXPECT_TRUE(liveMoves("closed")) << "the main picture froze when the preview closed";

    // The main camera's cable replugged: the program takes it up again and lives on.
    ASSERT_TRUE(camera.ok("replug 0")) << camera.log();
    EXPECT_TRUE(Poll([&] { return camera.stat(0, "streaming") == 1 && camera.stat(0, "delivered") > 10; }, 30s))
        << "the main camera did not stream again\n" << camera.log();
    EXPECT_EQ(program->state(), QProcess::Running) << "the program ended";
    EXPECT_TRUE(liveMoves("replugged")) << "the main picture stands still after the replug";
}

INSTANTIATE_TEST_SUITE_P(Desktops, AssistCameraE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
