/*
 * Draws a closed red outline through four corners that it asks its source for at each paint. The
 * last corners are kept in m_corners, which SetCorners also sets and from which boundingRect is
 * worked out. The source must be callable, since paint calls it unconditionally.
 */
#include "QDeskewMarkItem.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

QDeskewMarkItem::QDeskewMarkItem(QGraphicsItem *parent, CornerSource source)
    : QGraphicsRectItem(parent), m_source(std::move(source))
{
}

QDeskewMarkItem::~QDeskewMarkItem() = default;

void QDeskewMarkItem::SetCorners(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    // The scene must hear of the change while boundingRect still gives the old corners.
    prepareGeometryChange();
    m_corners = {QPoint(x1, y1), QPoint(x2, y2), QPoint(x3, y3), QPoint(x4, y4)};
}

QRectF QDeskewMarkItem::boundingRect() const
{
    const auto [minX, maxX] = std::minmax({m_corners[0].x(), m_corners[1].x(), m_corners[2].x(), m_corners[3].x()});
    const auto [minY, maxY] = std::minmax({m_corners[0].y(), m_corners[1].y(), m_corners[2].y(), m_corners[3].y()});
    // The extra 1 counts the last pixel: corners from x 10 to 50 give a width of 41.
    return QRectF(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

void QDeskewMarkItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const std::optional<std::array<QPoint, 4>> corners = m_source();
    if (!corners)
        return; // detection off: nothing, and the old corners stay
    m_corners = *corners;
    QPainterPath path(m_corners[0]);
    path.lineTo(m_corners[1]);
    path.lineTo(m_corners[2]);
    path.lineTo(m_corners[3]);
    path.lineTo(m_corners[0]);
    painter->setPen(QPen(QColor(255, 0, 0, 200), 5.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}
