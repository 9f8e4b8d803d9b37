#include "MarkInputLayer.h"

#include "CommandIds.h"
#include "IMarkHost.h"
#include "MarkDrawLayer.h"
#include "MarkTouch.h"

#include <QMouseEvent>

namespace {
constexpr int SelectTool = CommandIds::MarkSelect;
}

MarkInputLayer::MarkInputLayer(QWidget *parent, MarkDrawLayer *drawLayer, IMarkHost *host, bool logTouch)
    : QWidget(parent), m_drawLayer(drawLayer), m_host(host), m_logTouch(logTouch)
{
    setAttribute(Qt::WA_AcceptTouchEvents, drawLayer->Core().Surface().inputTouch);
    connect(this, &MarkInputLayer::sigTouch, this, &MarkInputLayer::slotTouch, Qt::DirectConnection);
    setMouseTracking(true);
}

MarkInputLayer::~MarkInputLayer() = default;

bool MarkInputLayer::TakesInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

const MarkSurface &MarkInputLayer::Surface() const
{
    return m_drawLayer->Core().Surface();
}

bool MarkInputLayer::event(QEvent *e)
{
    // A window manager lifts a layer that stays on top over the toolbars at any input it takes
    // (the second press of a double click comes as a double click, a tap as a touch): they go
    // back over it at once, whatever the tool, before the input's own windows (a text box) come
    // up, and without a compositor they show as they are now instead of the layer's picture.
    if (Surface().pointerRaises && TakesInput(e->type()))
        m_host->RaiseToolbars();
    if (MarkTouch::Filter(e, m_touching, [this](QEvent::Type t, int x, int y) { emit sigTouch(t, x, y); },
                          m_logTouch))
        return true;
    return QWidget::event(e);
}

void MarkInputLayer::slotTouch(QEvent::Type type, int x, int y)
{
    MarkTouch::Replay(this, type, x, y, LastTouch(),
                      [this](QMouseEvent *e) { mousePressEvent(e); },
                      [this](QMouseEvent *e) { mouseMoveEvent(e); },
                      [this](QMouseEvent *e) { mouseReleaseEvent(e); });
}

void MarkInputLayer::mousePressEvent(QMouseEvent *e)
{
    if (m_host->GetCurBtnID() == SelectTool)
        return;
    m_pressed = true;
    m_pressPos = e->position().toPoint();
    m_drawLayer->Core().OnPress(m_pressPos);
    if (Surface().pressFinishesAndRaises) {
        if (e->button() == Qt::RightButton)
            m_drawLayer->FinishTextEdit();
        m_host->KeepToolbarsOnTop(m_pressPos);
    }
    e->accept();
}

void MarkInputLayer::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt's default turns the second press of a double click into another press.
    if (Surface().doubleClickPresses)
        QWidget::mouseDoubleClickEvent(e);
    else
        e->accept();
}

void MarkInputLayer::mouseMoveEvent(QMouseEvent *e)
{
    if (m_host->GetCurBtnID() == SelectTool)
        return;
    // Moves without a press are ignored by the drawing layer itself.
    if (!m_pressed)
        return;
    m_lastPos = e->position().toPoint();
    m_drawLayer->Core().OnMove(m_lastPos);
    e->accept();
}

void MarkInputLayer::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_host->GetCurBtnID() == SelectTool)
        return;
    m_pressed = false;
    m_drawLayer->Core().OnRelease(e->position().toPoint());
    e->accept();
}

void MarkInputLayer::showEvent(QShowEvent *e)
{
    m_host->KeepToolbarsOnTop(QPoint(0, 0));
    QWidget::showEvent(e);
}

void MarkInputLayer::hideEvent(QHideEvent *e)
{
    // Hidden mid-press (mode or page change): the press ends here, frames come back.
    if (m_pressed) {
        m_pressed = false;
        m_drawLayer->AbortPress();
    }
    m_touching = false;
    QWidget::hideEvent(e);
}
