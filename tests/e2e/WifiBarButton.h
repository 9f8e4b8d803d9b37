#pragma once
// Where the Wi-Fi program's bottom bar places a button at scale 1, in screen coordinates of
// the main window's geometry: the bar keeps its layout's distances from the right edge.
#include <QPoint>
#include <QRect>

namespace e2e {

// Where the Wi-Fi bottom bar starts.
inline int WifiBarTop(const QRect &main)
{
    return main.top() + main.height() - 69; // frame picture 15 + 54
}

// The centre of a button of the Wi-Fi bottom bar (X from its layout).
inline QPoint WifiBarButton(const QRect &main, int layoutX)
{
    return QPoint(main.left() + main.width() - (1024 - layoutX) + 20, WifiBarTop(main) + 10 + 10 + 20);
}

} // namespace e2e
