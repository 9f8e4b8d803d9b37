/*
 * Shows a short message in a frame that hides itself when its timer fires. Measure sizes the
 * window around the text, and setText measures and centres it again. The build traits choose
 * between two timer modes: started on each show and stopped on hide, or running from construction
 * without regard to either.
 */
#include "QAutoCloseMsgBox.h"

#include "BuildTraits.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "TipPlacement.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

namespace {
QFont MessageFont() { return QFont(QStringLiteral("Arial"), 15, QFont::Normal); }

QRect DesktopRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}
} // namespace

QAutoCloseMsgBox::QAutoCloseMsgBox(QWidget *owner, QString text, std::chrono::milliseconds interval)
    : QWidget(owner)
    , m_text(text)
    , m_intervalMs(int(interval.count()))
{
    const MessageWindowTraits &traits = BuildTraits::current().messageWindows;
    // A null m_owner makes setText centre on the desktop and leaves PlaceTip without an owner
    // window; the widget's parent is still the owner passed in.
    m_owner = traits.noticeTextCentresOnDesktop ? nullptr : owner;
    m_fromConstruction = traits.noticeTimerFromConstruction;
    Measure();
    setWindowOpacity(0.8);
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::SubWindow;
    if (traits.noticeOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    const QRect desk = DesktopRect();
    move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    // This timer keeps repeating, so a message shown 2000 ms into a 3000 ms interval is hidden
    // after 1000 ms.
    if (m_fromConstruction)
        m_timer.start(m_intervalMs, this);
}

QAutoCloseMsgBox::~QAutoCloseMsgBox() = default;

void QAutoCloseMsgBox::Measure()
{
    m_textSize = GetTextSize(m_text, MessageFont());
    // Leaves 15 pixels on each side, matching the offsets in paintEvent: a text of 200 by 24 gives
    // a window of 230 by 54 with the baseline at 33.
    m_wndRect = QRect(0, 0, m_textSize.width() + 30, m_textSize.height() + 30);
    resize(m_wndRect.size());
}

void QAutoCloseMsgBox::setText(QString text)
{
    m_text = text;
    Measure();
    const QRect area = m_owner ? m_owner->rect() : DesktopRect();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
    update();
}

void QAutoCloseMsgBox::setVisible(bool visible)
{
    // Showing again while visible also restarts the countdown; a rhythm kept from
    // construction runs on untouched.
    if (!m_fromConstruction) {
        if (visible)
            m_timer.start(m_intervalMs, this);
        else
            m_timer.stop();
    }
    if (visible)
        PlaceTip(this, m_owner ? m_owner->window() : nullptr);
    QWidget::setVisible(visible);
}

void QAutoCloseMsgBox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer.timerId())
        hide();
    else
        QWidget::timerEvent(event);
}

void QAutoCloseMsgBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBarFrame(&painter, rect());
    painter.setPen(QPen(Qt::white, 10));
    painter.setFont(MessageFont());
    painter.drawText(15, m_textSize.height() * 3 / 4 + 15, m_text);
}
