#include "QvideoMarkWidget.h"

#include "IMarkHost.h"
#include "ScreenMetrics.h"

#include <QPainter>

QvideoMarkWidget::QvideoMarkWidget(QWidget *view, IViewGeometry *geometry, IMarkHost *host,
                                   IFrameSwitch *frames, MarkSurface surface)
    : QWidget(view), m_host(host), m_core(this, surface, host, geometry, frames)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
}

QvideoMarkWidget::~QvideoMarkWidget() = default;

void QvideoMarkWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_core.PaintMarks(&painter);
}

void QvideoMarkWidget::showEvent(QShowEvent *event)
{
    m_core.ShowTextBox(true);
    m_host->KeepToolbarsOnTop(QPoint(0, 0));
    QWidget::showEvent(event);
}

void QvideoMarkWidget::hideEvent(QHideEvent *event)
{
    m_core.ShowTextBox(false);
    m_core.AbortPress();
    QWidget::hideEvent(event);
}
