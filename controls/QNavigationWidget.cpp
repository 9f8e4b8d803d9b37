#include "QNavigationWidget.h"

#include "QWinMarkToolBar.h"

QNavigationWidget::QNavigationWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_markToolBar(new QWinMarkToolBar(this))
{
    resize(120, 120);
}

void QNavigationWidget::SetScreenRect(const QRect &rect, int dx, int dy)
{
    calls << QStringLiteral("SetScreenRect(%1,%2,%3,%4,%5,%6)")
                 .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).arg(dx).arg(dy);
}

void QNavigationWidget::EnableChangeDev(bool enable)
{
    changeDevEnabled = enable;
    calls << QStringLiteral("EnableChangeDev(%1)").arg(enable);
}

void QNavigationWidget::EnableAssistPreview(bool enable)
{
    assistPreviewEnabled = enable;
    calls << QStringLiteral("EnableAssistPreview(%1)").arg(enable);
}
