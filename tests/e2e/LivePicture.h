#pragma once
// Waiting for the camera's first frames on the screen.
#include "E2EHelpers.h"
#include "ScreenPixels.h"

#include <QImage>

namespace e2e {

// Waits until the main window's view (above its bottom bar) shows a camera picture rather than
// a plain colour: the first frames have come and laid the view out.
inline bool WaitForLivePicture(const QRect &main, const QString &shotFile, const QProcessEnvironment &env,
                               std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    const QRect view(main.left(), main.top(), main.width(), main.height() - 69 - 4);
    QImage shot;
    const bool shown = Poll(
        [&] {
            shot = GrabScreen(env.value(QStringLiteral("DISPLAY")));
            return Spread(shot, view) > 40;
        },
        bound);
    shot.save(shotFile, "PNG", 80); // the last look, for review
    return shown;
}

} // namespace e2e
