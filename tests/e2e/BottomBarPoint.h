#pragma once
// Where the video page's bottom bar puts a button at scale 1, on the screen.
#include "ToolbarLayout.h"

#include <QPoint>
#include <QRect>

namespace e2e {

// The centre of button id on the screen; a null point when the layout has no such button.
inline QPoint BottomBarPoint(const QRect &mainWindow, int id)
{
    const auto entries = ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"), 1,
                                                    ToolbarLayout::Nesting::InWindows);
    if (!entries)
        return {};
    const auto kept = ToolbarLayout::FilterBottomBar(*entries, 2, false);
    if (kept.isEmpty())
        return {};
    const int barTop = mainWindow.height() - 69;
    const QRect area(0, 10, mainWindow.width(), 59);
    const int buttonTop = 15 + (area.height() - 15 - 15 - kept.first().h) / 2;
    for (const auto &e : kept)
        if (e.uID == id) {
            const QRect r = ToolbarLayout::BottomBarRect(area, 1.0, e, buttonTop);
            return mainWindow.topLeft() + QPoint(r.center().x(), barTop + r.center().y());
        }
    return {};
}

} // namespace e2e
