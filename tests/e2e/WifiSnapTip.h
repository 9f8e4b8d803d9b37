#pragma once
// The Wi-Fi program's snapshot tip: a window of its own, 100 high at scale 1, narrower than the
// screen and centred on it, that stays up and holds the program's input until it is closed.
#include "E2EHelpers.h"

namespace e2e {

inline bool IsWifiSnapTip(const QRect &g)
{
    return g.height() == 100 && g.width() > 200 && g.width() < 1024;
}

// The tip while it shows; an empty window when it does not.
inline Window WifiSnapTip(qint64 pid, const QProcessEnvironment &env)
{
    return FindWindow(pid, IsWifiSnapTip, env);
}

// Waits until the tip shows; false when it does not within the bound.
inline bool WifiSnapTipShows(qint64 pid, const QProcessEnvironment &env,
                             std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    return Poll([&] { return !WifiSnapTip(pid, env).first.isEmpty(); }, bound);
}

// Presses the tip's close button (20 x 20, 10 in from its top right corner) until the tip is
// gone, at most three times; true once no tip shows.
inline bool CloseWifiSnapTip(qint64 pid, const QProcessEnvironment &env)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Window tip = WifiSnapTip(pid, env);
        if (tip.first.isEmpty())
            return true;
        Click(tip.second.topLeft() + QPoint(tip.second.width() - 20, 20), env);
        if (Poll([&] { return WifiSnapTip(pid, env).first.isEmpty(); }, std::chrono::seconds(5)))
            return true;
    }
    return WifiSnapTip(pid, env).first.isEmpty();
}

// The tip a snapshot brings, once it shows, closed.
inline bool DismissWifiSnapTip(qint64 pid, const QProcessEnvironment &env)
{
    return WifiSnapTipShows(pid, env) && CloseWifiSnapTip(pid, env);
}

} // namespace e2e
