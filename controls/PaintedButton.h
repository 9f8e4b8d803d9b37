#pragma once

#include <QRect>
#include <QString>

class QPainter;
class QPixmap;

// The text buttons of the painted message windows: a picture stretched over
// the button and the caption centred, its baseline a quarter of its height
// above the bottom. A missing picture leaves the area unpainted.
void DrawPaintedButton(QPainter *painter, QRect rect, const QPixmap *picture, const QString &caption);
