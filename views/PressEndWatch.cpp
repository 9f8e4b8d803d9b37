#include "PressEndWatch.h"

#include <QCoreApplication>
#include <QMouseEvent>

PressEndWatch::PressEndWatch(QObject *parent, std::function<void()> ended)
    : QObject(parent), m_ended(std::move(ended))
{
}

PressEndWatch::~PressEndWatch()
{
    Disarm();
}

void PressEndWatch::Arm()
{
    ++m_press;
    if (m_armed)
        return;
    m_armed = true;
    // The program's events, whichever window or widget they are for: the release may be
    // routed to a widget that is not the owner, or dropped after reaching its window.
    QCoreApplication::instance()->installEventFilter(this);
}

void PressEndWatch::Disarm()
{
    if (!m_armed)
        return;
    m_armed = false;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool PressEndWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
        Disarm();
        // After this release has gone where it goes: the owner may take it itself.
        const std::uint64_t press = m_press;
        QMetaObject::invokeMethod(
            this,
            [this, press] {
                if (press == m_press && !m_armed)
                    m_ended();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}
