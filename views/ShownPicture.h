#pragma once
// A live picture as it is shown: made once per frame at the size and turn it is shown with, in
// one pass from the camera's pixels and only where it is visible, so each paint is a plain copy.
// The raster engine's filtered draw converts every source pixel it reads to 32 bits first, and
// through a turned transform reads the full-size frame across its rows, at several times the
// cost of this one pass.
#include <QImage>
#include <QRgb>
#include <QRect>
#include <QTransform>

#include <vector>

class QPainter;

class ShownPicture
{
public:
    // Draws image into rect (layout plane) through view, when view turns by quarter turns or
    // not at all and moves by whole pixels. False, with nothing drawn, otherwise.
    bool Draw(QPainter *painter, const QTransform &view, const QRect &rect, const QImage &image);

private:
    // How the one pass reads a source row.
    enum class Pixels { None, Grey, Rgb3, Bgr3, Rgb4 };
    static Pixels PixelsOf(const QImage &image);
    // Scales image to scaled, turned by turn, keeping only the columns and rows of part (in the
    // scaled, unturned picture).
    void Scale(const QImage &image, Pixels pixels, QSize scaled, const QRect &part, const QTransform &turn);
    void Taps(QSize source, QSize scaled);

    QImage m_scaled; // reused from frame to frame
    QImage m_shown;
    qint64 m_key = 0;
    QRect m_target; // where the whole picture lies on the device
    QRect m_visible; // the part of it m_shown holds
    QTransform m_turn;
    bool m_smooth = false;
    // The filter's source columns and rows with their weights (of 256), for one size pair.
    std::vector<int> m_column, m_columnWeight, m_row, m_rowWeight;
    QSize m_tapsFor, m_scaledFor;
    std::vector<uchar> m_filtered; // a block of rows, each filtered from two source rows
    std::vector<int> m_offset;     // the source byte each shown column reads first
    std::vector<QRgb> m_across;    // a turned block's rows filtered across, before they are turned
};
