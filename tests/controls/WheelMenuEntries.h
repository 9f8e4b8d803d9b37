#pragma once
// The wheel's menu as a list: action numbers, 0 for a separator, -1 for the language submenu.
#include "QNavigationWidget.h"

#include <QAction>
#include <QList>
#include <QMenu>

inline QList<int> WheelMenuEntries(const QNavigationWidget &wheel)
{
    QList<int> order;
    for (QAction *a : wheel.GetMenu()->actions()) {
        if (a->isSeparator())
            order << 0;
        else if (a->menu() == wheel.GetLangMenu())
            order << -1;
        else
            for (int n = 1; n <= QNavigationWidget::ActionCount; ++n)
                if (wheel.GetAction(n) == a)
                    order << n;
    }
    return order;
}
