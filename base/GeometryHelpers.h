#pragma once

// Angles, shape outlines, annotation strokes, view/image mapping and pop-up
// placement. Screen coordinates: y grows downward, so angles grow clockwise.

#include <QLine>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>

class QImage;
class QPainter;

// Direction of the line from its first to its second point, whole degrees
// 0..359; straight down is 90, straight up 270.
int CalcLineAngle(QLine line);
// Direction from a to b in degrees, 0 <= angle < 360.
float RayAngle(QPoint a, QPoint b);
// Angle at centre from the ray towards p1 to the ray towards p2; rays on
// either side of the positive x axis give a small angle.
float GetAngleBetween(QPoint p1, QPoint centre, QPoint p2);
double PointDistance(QPoint a, QPoint b);

QPolygon TrianglePolygon(QRect r);
QPolygon RectanglePolygon(QRect r);
QPolygon StarPolygon(QRect r);

// Short dashes along a sine from start towards end; nothing under 10 px.
// penWidth2 draws with a 2-pixel copy of the pen, otherwise the pen as set.
// The painter's pen and transform are the same afterwards.
void DrawWaveLine(QPainter *painter, QPoint start, QPoint end, bool penWidth2);
// With the running program's pen rule.
void DrawWaveLine(QPainter *painter, QPoint start, QPoint end);
// The shaft start-tip and two head strokes of headLength at headAngle
// degrees either side of it, pointing back along the shaft.
void DrawArrow(QPainter *painter, QPointF start, QPointF tip, int headLength, double headAngle);

// A selection over a view showing the whole image in viewRect, in image
// pixels. A null image gives an empty rectangle.
QRectF MapRectToImage(QRect viewRect, const QImage *image, QRectF selection);
QRectF MapRectToImage(QRect viewRect, const QImage &image, QRectF selection);
// The same over an image of imageSize pixels.
QRectF MapRectToImage(QRect viewRect, QSize imageSize, QRectF selection);
// The point that m maps onto p.
QPointF MapPointInverse(QPointF p, const QTransform &m);
// Smallest rectangle holding r's corners mapped back through m.
QRect MapRectInverse(QRect r, const QTransform &m);

// Top-left corner of a pop-up centred above anchor, kept inside bounds
// (the left edge wins).
QPoint ClampPopupPos(QPoint anchor, QSize size, QRect bounds);
