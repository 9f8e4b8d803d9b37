#pragma once
// What the first picture of a TIFF file asks of the TIFF library before any pixel is drawn: its
// size; the strip or tile it decodes whole, whose size follows from the directory's numbers
// (samples per pixel, bits per sample, rows per strip, tile sides) and not from the picture's
// size, so a tiny file can make it claim hundreds of gigabytes; the coded strip or tile it reads
// whole first; and how far into the file the picture's bytes reach. The directory is read from
// a device in pieces, wherever in the file it lies.
// The reader is handed the directory with only the fields the pixels need (keptDirectory()):
// a description, a colour profile or any field unknown here may name hundreds of megabytes, which
// the TIFF library would read and keep whole.
#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QtGlobal>

#include <optional>

class TiffLayout
{
public:
    // Reads the first directory of a classic or big TIFF from the device's start; none when it
    // cannot be found or names more than a directory may.
    static std::optional<TiffLayout> read(QIODevice &device);

    // Bytes of the largest strip or tile buffer a decode to RGBA allocates and of the largest
    // coded strip or tile it reads (saturated, never overflowing).
    qint64 workingBytes() const;
    // Width and height; empty when missing or past what a picture may have.
    QSize size() const;
    quint64 bitsPerSample() const { return m_bitsPerSample; }
    // The end of the furthest byte the directory names (itself, its fields' values, its strips
    // or tiles): nothing past it belongs to the first picture. Saturated when a strip's or tile's
    // place or length is not known (no byte counts, or a field of them not read here).
    qint64 extent() const { return m_extent; }
    // The first directory as the reader is handed it: the fields the pixels need, in their order,
    // and no directory after it; as long as the stored one, so that nothing else moves. It lies
    // at directoryAt().
    const QByteArray &keptDirectory() const { return m_keptDirectory; }
    qint64 directoryAt() const { return m_directoryAt; }
    // Whether the reader is handed a field of this tag whose values take `bytes` bytes.
    static bool kept(quint64 tag, quint64 bytes);

private:
    quint64 m_width = 0;
    quint64 m_height = 0;
    quint64 m_bitsPerSample = 1;
    quint64 m_samplesPerPixel = 1;
    quint64 m_rowsPerStrip = 0; // 0: one strip of the whole height
    quint64 m_tileWidth = 0;
    quint64 m_tileLength = 0;
    quint64 m_largestOffset = 0; // of a strip or tile
    quint64 m_largestCount = 0;  // bytes of a coded strip or tile
    qint64 m_extent = 0;
    // What the library holds of the fields the reader is handed: their values as read and as kept.
    qint64 m_fieldBytes = 0;
    QByteArray m_keptDirectory;
    qint64 m_directoryAt = 0;
    bool m_tiled = false;
    bool m_separatePlanes = false;
};
