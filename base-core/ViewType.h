#pragma once

// The page the main window shows (its m_CurViewType). The numbers are the system's own and
// stay as they are.
enum class ViewType : int {
    Video = 0,      // live camera page
    Snap = 1,       // scanning page
    Directory = 2,  // folder browser
    Comparison = 3, // split panes
    Desktop = 6,    // annotation over the desktop
};

// The video and comparison pages serve the annotation toolbar themselves; elsewhere the
// screen layers do.
constexpr bool ServesOwnAnnotation(ViewType view)
{
    return view == ViewType::Video || view == ViewType::Comparison;
}

// The screen's marks lie over every page that does not carry marks of its own.
constexpr bool ShowsScreenMarks(ViewType view)
{
    return !ServesOwnAnnotation(view);
}
