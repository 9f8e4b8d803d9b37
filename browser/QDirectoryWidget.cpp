#include "QDirectoryWidget.h"

QDirectoryWidget::QDirectoryWidget(QWidget *parent)
    : QWidget(parent)
{
}

void QDirectoryWidget::setViewRect(const QRect &rect)
{
    calls << QStringLiteral("setViewRect(%1,%2,%3,%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

void QDirectoryWidget::refreshWorkFolder() { calls << QStringLiteral("refreshWorkFolder"); }
void QDirectoryWidget::onDirectoryChange(const QString &folder) { calls << QStringLiteral("onDirectoryChange(%1)").arg(folder); }
void QDirectoryWidget::setLanguage(int index) { calls << QStringLiteral("setLanguage(%1)").arg(index); }
