#pragma once
// Where the video page's bottom bar places a button at scale 1, in screen
// coordinates of the main window's geometry; an empty point when the bar
// lacks the button.
#include "ToolbarLayout.h"

#include <QPoint>
#include <QRect>

#include <optional>

namespace e2e {

inline std::optional<QPoint> BottomBarButton(const QRect &main, int uID)
{
    const auto entries = ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"), 1,
                                                    ToolbarLayout::Nesting::InWindows);
    if (!entries)
        return std::nullopt;
    const auto kept = ToolbarLayout::FilterBottomBar(*entries, 2, false);
    if (kept.isEmpty())
        return std::nullopt;
    const int barTop = main.height() - 69;
    const QRect area(0, 10, main.width(), 59);
    const int buttonTop = 15 + (area.height() - 15 - 15 - kept.first().h) / 2;
    for (const auto &e : kept)
        if (e.uID == uID) {
            const QRect r = ToolbarLayout::BottomBarRect(area, 1.0, e, buttonTop);
            return main.topLeft() + QPoint(r.center().x(), barTop + r.center().y());
        }
    return std::nullopt;
}

} // namespace e2e
