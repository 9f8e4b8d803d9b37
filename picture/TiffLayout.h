#pragma once
// What the first picture of a TIFF file asks of the TIFF library's own buffers before any pixel
// is drawn: a strip or a tile is decoded whole, and its size follows from the directory's
// numbers (samples per pixel, bits per sample, rows per strip, tile sides), not from the
// picture's size, so a tiny file can make it claim hundreds of gigabytes.
#include <QByteArray>
#include <QtGlobal>

#include <optional>

class TiffLayout
{
public:
    // Reads the first directory of a classic or big TIFF; none when it cannot be found.
    static std::optional<TiffLayout> read(const QByteArray &bytes);

    // Bytes of the largest strip or tile buffer a decode to RGBA allocates (saturated, never
    // overflowing).
    qint64 workingBytes() const;

private:
    quint64 m_width = 0;
    quint64 m_height = 0;
    quint64 m_bitsPerSample = 1;
    quint64 m_samplesPerPixel = 1;
    quint64 m_rowsPerStrip = 0; // 0: one strip of the whole height
    quint64 m_tileWidth = 0;
    quint64 m_tileLength = 0;
    bool m_tiled = false;
    bool m_separatePlanes = false;
};
