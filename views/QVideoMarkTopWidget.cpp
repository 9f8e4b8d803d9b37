/*
 * Fits the input layer to the picture's outline. SetViewMatrix turns the image rectangle into one
 * polygon, which serves both as the widget's mask and as the area paintEvent fills. Presses reach
 * the listener first, then the base class.
 */
#include "QVideoMarkTopWidget.h"

#include "QvideoMarkWidget.h"
#include "ScreenMetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// One value for all instances, which the base class reaches through LastTouch().
QPoint QVideoMarkTopWidget::s_lastTouch(65535, 65535);

QVideoMarkTopWidget::QVideoMarkTopWidget(QWidget *view, QvideoMarkWidget *markLayer, IMarkHost *host)
    : MarkInputLayer(view, markLayer, host, false)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
}

QVideoMarkTopWidget::~QVideoMarkTopWidget() = default;

void QVideoMarkTopWidget::SetViewMatrix(const QTransform &m, QRect imageRect)
{
    // A polygon, not a bounding rectangle: with the picture turned 30 degrees, the corners beside
    // it stay outside the mask.
    m_mask = m.mapToPolygon(imageRect);
    setMask(QRegion(m_mask, Qt::OddEvenFill));
}

void QVideoMarkTopWidget::mousePressEvent(QMouseEvent *e)
{
    // Touch replays come through here too. The listener gets the point in the view.
    if (m_pressListener)
        m_pressListener(e->position().toPoint() + pos());
    MarkInputLayer::mousePressEvent(e);
}

void QVideoMarkTopWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addPolygon(m_mask);
    painter.fillPath(path, m_drawLayer->Core().Surface().inputVeil);
}

void QVideoMarkTopWidget::resizeEvent(QResizeEvent *e)
{
    // Before the first SetViewMatrix there is no outline to set again.
    if (!m_mask.isEmpty())
        setMask(QRegion(m_mask, Qt::OddEvenFill));
    QWidget::resizeEvent(e);
}
