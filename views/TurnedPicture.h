#pragma once
// A live picture shown turned by quarter turns: made once per frame at the size it is shown
// (scaled, then turned), so each paint is a plain copy. The raster engine's filtered draw
// through a turned transform reads the full-size frame across its rows, at several times the
// cost of a scaled draw.
#include <QImage>
#include <QRect>
#include <QTransform>

class QPainter;

class TurnedPicture
{
public:
    // Draws image into rect (layout plane) through view, when view turns by quarter turns only
    // and the picture is shown no larger than it is. False, with nothing drawn, otherwise.
    bool Draw(QPainter *painter, const QTransform &view, const QRect &rect, const QImage &image);

private:
    QImage m_scaled; // reused from frame to frame
    QImage m_shown;
    qint64 m_key = 0;
    QRect m_rect;
    QTransform m_turn;
    bool m_smooth = false;
};
