#pragma once

#include <array>

// How the live picture is coloured. The numbers are the device interface's own and the order
// of the colour-mode buttons (TrueColor to BlackAndWhite) and of their marks.
enum class ColorMode : int {
    Color = 0,   // as the camera sends it
    Inverse = 1, // negative
    Gray = 2,
    Binary = 3,  // grey, then adaptive threshold
};

// The modes in their buttons' order.
inline constexpr std::array<ColorMode, 4> kColorModes{ColorMode::Color, ColorMode::Inverse, ColorMode::Gray,
                                                      ColorMode::Binary};

// A mode's place in that order: the index of the tables that follow the buttons.
constexpr int ColorModeIndex(ColorMode mode)
{
    return static_cast<int>(mode);
}
