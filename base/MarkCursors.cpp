/*
 * Paints resource pictures onto transparent canvases sized so that the spot the cursor points with
 * falls in the centre, which then serves as the hot spot.
 */
#include "MarkCursors.h"

#include <QPainter>

#include <algorithm>

QPixmap EraserCursorPixmap(int diameter)
{
    const int d = diameter;
    const QPixmap picture(QStringLiteral(":/res/img/resource/static/EraserCursor.png"));
    const int m = picture.isNull() ? 0 : std::max(picture.width(), picture.height());
    // At least 1: a missing picture with diameter 0 would otherwise leave nothing to paint on.
    const int side = std::max(d > m ? d : 2 * m - d, 1);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 200, 200));
    if (d > m) {
        painter.drawEllipse(QRect(0, 0, d, d));
        painter.drawPixmap((d - picture.width()) / 2, (d - picture.height()) / 2, picture);
    } else {
        // For d = 20 and m = 32, side is 44 and o is 12: the disc spans 12 to 32, so its centre 22
        // is also the canvas's.
        const int o = side - m;
        painter.drawEllipse(QRect(o, o, d, d));
        painter.drawPixmap(o, o, picture);
    }
    return pixmap;
}

QCursor EraserCursor(int diameter)
{
    const QPixmap pixmap = EraserCursorPixmap(diameter);
    return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
}

QCursor PenCursor(QPoint shift)
{
    const QPixmap picture(QStringLiteral(":/res/img/resource/static/CurHalftranspasent.cur"));
    if (picture.isNull())
        return QCursor(Qt::CrossCursor);
    const int w = picture.width(), h = picture.height();
    QPixmap canvas(2 * w, 2 * h);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a shift the picture fills the upper right quarter, its lower left corner on the hot
    // spot.
    painter.drawPixmap(w + shift.x(), shift.y(), picture);
    painter.end();
    return QCursor(canvas, w, h);
}
