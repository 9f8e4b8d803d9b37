#pragma once
// A live picture shown turned by quarter turns: made once per frame at the size it is shown
// (scaled and turned, in one pass from the camera's 3-byte pixels), so each paint is a plain
// copy. The raster engine's filtered draw through a turned transform reads the full-size frame
// across its rows, at several times the cost of a scaled draw.
#include <QImage>
#include <QRect>
#include <QTransform>

#include <vector>

class QPainter;

class TurnedPicture
{
public:
    // Draws image into rect (layout plane) through view, when view turns by quarter turns only
    // and the picture is shown no larger than it is. False, with nothing drawn, otherwise.
    bool Draw(QPainter *painter, const QTransform &view, const QRect &rect, const QImage &image);

private:
    void ScaleTurned(const QImage &image, QSize scaled, const QTransform &turn);

    QImage m_scaled; // reused from frame to frame
    QImage m_shown;
    qint64 m_key = 0;
    QRect m_rect;
    QTransform m_turn;
    bool m_smooth = false;
    // The filter's source columns and rows with their weights (of 256), for one size pair.
    std::vector<int> m_column, m_columnWeight, m_row, m_rowWeight;
    QSize m_tapsFor, m_scaledFor;
    std::vector<uchar> m_filtered; // a block of rows, each filtered from two source rows
};
