#pragma once

#include <QColor>

#include <optional>

// The main window's pens and palette as the annotation pop-ups see them.
class IPenStore
{
public:
    virtual ~IPenStore() = default;
    // The eight palette colours, or null when there is no palette.
    virtual const QColor *GetPalette() const = 0;
    // Palette index of the current tool's pen; nullopt without a current tool.
    virtual std::optional<int> GetCurToolPaletteIndex() const = 0;
};
