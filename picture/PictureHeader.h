#pragma once
// What a picture is, read from its own header by our code before any decoder runs: its format,
// decided by its content and only among those the programs name or write (JPEG, PNG, BMP, TIFF,
// GIF, PCX, Sun raster, TGA); its size; what a decoded pixel and the decoder's own buffers cost;
// and the most bytes its decode may read. What a reader would announce is never asked: a
// container of another format (an icon holding a PNG, a BMP holding a JPEG) is no picture here,
// and a size that is missing, zero or negative is refused.
// Any thread.
#include "Saturated.h"
#include "StreamRewrite.h"

#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>

#include <memory>

class PictureHeader
{
public:
    enum class Format { Unknown, Jpeg, Png, Bmp, Tiff, Gif, Pcx, Ras, Tga };

    // The format of the picture these bytes begin (the first 128, or all there are).
    static Format sniff(const uchar *data, size_t size);
    // The format's usual file suffix ("jpg", "png", ...); null for Unknown.
    static const char *suffix(Format format);

    // Reads the header of the picture at the start of the device (random access), in a few
    // small reads wherever it lies. checkWhole: also find out whether the data of the picture
    // it shows ends within the bytes there are (a cut file does not); JPEG tells that only as
    // it is decoded.
    static PictureHeader read(QIODevice &device, bool checkWhole = false);

    Format format() const { return m_format; }
    // Whether a decoder may be given the picture; when not, why() says why.
    bool readable() const { return m_format != Format::Unknown && m_why.isEmpty(); }
    // Not readable because the header itself is damaged (rather than refused for what it says).
    bool damaged() const { return m_damaged; }
    // Not readable because the picture is coded in a way the programs do not read.
    bool unsupported() const { return m_unsupported; }
    QString why() const { return m_why; }
    QSize size() const { return m_size; }
    // Bits a decoded pixel costs, in whatever forms it is decoded into, drawn and converted.
    int bitsPerPixel() const { return m_bitsPerPixel; }
    // Bytes the decoder holds besides the picture (a TIFF strip, the coded bytes of the formats
    // decoded from memory).
    qint64 workingBytes() const { return m_workingBytes; }
    // Bytes a decode of the whole picture takes: its pixels at bitsPerPixel(), the reader's own
    // megabyte and workingBytes(); the largest qint64 when more, however large the header's sizes.
    qint64 fullDecodeBytes() const
    {
        const qint64 bits = saturated::times(saturated::times(m_size.width(), m_size.height()), m_bitsPerPixel);
        const qint64 bytes = bits == saturated::kMost ? bits : bits / 8;
        return saturated::plus(saturated::plus(bytes, qint64(1) << 20), m_workingBytes);
    }
    // The most bytes of the device the decode reads: its header, its pixels in their longest
    // form and room for what a file keeps beside them.
    qint64 mostBytes() const { return m_mostBytes; }
    // With checkWhole: false when the data of the picture shown is cut short.
    bool whole() const { return m_whole; }
    // What the stream changes of the bytes before a decoder reads them, so that what the picture
    // carries beside its pixels never reaches it: a PNG's ancillary chunks, a TIFF's fields the
    // pixels do not need. None where the decoder reads nothing of the kind or keeps it bounded.
    std::unique_ptr<StreamRewrite> besidePixelsLeftOut() const;

private:
    void refuse(const QString &why) { m_why = why; }
    void damage(const QString &why) { m_why = why, m_damaged = true; }
    void unsupport(const QString &why) { m_why = why, m_unsupported = true; }
    void readJpeg(QIODevice &device);
    void readPng(QIODevice &device);
    void readBmp(QIODevice &device, bool checkWhole);
    void readGif(QIODevice &device, bool checkWhole);
    void readTiff(QIODevice &device);
    // PCX, Sun raster, TGA, from the bytes their format was told by (read again, a file changed
    // meanwhile could begin with no header at all).
    void readRaw(QIODevice &device, const QByteArray &head);
    void setSize(qint64 width, qint64 height);

    Format m_format = Format::Unknown;
    QString m_why;
    bool m_damaged = false;
    bool m_unsupported = false;
    QSize m_size;
    int m_bitsPerPixel = 32;
    qint64 m_workingBytes = 0;
    qint64 m_mostBytes = 0;
    bool m_whole = true;
    // A TIFF's first directory with only the fields the pixels need, and where it lies.
    QByteArray m_keptDirectory;
    qint64 m_directoryAt = 0;
};
