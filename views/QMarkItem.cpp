/*
 * Thins the pointer positions of a freehand stroke as they arrive and paints a mark, stroke or
 * shape, in layer coordinates. DrawNewSegments paints what AddStrokePoint has added since the last
 * paint and advances m_drawnUpTo, while Draw repaints the mark from its beginning and changes
 * nothing in it. Closed shapes take their geometry from m_rect or from the first and last of
 * m_points, as the MarkSurface asks.
 */
#include "QMarkItem.h"

#include "GeometryHelpers.h"
#include "ScreenMetrics.h"

#include <QPainter>
#include <QPen>
#include <cmath>

QMarkItem::QMarkItem(int type, QColor colour, QRect rect)
    : m_type(type), m_rect(rect), m_color(colour)
{
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPointSize(18);
    m_font.setWeight(QFont::Bold);
}

// The first two points are always kept. From the third on, a point closer than 5 pixels to the
// last kept one is refused, and so is one closer than 30 that comes within 14 ms. After a point at
// 995, ms 5 counts as 1005, which is 10 ms later: 20 pixels away is refused, 30 is kept.
bool QMarkItem::AddStrokePoint(QPoint p, int ms)
{
    if (m_stroke.size() > 1) {
        const StrokePoint &last = m_stroke.last();
        const float dx = float(p.x() - last.x);
        const float dy = float(p.y() - last.y);
        const float d = std::sqrt(dx * dx + dy * dy);
        if (ms < last.ms)
            ms += 1000; // the second rolled over
        const int dt = ms - last.ms;
        if (d < 5 || (dt < 14 && d < 30))
            return false;
    }
    // Stored back within the second, so that the next rollover test compares like with like: 1005
    // is kept as 5.
    if (ms > 1000)
        ms -= 1000;
    m_stroke.append({p.x(), p.y(), ms});
    // m_drawnUpTo is left to the painter: two points between paints must both be drawn.
    m_points.append(QPointF(p));
    if (m_pathStarted) {
        m_path.lineTo(QPointF(p));
    } else {
        m_path = QPainterPath();
        m_path.moveTo(m_points.first());
        for (qsizetype i = 1; i < m_points.size(); ++i)
            m_path.lineTo(m_points[i]);
        m_pathStarted = true;
    }
    return true;
}

QRect QMarkItem::ShapeRect(QPointF origin) const
{
    double l = m_rect.left() - origin.x(), r = m_rect.right() - origin.x();
    double t = m_rect.top() - origin.y(), b = m_rect.bottom() - origin.y();
    const int w = m_penWidth;
    // Each edge moves inward whichever way the rectangle runs: with a pen of 3, edges 10 and 50
    // become 13 and 47, and 50 and 10 become 47 and 13.
    if (l < r) { l += w; r -= w; } else { l -= w; r += w; }
    if (t < b) { t += w; b -= w; } else { t -= w; b += w; }
    return QRect(QPoint(int(l), int(t)), QPoint(int(r), int(b)));
}

QPen QMarkItem::MarkPen() const
{
    // A wave is 2 pixels wide whatever the tool's width.
    QPen pen(m_color, m_type == WaveLine ? 2 : m_penWidth, Qt::PenStyle(m_penStyle), Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

void QMarkItem::DrawNewSegments(QPainter *painter, int eraserZoom)
{
    if (m_points.isEmpty())
        return;
    painter->save();
    if (m_type == Eraser) {
        QPen pen(Qt::black, EraserWidth(eraserZoom), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Clear empties the pixels under the line, alpha included, so the pen's black never shows;
        // the save and restore keep this mode from reaching the next mark.
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
    } else {
        painter->setPen(MarkPen());
        painter->setBrush(Qt::NoBrush);
    }
    // One segment at a time: a full redraw repeats exactly the same strokes as the
    // incremental paints did, so both give the same pixels.
    const int last = int(m_points.size()) - 1;
    for (int i = m_drawnUpTo; i < last; ++i)
        painter->drawLine(m_points[i], m_points[i + 1]);
    painter->restore();
    // With six points and m_drawnUpTo at 3, the loop draws 3 to 4 and 4 to 5 and leaves 5 here; a
    // lone point draws nothing.
    m_drawnUpTo = last;
}

void QMarkItem::Draw(QPainter *painter, int eraserZoom, const MarkSurface &surface) const
{
    if (IsStroke()) {
        // DrawNewSegments moves m_drawnUpTo, so it works on a copy and the incremental count stays
        // as it was.
        QMarkItem copy = *this;
        copy.m_drawnUpTo = 0;
        copy.DrawNewSegments(painter, eraserZoom);
        return;
    }
    painter->save();
    painter->setPen(MarkPen());
    painter->setBrush(Qt::NoBrush);
    const QPointF first = m_points.isEmpty() ? m_origin : m_points.first();
    const QPointF last = m_points.isEmpty() ? m_origin : m_points.last();
    // From the points: the exact span, so that an ellipse or a filled rectangle covers
    // the same pixels whichever way it was dragged.
    const QRectF span(QPointF(int(first.x()), int(first.y())), QPointF(int(last.x()), int(last.y())));
    const QRect r = surface.shapesFromPoints ? QRect(span.topLeft().toPoint(), span.bottomRight().toPoint())
                                             : ShapeRect(QPointF(0, 0));
    switch (m_type) {
    case Rectangle:
        if (surface.rectAsDrawRect)
            painter->drawRect(r);
        else
            painter->drawPolygon(RectanglePolygon(r), Qt::OddEvenFill);
        break;
    case Ellipse:
        if (surface.shapesFromPoints)
            painter->drawEllipse(span);
        else
            painter->drawEllipse(r);
        break;
    case Triangle:
        painter->drawPolygon(TrianglePolygon(r));
        break;
    case Line:
        painter->drawLine(first, last);
        break;
    case WaveLine:
        DrawWaveLine(painter, first.toPoint(), last.toPoint());
        break;
    case Arrow:
        DrawArrow(painter, first, last, m_penWidth * 5, 30);
        break;
    case Highlight:
        if (surface.shapesFromPoints)
            painter->fillRect(span, m_color);
        else
            painter->fillRect(r, m_color);
        break;
    case Star:
        painter->drawPolygon(StarPolygon(r));
        break;
    case Text: {
        painter->setFont(m_font);
        const QStringList lines = m_text.split(QLatin1Char('\n'));
        // The first line's height serves for all lines. drawText places the baseline, hence i + 1:
        // with a height of 20 and the origin at 100, baselines fall at 120 and 140.
        const int h = GetTextSize(lines.value(0), m_font).height();
        for (int i = 0; i < lines.size(); ++i)
            painter->drawText(QPoint(int(m_origin.x()), int(m_origin.y() + (i + 1) * h)), lines[i]);
        break;
    }
    default:
        break;
    }
    painter->restore();
}
