#pragma once
// The comparison page in a walk: opened from the wheel, a picture opened through a pane's
// file dialog, the screen read back.
#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "E2EHelpers.h"
#include "ScreenPixels.h"

#include <QImage>

namespace e2e {

// The screen as the walk's file, read back.
inline QImage Shot(const ProgramSandbox &box, const char *name, const QProcessEnvironment &env)
{
    const QString file = box.ShotPath(QString::fromLatin1(name));
    Grab(file, env);
    return QImage(file);
}

// Opens a picture through the file dialog a click shows: the path is typed once the dialog
// holds the keyboard.
inline bool OpenPicture(qint64 pid, QPoint button, const QString &path, const QProcessEnvironment &env)
{
    const QStringList before = WindowIds(pid, env);
    Click(button, env);
    if (WaitForNewFocus(pid, before, env).isEmpty())
        return false;
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path}, env);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")}, env);
    return true;
}

// The comparison page from the wheel: the first pane's toolbar, the bars' skin with white
// glyphs, fills most of its place (the video page shows a camera picture or, before the
// first frame on a loaded machine, plain white there).
inline bool OpenComparisonPage(const ProgramSandbox &box, const ProgramWindows &found, const QProcessEnvironment &env)
{
    const StartPanes start(found.main);
    const QPoint mid = start.toolbarButton(0, 302);
    const QRect toolbar(mid - QPoint(80, 25), QSize(160, 50));
    Click(found.wheel.topLeft() + WheelSector(CommandIds::NavContrast).center(), env);
    return Poll(
        [&] {
            const QImage now = Shot(box, "comparison-page.png", env);
            return CountPixels(now, toolbar, Skin) > toolbar.width() * toolbar.height() / 2 && Spread(now, toolbar) > 20;
        },
        std::chrono::seconds(20));
}

} // namespace e2e
