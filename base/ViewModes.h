#pragma once

// What a press on a live or picture view does (QVideoShowWidget::SetMode).
namespace ViewModes {
inline constexpr int Move = 0;   // drag the picture
inline constexpr int Draw = 1;   // the annotation layer takes the input
inline constexpr int Select = 2; // rectangle selection
} // namespace ViewModes
