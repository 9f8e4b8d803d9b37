/*
 * Gives pop-up panels their shared behaviour: placing by an offset from the screen's bottom right,
 * loading buttons from a layout section, painting, and sending presses to a command sink. A
 * subclass supplies the panel size and offset, then calls LoadSection once the base is
 * constructed.
 */
#include "QPopupBar.h"

#include "ICommandSink.h"
#include "LangPackage.h"
#include "QTitleTip.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "ToolbarLayout.h"

#include <QMouseEvent>
#include <QPainter>

QPopupBar::QPopupBar(QWidget *parent, ICommandSink *sink, QRect panel, QPoint offset)
    : ToolBarWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint), m_sink(sink),
      m_panelRect(panel), m_offset(offset)
{
    setAttribute(Qt::WA_TranslucentBackground);
    SetScreenRect(GetScreenRect());
    SetRect(m_panelRect);
    Init(this, this);
    setMouseTracking(true);
}

QPopupBar::~QPopupBar() = default;

void QPopupBar::SetScreenRect(QRect r)
{
    // With an offset of (904, 160), a 1920 x 1080 screen gives (1016, 920).
    move(r.width() - m_offset.x(), r.height() - m_offset.y());
}

bool QPopupBar::LoadSection(int position, bool areaRelative)
{
    const double s = GetScaleFactor();
    bool first = true;
    return AddSectionBttons(
        ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"), position,
                                   ToolbarLayout::Nesting::Direct),
        [&](const ToolbarLayout::Entry &e) {
            const QRect r = areaRelative ? ToolbarLayout::AreaPopupRect(GetRect(), s, e)
                                         : ToolbarLayout::PopupRect(GetRect(), s, e);
            // Only the first button sets m_rowTop, its top measured from the panel's own top.
            if (first)
                m_rowTop = r.top() - GetRect().top();
            first = false;
            return r;
        },
        false);
}

void QPopupBar::OnRepaint()
{
    update();
}

void QPopupBar::OnBtClick(int uID)
{
    // Kept for leaveEvent, and stored even when there is no sink to receive the command.
    m_curUID = uID;
    if (m_sink)
        m_sink->HandleBtnInd(uID);
}

void QPopupBar::PaintPanel(QPainter *painter)
{
    const double s = GetScaleFactor();
    // The frame starts 50 scaled units down: a panel 110 high at scale 1 gets a frame 60 high,
    // with the strip above left unframed.
    DrawBarFrame(painter, QRect(0, int(50 * s), m_panelRect.width(), int(m_panelRect.height() - 50 * s)));
    DrawBttons(painter);
}

void QPopupBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintPanel(&painter);
}

void QPopupBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Only the press of the left button itself, not another press while it is held.
    if (event->button() == Qt::LeftButton && GetRect().contains(pos))
        PressButtonsAt(pos);
    QWidget::mousePressEvent(event);
}

void QPopupBar::leaveEvent(QEvent *event)
{
    OnBtState(m_curUID);
    QWidget::leaveEvent(event);
}

void QPopupBar::showEvent(QShowEvent *event)
{
    setFocus();
    QWidget::showEvent(event);
}
