/*
 * Passes the widget's paint, show and hide events to the mark core, so that the text box, a window
 * of its own, comes and goes with the layer.
 */
#include "MarkDrawLayer.h"

#include "IMarkHost.h"

#include <QPainter>

MarkDrawLayer::MarkDrawLayer(QWidget *parent, MarkSurface surface, IMarkHost *host, IViewGeometry *geometry,
                             IFrameSwitch *frames)
    : QWidget(parent), m_host(host), m_core(this, surface, host, geometry, frames)
{
}

MarkDrawLayer::~MarkDrawLayer() = default;

void MarkDrawLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_core.PaintMarks(&painter);
}

void MarkDrawLayer::showEvent(QShowEvent *event)
{
    m_core.ShowTextBox(true);
    m_host->KeepToolbarsOnTop(QPoint(0, 0));
    QWidget::showEvent(event);
}

void MarkDrawLayer::hideEvent(QHideEvent *event)
{
    m_core.ShowTextBox(false);
    // A press still going on ends here, which lets held frames run again.
    m_core.AbortPress();
    QWidget::hideEvent(event);
}
