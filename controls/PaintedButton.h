#pragma once

#include <QRect>
#include <QString>

class QFont;
class QPainter;
class QPixmap;

// The text buttons of the painted message windows: a picture stretched over
// the button and the caption centred, its baseline a quarter of its height
// above the bottom. A missing picture leaves the area unpainted.
void DrawPaintedButton(QPainter *painter, QRect rect, const QPixmap *picture, const QString &caption);
// The width of such a button laid out `width` wide: wider where its caption in `font`, with a
// margin on either side, would not fit (a language's words may be longer than the layout's).
int PaintedButtonWidth(int width, const QString &caption, const QFont &font);
