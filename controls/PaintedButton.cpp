/*
 * Draws a caption centred over its picture, and widens a button whose caption would not fit.
 */
#include "PaintedButton.h"

#include "ScreenMetrics.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

void DrawPaintedButton(QPainter *painter, QRect rect, const QPixmap *picture, const QString &caption)
{
    if (picture)
        painter->drawPixmap(rect, *picture);
    const QSize cs = GetTextSize(caption, painter->font());
    painter->drawText(rect.left() + (rect.width() - cs.width()) / 2, rect.bottom() - cs.height() / 4,
                      caption);
}

int PaintedButtonWidth(int width, const QString &caption, const QFont &font)
{
    const int margin = std::max(2, static_cast<int>(4 * GetScaleFactor()));
    // At scale 1.5 the margin is 6, so a 50-pixel caption turns a width of 40 into 62.
    return std::max(width, GetTextSize(caption, font).width() + 2 * margin);
}
