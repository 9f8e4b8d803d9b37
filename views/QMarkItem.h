// One annotation mark: its type, geometry, pen and text, and how it is drawn.
#pragma once

#include "MarkSurface.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QString>

class QPainter;

class QMarkItem
{
public:
    // Mark types; 0 is "no mark" and is never stored in an item.
    enum Type {
        Eraser = 1, Rectangle = 2, Ellipse = 3, Triangle = 4, Line = 5, WaveLine = 6,
        Arrow = 7, Stroke = 8, Highlight = 9, Text = 10, Star = 11
    };
    struct StrokePoint {
        int x;
        int y;
        int ms;
    };

    QMarkItem(int type, QColor colour, QRect rect);

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    QRect GetRect() const { return m_rect; }
    bool IsStroke() const { return m_type == Eraser || m_type == Stroke; }

    // Offers the next pointer position of a stroke; ms is the millisecond within the
    // current second (0..999). True when the point was kept.
    bool AddStrokePoint(QPoint p, int ms);

    // The shape rectangle in the coordinates of a picture whose top-left is origin,
    // pulled in by the pen width so the outline stays inside the drag.
    QRect ShapeRect(QPointF origin) const;
    // Draws the whole mark (strokes: the segments from m_drawnUpTo on) in layer
    // coordinates. eraserZoom is the zoom percent that scales the eraser's width; surface
    // says how shapes are laid out and stroked.
    void Draw(QPainter *painter, int eraserZoom, const MarkSurface &surface = MarkSurface()) const;
    // Draws the stroke segments from m_drawnUpTo to the last point, then moves
    // m_drawnUpTo to the last point.
    void DrawNewSegments(QPainter *painter, int eraserZoom);
    // The pen every type but the eraser uses.
    QPen MarkPen() const;
    int EraserWidth(int zoomPercent) const { return int(m_penWidth * 6 * zoomPercent / 100.0); }

    int m_type;
    QRect m_rect;
    QColor m_color;
    int m_penWidth = 1;
    int m_penStyle = 1;
    QList<QPointF> m_points;
    QPainterPath m_path;
    bool m_pathStarted = false;
    QList<StrokePoint> m_stroke;
    QPointF m_origin;
    bool m_hidden = false;
    QFont m_font;
    QString m_text;
    bool m_flash = false;
    int m_drawnUpTo = 0;
    bool m_finished = false;
};
