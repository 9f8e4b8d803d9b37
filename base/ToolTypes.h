#pragma once

// The annotation tools of the main window's pen table (QToolPen); a tool type is its
// entry + 1. The numbers are stored in the settings and stay as they are.
namespace ToolTypes {
inline constexpr int None = 0;
inline constexpr int Pen1 = 1;
inline constexpr int Pen2 = 2;
inline constexpr int Pen3 = 3;
inline constexpr int Laser = 4;  // the laser line; its line style is chosen like a pen's
inline constexpr int Shape = 5;
inline constexpr int Eraser = 6;
inline constexpr int Text = 7;
inline constexpr int Count = 7;

// The tools whose mark follows their line-style choice.
constexpr bool HasLineStyle(int toolType)
{
    return toolType >= Pen1 && toolType <= Laser;
}
} // namespace ToolTypes
