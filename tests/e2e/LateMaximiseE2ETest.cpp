// The live picture fits the window it ends up in. A window manager that maximises the program's
// window only after the first picture was laid out (here one that starts late, as a slow session
// start or a busy machine gives) takes its title bar's height off the view: a 1920 x 1080
// picture first fitted to the whole 1920 x 1080 screen at 100 % stayed at 100 %, its foot under
// the bottom bar, where 83 % fits.
#include "ProgramWalk.h"
#include "ScreenGrab.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

class LateMaximiseWalk : public ProgramWalk
{
protected:
    // As large as the camera's picture, so that a fit to the whole screen and one below a title
    // bar differ.
    LateMaximiseWalk() { screenSize = "1920x1080"; }
};

TEST_P(LateMaximiseWalk, ThePictureFitsTheWindowAWindowManagerMaximisesLate)
{
    box->StopWindowManager();
    if (Wifi())
        ASSERT_NO_FATAL_FAILURE(StartCamera(
            {QStringLiteral("--format"), QStringLiteral("jpeg"), QStringLiteral("--res"), QStringLiteral("1920x1080@15")}));
    else
        env.insert(QStringLiteral("OV_DEMO_CAMERAS"), QStringLiteral("de01:2")); // a 1920 x 1080 camera
    ASSERT_NO_FATAL_FAILURE(Launch(false)); // the wheel is larger on this screen than Launch looks for
    ASSERT_EQ(windows.main.height(), 1080) << "without a window manager the window is the whole screen";

    const QString display = env.value(QStringLiteral("DISPLAY"));
    // Left of a fitted picture, at mid-height; the palette and the wheel stand on the right.
    const QPoint beside(60, 540);
    const QRect picture(400, 300, 800, 400);
    QImage shot;
    const auto white = [&](QPoint p) { return shot.pixelColor(p) == QColor(Qt::white); };
    ASSERT_TRUE(Poll(
        [&] {
            shot = GrabScreen(display);
            return Spread(shot, picture) > 40 && !white(beside);
        },
        30s))
        << "the first picture did not fill the whole screen";

    ASSERT_TRUE(box->StartWindowManager()) << "openbox did not start";
    // It maximises the window below its title bar.
    ASSERT_TRUE(Poll(
        [&] {
            return WaitForWindows(pid, false, env, windows, 5s) && windows.main.height() < 1080
                   && windows.main.height() > 900;
        },
        30s))
        << "the window manager did not take the window";
    const bool fits = Poll(
        [&] {
            shot = GrabScreen(display);
            return Spread(shot, picture) > 40 && white(beside);
        },
        20s);
    KeepWalkShot(shot, QStringLiteral("late-maximise"), QStringLiteral("fitted"));
    EXPECT_TRUE(fits) << "the picture kept the zoom laid out for the whole screen";
}

INSTANTIATE_TEST_SUITE_P(Usb, LateMaximiseWalk, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(Wifi, LateMaximiseWalk, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
