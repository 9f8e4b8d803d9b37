#include "PaintedButton.h"

#include "ScreenMetrics.h"

#include <QPainter>
#include <QPixmap>

void DrawPaintedButton(QPainter *painter, QRect rect, const QPixmap *picture, const QString &caption)
{
    if (picture)
        painter->drawPixmap(rect, *picture);
    const QSize cs = GetTextSize(caption, painter->font());
    painter->drawText(rect.left() + (rect.width() - cs.width()) / 2, rect.bottom() - cs.height() / 4,
                      caption);
}
