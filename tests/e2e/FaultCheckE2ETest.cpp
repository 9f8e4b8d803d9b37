// The camera fault check from the wheel's menu, run twice as a teacher does: the first check's
// window is left open, a press on the main window (the bottom bar's freeze button, which also
// changes the camera's state) covers it, and the second check brings it to the front with the
// new state, above the main window and taking the clicks there. On openbox with and without a
// compositor; screenshots kept in LUMARO_SHOT_DIR; every process is stopped by its pid.
#include "BottomBarButton.h"
#include "CommandIds.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The wheel's menu in a program with one camera: screen and camera recording, the two scans,
// exposure, focus, the language list, the settings, the keyboard, the barcode, then the check.
constexpr int kFaultCheckRow = 11;

// The fault window: 577 x 278 when made, frameless.
bool IsFaultWindow(const QRect &g)
{
    return g.size() == QSize(577, 278);
}

// Its light blue ground.
bool FaultGround(QColor c)
{
    return std::abs(c.red() - 187) <= 6 && std::abs(c.green() - 212) <= 6 && std::abs(c.blue() - 238) <= 6;
}

using FaultCheckE2E = ProgramWalk;

TEST_P(FaultCheckE2E, ASecondCheckBringsItsWindowToTheFrontWithTheNewState)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(FindPalette());
    ASSERT_TRUE(WaitForLivePicture(windows.main, box->FilePath(QStringLiteral("live.png")), env, 60s))
        << "no camera picture";

    Window fault;
    ASSERT_TRUE(MenuEntryUntil(
        Wheel(), kFaultCheckRow, [&] { return !(fault = FindWindow(pid, IsFaultWindow, env)).first.isEmpty(); }, env))
        << "the menu's fault check shows no window";
    // Its status rows, below the title strip and above the close button; and a point of them
    // clear of the palette and the wheel, which stay above every window.
    const QRect rows = fault.second.adjusted(140, 60, -10, -100);
    ASSERT_FALSE(palette.second.intersects(rows) || Wheel().second.intersects(rows))
        << "the fault window opened under the palette or the wheel";
    const QPoint probe = rows.center();
    ASSERT_TRUE(Poll([&] { return OnTopAt(fault.first, probe, env); }, 20s)) << "the first check's window is hidden";
    // Most of the rows show the window's ground, the rest its texts.
    const auto shows = [&](const QImage &shot) {
        return CountPixels(shot, rows, FaultGround) > rows.width() * rows.height() / 2;
    };
    QImage first;
    ASSERT_TRUE(Poll([&] { return shows(first = KeptShot(QStringLiteral("fault-first.png"), *box, env)); }, 10s));

    // The freeze button: the main window comes up over the fault window, the camera stops.
    const auto freeze = BottomBarButton(windows.main, CommandIds::PausePreview);
    ASSERT_TRUE(freeze.has_value());
    Click(*freeze, env);
    ASSERT_TRUE(Poll([&] { return !OnTopAt(fault.first, probe, env); }, 20s)) << "the main window did not cover it";

    // The second check: the same window, in front, with the new state.
    ASSERT_TRUE(MenuEntryUntil(Wheel(), kFaultCheckRow, [&] { return OnTopAt(fault.first, probe, env); }, env))
        << "the second check's window stays behind the main window";
    EXPECT_EQ(FindWindow(pid, IsFaultWindow, env), fault) << "another window or another place";
    QImage second;
    EXPECT_TRUE(Poll(
        [&] {
            second = KeptShot(QStringLiteral("fault-second.png"), *box, env);
            return shows(second) && ChangedSamples(first, second, rows) > 10;
        },
        10s))
        << "the window does not show the new state";
}

// The width of the last text line within `rows`: the pixels off the window's ground, line by
// line from the top.
int LastLineWidth(const QImage &shot, const QRect &rows)
{
    int left = -1, right = -1;
    bool inLine = false;
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        int l = -1, r = -1;
        for (int x = rows.left(); x <= rows.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < 3 * 120) {
                if (l < 0)
                    l = x;
                r = x;
            }
        }
        if (l >= 0 && !inLine) {
            left = l;
            right = r;
        } else if (l >= 0) {
            left = std::min(left, l);
            right = std::max(right, r);
        }
        inLine = l >= 0;
    }
    return left < 0 ? 0 : right - left + 1;
}

// The state line names a preview stopped by the freeze button paused ("...:预览暂停", one sign
// fewer than "...:正常使用中"), not closed ("...:关闭", three fewer), on the demo camera and on
// the scripted one.
class PausedCheckE2E : public ProgramWalk
{
protected:
    void Check(const QProcessEnvironment &programEnv)
    {
        ASSERT_NO_FATAL_FAILURE(Launch(programEnv));
        ASSERT_NO_FATAL_FAILURE(FindPalette());
        ASSERT_TRUE(WaitForLivePicture(windows.main, box->FilePath(QStringLiteral("live.png")), env, 60s))
            << "no camera picture";
        const auto stateWidth = [&](const QString &name) {
            Window fault;
            EXPECT_TRUE(MenuEntryUntil(
                Wheel(), kFaultCheckRow, [&] { return !(fault = FindWindow(pid, IsFaultWindow, env)).first.isEmpty(); },
                env));
            const QRect rows = fault.second.adjusted(140, 60, -10, -100);
            EXPECT_TRUE(Poll([&] { return OnTopAt(fault.first, rows.center(), env); }, 20s)) << "the check's window is hidden";
            int width = 0, inARow = 0, last = -1;
            Poll(
                [&] {
                    width = LastLineWidth(KeptShot(name, *box, env), rows);
                    inARow = width > 0 && width == last ? inARow + 1 : 0;
                    last = width;
                    return inARow >= 2;
                },
                10s);
            return width;
        };
        const int inUse = stateWidth(QStringLiteral("fault-in-use.png"));
        ASSERT_GT(inUse, 0) << "no state line";
        const auto freeze = BottomBarButton(windows.main, CommandIds::PausePreview);
        ASSERT_TRUE(freeze.has_value());
        Click(*freeze, env);
        const int paused = stateWidth(QStringLiteral("fault-paused.png"));
        // Thirteen signs in use; twelve paused, ten closed.
        EXPECT_GT(paused * 100, inUse * 85) << "the state line reads closed: " << paused << " px wide, " << inUse
                                            << " px in use";
        EXPECT_LT(paused, inUse) << "the state line still reads in use";
    }
};

TEST_P(PausedCheckE2E, OnTheDemoCamera)
{
    Check(env);
}

TEST_P(PausedCheckE2E, OnTheScriptedCamera)
{
    QProcessEnvironment programEnv;
    ASSERT_NO_FATAL_FAILURE(ScriptedCameras(box->FilePath(QStringLiteral("camera")), QStringLiteral("feed:08a2"), programEnv));
    Check(programEnv);
}

INSTANTIATE_TEST_SUITE_P(Desktops, FaultCheckE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(Desktops, PausedCheckE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
