#pragma once
// Whether the screen's input layer is back over a spot: the program follows a change of the
// desktop (a compositing manager that came or went) by taking its layers off the screen and
// bringing them back, and the screen shows the page, not the layers, in between.
#include "E2EHelpers.h"

#include <QPoint>
#include <QString>

namespace e2e {

// A window of the process `pid` other than `mainId` lies on top at `at` and takes a press there:
// the one such window over a page clear of the palette and the wheel is the input layer.
inline bool LayerOnTopAt(qint64 pid, const QString &mainId, QPoint at, const QProcessEnvironment &env)
{
    for (const QString &id : WindowIds(pid, env))
        if (id != mainId && OnTopAt(id, at, env))
            return true;
    return false;
}

} // namespace e2e
