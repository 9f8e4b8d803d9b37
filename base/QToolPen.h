#pragma once
// One entry of the main window's tool pen table.
#include <QPen>

struct QToolPen
{
    // The line-style choice (tools 1 to 4) or 0/3 for solid/dashed.
    int styleCode = 0;
    // Palette entry of the colour last chosen for the tool; -1 before one is chosen.
    int paletteIndex = -1;
    QPen pen;
};
