#include "QWindDnToolbar.h"

QWindDnToolbar::QWindDnToolbar(QWidget *parent)
    : QWidget(parent)
{
}

void QWindDnToolbar::SetScreenRect(const QRect &rect)
{
    calls << QStringLiteral("SetScreenRect(%1,%2,%3,%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

void QWindDnToolbar::SetEnable(bool enable)
{
    picModeEnabled = enable;
    calls << QStringLiteral("SetEnable(%1)").arg(enable);
}
