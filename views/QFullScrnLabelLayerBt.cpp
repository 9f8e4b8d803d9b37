#include "QFullScrnLabelLayerBt.h"

#include "IMarkHost.h"
#include "ScreenMetrics.h"

#include <QMouseEvent>
#include <QPainter>

QFullScrnLabelLayerBt::QFullScrnLabelLayerBt(QWidget *, IMarkHost *host)
    : QWidget(nullptr), m_host(host), m_core(this, MarkSurface::Screen(), host, nullptr, nullptr)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks go through to the programs below; the input layer takes the pointer.
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint
                   | Qt::WindowTransparentForInput);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
}

QFullScrnLabelLayerBt::~QFullScrnLabelLayerBt() = default;

void QFullScrnLabelLayerBt::SetRect(int x, int y, int width, int height)
{
    resize(width, height);
    move(x, y);
}

void QFullScrnLabelLayerBt::OnPress(QMouseEvent *e)
{
    m_core.OnPress(e->position().toPoint());
    e->accept();
}

void QFullScrnLabelLayerBt::OnMove(QMouseEvent *e)
{
    m_core.OnMove(e->position().toPoint());
    e->accept();
}

void QFullScrnLabelLayerBt::OnRelease(QMouseEvent *e)
{
    m_core.OnRelease(e->position().toPoint());
    e->accept();
}

void QFullScrnLabelLayerBt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_core.PaintMarks(&painter);
}

void QFullScrnLabelLayerBt::showEvent(QShowEvent *event)
{
    m_core.ShowTextBox(true);
    m_host->KeepToolbarsOnTop(QPoint(0, 0));
    QWidget::showEvent(event);
}

void QFullScrnLabelLayerBt::hideEvent(QHideEvent *event)
{
    m_core.ShowTextBox(false);
    m_core.AbortPress();
    QWidget::hideEvent(event);
}
