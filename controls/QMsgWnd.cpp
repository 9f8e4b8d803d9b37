/*
 * Shows a short text over other content and hides it when its timer fires. The owner sets the
 * text, places and shows the window and calls RestartTimer, since showing alone starts no
 * countdown.
 */
#include "QMsgWnd.h"

#include "BuildTraits.h"
#include "TipPlacement.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

QMsgWnd::QMsgWnd(QWidget *parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // A tip only: clicks reach what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(BuildTraits::current().messageWindows.zoomTipSize);
    // A first place; the view places it again each time it shows.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Centres within the parent, or on the primary screen without one.
    const QRect area = parent ? parent->rect() : screen ? screen->geometry() : QRect();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
    connect(m_timer, &QTimer::timeout, this, &QMsgWnd::timeOutFunc);
}

QMsgWnd::~QMsgWnd() = default;

void QMsgWnd::setText(QString text)
{
    m_text = text;
    update();
}

void QMsgWnd::Place() { PlaceTip(this); }

void QMsgWnd::resizeWnd(int width, int height)
{
    // A zero or negative size is ignored and the present one kept.
    if (width > 0 && height > 0)
        resize(width, height);
}

// The latest call decides: 2000 ms asked for 1500 ms after an earlier call counts in full from the
// later one.
void QMsgWnd::RestartTimer(int ms)
{
    if (m_timer->isActive())
        m_timer->stop();
    m_timer->start(ms);
}

bool QMsgWnd::IsTimerActive() const { return m_timer->isActive(); }

void QMsgWnd::timeOutFunc() { hide(); }

void QMsgWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(220, 220, 220), 10));
    painter.setFont(QFont(QStringLiteral("Arial"), 20));
    // The second value is the text's baseline, not its top. Both come from the width, so a width
    // of 300 starts the text at (60, 60) whatever the height.
    painter.drawText(width() / 5, width() / 5, m_text);
}
