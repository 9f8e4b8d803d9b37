#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

// Reads a picture file for display under the pixel budget ov applies to its own loads: a few
// bytes announcing a huge picture are refused before the decoder allocates anything, so such
// a file neither stalls the GUI thread nor takes a gigabyte. Only regular files are read, so a
// FIFO under a picture's name never blocks.
class BoundedImageReader
{
public:
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;

    explicit BoundedImageReader(const QString &path);
    BoundedImageReader(const BoundedImageReader &) = delete;
    BoundedImageReader &operator=(const BoundedImageReader &) = delete;

    // The size the file announces; invalid when the file is refused or unreadable.
    QSize size() const;
    // Decodes, scaled to scaledSize when that is valid; false when refused or unreadable.
    bool read(QImage *image, QSize scaledSize = QSize());
    QString errorString() const;

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
    // Why the bytes were not handed to the decoder; empty when they were.
    QString m_refusal;
};
