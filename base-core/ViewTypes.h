#pragma once

// The page the main window shows (its m_CurViewType). The numbers are the settings' and
// layouts' own and stay as they are.
namespace ViewTypes {
inline constexpr int Video = 0;      // live camera page
inline constexpr int Snap = 1;       // scanning page
inline constexpr int Directory = 2;  // folder browser
inline constexpr int Comparison = 3; // split panes
inline constexpr int Desktop = 6;    // annotation over the desktop

// The video and comparison pages serve the annotation toolbar themselves; elsewhere the
// screen layers do.
constexpr bool ServesOwnAnnotation(int viewType)
{
    return viewType == Video || viewType == Comparison;
}
} // namespace ViewTypes
