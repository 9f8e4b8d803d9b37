#include "BoxPlacement.h"

#include "TipPlacement.h"

#include <QEvent>
#include <QWidget>

BoxPlacement::BoxPlacement(QWidget *box) : QObject(box), m_box(box) { box->installEventFilter(this); }

bool BoxPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_box)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        m_framed = m_box->frameGeometry() != m_box->geometry();
        KeepClear(m_box);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The frame arrives after the first showing: the title bar may have pushed the box
        // under a bar. Later moves are the user's own.
        if (m_box->isVisible() && !m_framed && m_box->frameGeometry() != m_box->geometry()) {
            m_framed = true;
            KeepClear(m_box);
        }
        break;
    default:
        break;
    }
    return false;
}
