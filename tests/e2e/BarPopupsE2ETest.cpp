// The real program, installed with its thumbnail library, on a private screen under a window
// manager: each pop-up of the video page's bottom bar paints when its button opens it (the
// library's native window must not turn the main window's translucent pop-ups into native
// windows that are never painted), and a press on the picture closes it again.

#include "BottomBarButton.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

using BarPopupsE2E = ProgramWalk;

TEST_P(BarPopupsE2E, EveryBarPopupPaintsWhenItsButtonOpensIt)
{
    ASSERT_TRUE(box->CopyBesideProgram(QStringLiteral("libZelcor.so")));
    ASSERT_NO_FATAL_FAILURE(Launch());
    const QRect main = windows.main;
    const QString shot = box->FilePath(QStringLiteral("shot.png"));
    ASSERT_TRUE(WaitForLivePicture(main, shot, env)) << "no camera picture";

    // The pop-ups stand above the bar's left part; the wheel and the palette lie further right.
    // A press on the picture closes them, and what they covered is painted again.
    const int barTop = main.bottom() + 1 - 69;
    const QRect above(main.left(), barTop - 170, 800, 170);
    const QPoint beside(main.left() + 300, main.top() + 150);
    auto skin = [&] {
        Grab(shot, env);
        return CountPixels(QImage(shot), above, Skin);
    };
    // The property panel stays open after such a press, so it comes last.
    struct Case { int uID; const char *name; bool closes; };
    const Case cases[] = {{20, "colour mode", true}, {115, "resolution", true}, {10, "property panel", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto button = BottomBarButton(main, c.uID);
        ASSERT_TRUE(button.has_value());
        const int closed = skin();
        Click(*button, env);
        int open = closed;
        EXPECT_TRUE(Poll(
            [&] {
                open = skin();
                return open > closed + 3000;
            },
            15s))
            << "skin pixels above the bar: " << closed << " closed, " << open << " open";
        Grab(box->ShotPath(QStringLiteral("bar-popup-") + QString::number(c.uID) + QStringLiteral(".png")), env);
        if (c.closes) {
            Click(beside, env);
            int now = open;
            EXPECT_TRUE(Poll(
                [&] {
                    now = skin();
                    return now < closed + 1000;
                },
                15s))
                << "the pop-up closes; skin pixels above the bar: " << closed << " before, " << now << " now";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, BarPopupsE2E, OnBothDesktops(Program::Usb), WalkName);

} // namespace
