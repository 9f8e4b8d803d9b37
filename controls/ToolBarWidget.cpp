/*
 * Passes a window's mouse events on to its windowless buttons. A press accepted by PressButtons
 * sets m_pressed, and ReleaseButtons forwards a release only while that flag is set; moves are
 * forwarded without a condition. The three event handlers then call the QWidget handler as well.
 */
#include "ToolBarWidget.h"

#include "LangPackage.h"
#include "QTitleTip.h"
#include "ScreenMetrics.h"

#include <QMouseEvent>

ToolBarWidget::ToolBarWidget(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_overBk(LoadPixmap(ToolbarLayout::kImageDir + QStringLiteral("mouseOver.png")))
    , m_downBk(LoadPixmap(ToolbarLayout::kImageDir + QStringLiteral("mouseDown.png")))
{
}

ToolBarWidget::~ToolBarWidget() = default;

void ToolBarWidget::OnBtTip(int, QString caption, QPoint pos, QRect rect)
{
    if (GetTip())
        GetTip()->ShowTip(rect, pos, GetLangString(caption), 5, 10);
}

bool ToolBarWidget::PressButtons(QMouseEvent *event, QRect area)
{
    const QPoint pos = event->position().toPoint();
    // buttons() holds all buttons now down, so a right press while the left is held also passes.
    if (!(event->buttons() & Qt::LeftButton) || !area.contains(pos))
        return false;
    PressButtonsAt(pos);
    return true;
}

void ToolBarWidget::PressButtonsAt(QPoint pos)
{
    // Set before MousePress, so a release handled from inside that call already finds the press
    // started.
    m_pressed = true;
    MousePress(pos);
}

bool ToolBarWidget::ReleaseButtons(QPoint pos)
{
    // A press that began outside the area never set the flag, so its release stops here.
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
