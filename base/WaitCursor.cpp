#include "WaitCursor.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

void WaitCursor::Begin()
{
    if (m_waiting || !m_widget)
        return;
    m_waiting = true;
    m_hadOwn = m_widget->testAttribute(Qt::WA_SetCursor);
    m_own = m_widget->cursor();
    m_widget->setCursor(Qt::BusyCursor);
    m_widget->installEventFilter(this);
    ShowUnderPointer(m_widget);
}

void WaitCursor::End()
{
    if (!m_waiting || !m_widget)
        return;
    m_waiting = false;
    m_widget->removeEventFilter(this);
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

bool WaitCursor::eventFilter(QObject *, QEvent *event)
{
    // A native window unmapped under a still pointer (the directory page's, as it opens the
    // viewer) makes Qt take the pointer for gone and show the cursor of what lies beneath,
    // after this leave is delivered: the pointer may rest over the widget all the same.
    if (event->type() == QEvent::Leave)
        QTimer::singleShot(0, this, [this] {
            if (m_waiting)
                Refresh();
        });
    return false;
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
