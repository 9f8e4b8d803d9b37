#pragma once
// An application event filter that notes whether an event of one type went past it.
#include <QEvent>
#include <QObject>

class EventWatch : public QObject
{
public:
    explicit EventWatch(QEvent::Type type) : m_type(type) {}
    bool Seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_seen = m_seen || event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
    bool m_seen = false;
};
