#include "WaitCursor.h"

#include <QWindow>

void WaitCursor::Begin()
{
    if (m_waiting || !m_widget)
        return;
    m_waiting = true;
    m_hadOwn = m_widget->testAttribute(Qt::WA_SetCursor);
    m_own = m_widget->cursor();
    m_widget->setCursor(Qt::BusyCursor);
    ShowUnderPointer(m_widget);
}

void WaitCursor::End()
{
    if (!m_waiting || !m_widget)
        return;
    m_waiting = false;
    if (m_hadOwn)
        m_widget->setCursor(m_own);
    else
        m_widget->unsetCursor();
    ShowUnderPointer(m_widget);
}

void WaitCursor::Refresh() const
{
    ShowUnderPointer(m_widget);
}

void WaitCursor::ShowUnderPointer(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return;
    QWidget *top = widget->window();
    const QPoint at = top->mapFromGlobal(QCursor::pos());
    if (!top->rect().contains(at))
        return;
    // What lies on top there, a sibling laid over the widget among it.
    QWidget *under = top->childAt(at);
    if (!under)
        under = top;
    if (under != widget && !widget->isAncestorOf(under))
        return;
    QWidget *native = under->internalWinId() ? under : under->nativeParentWidget();
    if (QWindow *handle = native ? native->windowHandle() : nullptr)
        handle->setCursor(under->cursor());
}
