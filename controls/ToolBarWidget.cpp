#include "ToolBarWidget.h"

#include <QMouseEvent>

bool ToolBarWidget::PressButtons(QMouseEvent *event, QRect area)
{
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton) || !area.contains(pos))
        return false;
    PressButtonsAt(pos);
    return true;
}

void ToolBarWidget::PressButtonsAt(QPoint pos)
{
    m_pressed = true;
    MousePress(pos);
}

bool ToolBarWidget::ReleaseButtons(QPoint pos)
{
    if (!m_pressed)
        return false;
    MouseRelease(pos);
    m_pressed = false;
    return true;
}

void ToolBarWidget::mousePressEvent(QMouseEvent *event)
{
    PressButtons(event, GetRect());
    QWidget::mousePressEvent(event);
}

void ToolBarWidget::mouseReleaseEvent(QMouseEvent *event)
{
    ReleaseButtons(event->position().toPoint());
    QWidget::mouseReleaseEvent(event);
}

void ToolBarWidget::mouseMoveEvent(QMouseEvent *event)
{
    MouseMove(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}
