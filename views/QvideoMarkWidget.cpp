/*
 * Sets up a transparent, frameless layer that paints marks but lets pointer events through, so
 * strokes reach it by the press, move and release calls forwarded to m_core.
 */
#include "QvideoMarkWidget.h"

#include "ScreenMetrics.h"

QvideoMarkWidget::QvideoMarkWidget(QWidget *view, IViewGeometry *geometry, IMarkHost *host,
                                   IFrameSwitch *frames, MarkSurface surface)
    : MarkDrawLayer(view, surface, host, geometry, frames)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    // The input layer above takes the pointer; this one only paints.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the size is used; the rectangle's origin is dropped.
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
}

QvideoMarkWidget::~QvideoMarkWidget() = default;
