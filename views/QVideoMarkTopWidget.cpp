#include "QVideoMarkTopWidget.h"

#include "IMarkHost.h"
#include "MarkTouch.h"
#include "QvideoMarkWidget.h"
#include "ScreenMetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QPoint QVideoMarkTopWidget::s_lastTouch(65535, 65535);

QVideoMarkTopWidget::QVideoMarkTopWidget(QWidget *view, QvideoMarkWidget *markLayer, IMarkHost *host)
    : QWidget(view), m_markLayer(markLayer), m_host(host)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AcceptTouchEvents, markLayer->Core().Surface().inputTouch);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    connect(this, &QVideoMarkTopWidget::sigTouch, this, &QVideoMarkTopWidget::slotTouch, Qt::DirectConnection);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
    setMouseTracking(true);
}

QVideoMarkTopWidget::~QVideoMarkTopWidget() = default;

void QVideoMarkTopWidget::SetViewMatrix(const QTransform &m, QRect imageRect)
{
    m_mask = m.mapToPolygon(imageRect);
    setMask(QRegion(m_mask, Qt::OddEvenFill));
}

bool QVideoMarkTopWidget::event(QEvent *e)
{
    if (MarkTouch::Filter(e, m_touching, [this](QEvent::Type t, int x, int y) { emit sigTouch(t, x, y); }))
        return true;
    return QWidget::event(e);
}

void QVideoMarkTopWidget::slotTouch(QEvent::Type type, int x, int y)
{
    MarkTouch::Replay(this, type, x, y, s_lastTouch,
                      [this](QMouseEvent *e) { mousePressEvent(e); },
                      [this](QMouseEvent *e) { mouseMoveEvent(e); },
                      [this](QMouseEvent *e) { mouseReleaseEvent(e); });
}

void QVideoMarkTopWidget::mousePressEvent(QMouseEvent *e)
{
    if (m_host->GetCurBtnID() == 121)
        return;
    m_pressed = true;
    m_pressPos = e->position().toPoint();
    m_markLayer->OnPress(m_pressPos);
    if (e->button() == Qt::RightButton)
        m_markLayer->FinishTextEdit();
    m_host->KeepToolbarsOnTop(m_pressPos);
}

void QVideoMarkTopWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (m_host->GetCurBtnID() == 121 || !m_pressed)
        return;
    m_lastPos = e->position().toPoint();
    m_markLayer->OnMove(m_lastPos);
}

void QVideoMarkTopWidget::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_host->GetCurBtnID() == 121)
        return;
    m_pressed = false;
    m_markLayer->OnRelease(e->position().toPoint());
}

void QVideoMarkTopWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addPolygon(m_mask);
    painter.fillPath(path, m_markLayer->Core().Surface().inputVeil);
}

void QVideoMarkTopWidget::resizeEvent(QResizeEvent *e)
{
    if (!m_mask.isEmpty())
        setMask(QRegion(m_mask, Qt::OddEvenFill));
    QWidget::resizeEvent(e);
}

void QVideoMarkTopWidget::showEvent(QShowEvent *e)
{
    m_host->KeepToolbarsOnTop(QPoint(0, 0));
    QWidget::showEvent(e);
}

void QVideoMarkTopWidget::hideEvent(QHideEvent *e)
{
    // Hidden mid-press (mode or page change): the press ends here, frames come back.
    if (m_pressed) {
        m_pressed = false;
        m_markLayer->AbortPress();
    }
    m_touching = false;
    QWidget::hideEvent(e);
}
