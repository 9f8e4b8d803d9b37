// The compositing manager leaving while the screen's drawing layers lie over a page of the
// program's own (the directory page, its folder tree white): each program on openbox with
// xcompmgr, which then stops. Once the layers are back over the page, the page shows through them
// as it is, never black, and a stroke with the palette's pen draws over it. Judged from
// screenshots, kept in LUMARO_SHOT_DIR. Every process started here is stopped by its pid.
#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "LayerOnTop.h"
#include "LivePicture.h"
#include "PaletteButton.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

bool White(QColor c) { return c.red() > 235 && c.green() > 235 && c.blue() > 235; }
bool Black(QColor c) { return c.red() < 20 && c.green() < 20 && c.blue() < 20; }

class CompositorUnderPageE2E : public ProgramWalk
{
protected:
    QImage Shot(const QString &name)
    {
        return KeptShot(QStringLiteral("compositor-under-page-%1.png").arg(name), *box, env);
    }

    // The folder tree's empty part, clear of the palette, the wheel and the stroke.
    const QRect page{20, 100, 260, 300};
    // Where the stroke goes: the folder tree's empty part too.
    const QRect row{20, 440, 260, 24};

    bool PageShows(const QString &name)
    {
        const QImage shot = Shot(name);
        const int white = CountPixels(shot, page, White);
        seen = QStringLiteral("%1 of %2 pixels white, %3 black")
                   .arg(white)
                   .arg(page.width() * page.height())
                   .arg(CountPixels(shot, page, Black));
        return white > page.width() * page.height() * 9 / 10;
    }

    QString seen;
};

TEST_P(CompositorUnderPageE2E, ThePageUnderTheDrawingLayersShowsOnceTheCompositorLeft)
{
    StartWifiProgramsCamera();
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(FindPalette());
    ASSERT_TRUE(WaitForLivePicture(windows.main, box->ShotPath(QStringLiteral("compositor-under-page-live.png")), env))
        << "no live picture";

    Click(Wheel().second.topLeft() + WheelSector(CommandIds::NavFile).center(), env);
    ASSERT_TRUE(Poll([&] { return PageShows(QStringLiteral("directory")); }, 20s)) << "no directory page: "
                                                                                   << seen.toStdString();
    // The first pen: the drawing layers come over the page.
    ASSERT_TRUE(ClickPalette(palette, CommandIds::MarkPen1, env));
    ASSERT_TRUE(Poll([&] { return PageShows(QStringLiteral("pen")); }, 20s)) << seen.toStdString();

    box->StopCompositor();
    // Judged through the layers, not in the moment the program has them off the screen to follow
    // the change (the page then shows as it is, whatever the layers will show): the input layer
    // on top over the page before and after the look.
    const QPoint strokeStart(row.left() + 10, row.center().y());
    const auto throughLayers = [&] {
        if (!LayerOnTopAt(pid, windows.mainId, strokeStart, env)) {
            seen = QStringLiteral("the page takes the press, no layer over it");
            return false;
        }
        return PageShows(QStringLiteral("compositor-gone")) && LayerOnTopAt(pid, windows.mainId, strokeStart, env);
    };
    ASSERT_TRUE(Poll(throughLayers, 20s)) << "without a compositor now: " << seen.toStdString();

    // The layers are back over the page: a stroke there shows.
    Stroke(row, env);
    EXPECT_TRUE(Poll([&] { return CountPixels(Shot(QStringLiteral("stroke")), row, Red) > 100; }, 10s))
        << "no stroke over the page";
}

INSTANTIATE_TEST_SUITE_P(Usb, CompositorUnderPageE2E, OnDesktop(Program::Usb, true), WalkName);
INSTANTIATE_TEST_SUITE_P(Wifi, CompositorUnderPageE2E, OnDesktop(Program::Wifi, true), WalkName);

} // namespace
