#include "QDirectoryWidget.h"

QDirectoryWidget::QDirectoryWidget(QWidget *parent)
    : QWidget(parent)
{
}

void QDirectoryWidget::setViewRect(const QRect &rect)
{
    calls << QStringLiteral("setViewRect(%1,%2,%3,%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}
