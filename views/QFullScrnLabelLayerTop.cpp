#include "QFullScrnLabelLayerTop.h"

#include "IMarkHost.h"
#include "MarkTouch.h"
#include "QFullScrnLabelLayerBt.h"
#include "ScreenMetrics.h"

#include <QKeyEvent>
#include <QMouseEvent>

QPoint QFullScrnLabelLayerTop::s_lastTouch(65535, 65535);

QFullScrnLabelLayerTop::QFullScrnLabelLayerTop(QWidget *, QFullScrnLabelLayerBt *drawLayer, IMarkHost *host)
    : QWidget(nullptr), m_drawLayer(drawLayer), m_host(host)
{
    setWindowOpacity(0.01);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    setAttribute(Qt::WA_AcceptTouchEvents, drawLayer->Core().Surface().inputTouch);
    connect(this, &QFullScrnLabelLayerTop::sigTouch, this, &QFullScrnLabelLayerTop::slotTouch,
            Qt::DirectConnection);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

QFullScrnLabelLayerTop::~QFullScrnLabelLayerTop() = default;

void QFullScrnLabelLayerTop::SetRect(int x, int y, int width, int height)
{
    resize(width, height);
    move(x, y);
}

bool QFullScrnLabelLayerTop::event(QEvent *e)
{
    if (MarkTouch::Filter(e, m_touching, [this](QEvent::Type t, int x, int y) { emit sigTouch(t, x, y); },
                          true))
        return true;
    return QWidget::event(e);
}

void QFullScrnLabelLayerTop::slotTouch(QEvent::Type type, int x, int y)
{
    MarkTouch::Replay(this, type, x, y, s_lastTouch,
                      [this](QMouseEvent *e) { mousePressEvent(e); },
                      [this](QMouseEvent *e) { mouseMoveEvent(e); },
                      [this](QMouseEvent *e) { mouseReleaseEvent(e); });
}

void QFullScrnLabelLayerTop::mousePressEvent(QMouseEvent *e)
{
    if (m_host->GetCurBtnID() == 121)
        return;
    m_pressed = true;
    m_pressPos = e->position().toPoint();
    m_drawLayer->OnPress(e);
    if (e->button() == Qt::RightButton)
        m_drawLayer->FinishTextEdit();
    m_host->KeepToolbarsOnTop(m_pressPos);
}

void QFullScrnLabelLayerTop::mouseMoveEvent(QMouseEvent *e)
{
    if (m_host->GetCurBtnID() == 121)
        return;
    if (m_pressed)
        m_lastPos = e->position().toPoint();
    m_drawLayer->OnMove(e);
}

void QFullScrnLabelLayerTop::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_host->GetCurBtnID() == 121)
        return;
    m_pressed = false;
    m_drawLayer->OnRelease(e);
}

void QFullScrnLabelLayerTop::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F && e->modifiers() == Qt::ControlModifier && m_exit) {
        m_exit();
        return;
    }
    QWidget::keyPressEvent(e);
}

void QFullScrnLabelLayerTop::showEvent(QShowEvent *e)
{
    m_host->KeepToolbarsOnTop(QPoint(0, 0));
    QWidget::showEvent(e);
}

void QFullScrnLabelLayerTop::hideEvent(QHideEvent *e)
{
    if (m_pressed) {
        m_pressed = false;
        m_drawLayer->AbortPress();
    }
    m_touching = false;
    QWidget::hideEvent(e);
}
