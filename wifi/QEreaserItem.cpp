/*
 * Draws a disc from a centre and radius kept as one pair, so the repaint area and the painted
 * shape agree.
 */
#include "QEreaserItem.h"

#include <QPainter>
#include <QPainterPath>

QEreaserItem::QEreaserItem(QGraphicsItem *parent) : QGraphicsRectItem(parent) {}

QEreaserItem::~QEreaserItem() = default;

void QEreaserItem::SetCircle(int x, int y, int size)
{
    // Must precede the new values, while boundingRect still gives the area the scene has to clear.
    prepareGeometryChange();
    m_centre = QPoint(x, y);
    m_size = size;
}

QRectF QEreaserItem::boundingRect() const
{
    return QRectF(m_centre.x() - m_size, m_centre.y() - m_size, 2.0 * m_size, 2.0 * m_size);
}

void QEreaserItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPainterPath path;
    path.addEllipse(QPointF(m_centre), m_size, m_size);
    painter->fillPath(path, Qt::white);
}
