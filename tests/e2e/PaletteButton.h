#pragma once
// Where the annotation palette and its shape pop-up place a button at scale 1, in screen
// coordinates of the windows' geometry, read from the palette's layout file; an empty
// point when the layout lacks the button.
#include "E2EHelpers.h"
#include "ToolbarLayout.h"

#include <QPoint>
#include <QRect>

#include <optional>

namespace e2e {

inline std::optional<QPoint> PaletteButton(const QRect &palette, int uID)
{
    const auto entries = ToolbarLayout::ReadWindows(ToolbarLayout::kMarkToolBarPath);
    if (!entries)
        return std::nullopt;
    // The palette is its frame picture plus 192 pixels wide.
    const int frame = palette.width() - 192;
    for (const auto &e : *entries)
        if (e.isElement && e.uID == uID)
            return palette.topLeft() + ToolbarLayout::PaletteRect(QRect(), 1.0, e, frame).center();
    return std::nullopt;
}

// A press on a palette button; false when the layout lacks it. The tool it picks applies to
// the presses that follow: the program takes them in order.
inline bool ClickPalette(const Window &palette, int uID, const QProcessEnvironment &env)
{
    const auto at = PaletteButton(palette.second, uID);
    if (at)
        Click(*at, env);
    return at.has_value();
}

// The shape pop-up's choices are the children of the palette's shape button.
inline std::optional<QPoint> ShapeButton(const QRect &popup, int shapeButton, int uID)
{
    const auto entries = ToolbarLayout::ReadWindows(ToolbarLayout::kMarkToolBarPath);
    if (!entries)
        return std::nullopt;
    for (int position = 0; position < entries->size(); ++position) {
        if (!entries->at(position).isElement || entries->at(position).uID != shapeButton)
            continue;
        const auto shapes = ToolbarLayout::ReadWindowChild(ToolbarLayout::kMarkToolBarPath, position);
        for (const auto &e : shapes.value_or(QList<ToolbarLayout::Entry>()))
            if (e.isElement && e.uID == uID)
                return popup.topLeft() + ToolbarLayout::AreaPopupRect(QRect(), 1.0, e).center();
    }
    return std::nullopt;
}

} // namespace e2e
