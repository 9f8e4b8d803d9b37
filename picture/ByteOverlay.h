#pragma once
// Bytes laid over a stream's stored ones in one place: a TIFF's first directory handed to the
// reader with only the fields its pixels need (TiffLayout).
// One thread at a time.
#include "StreamRewrite.h"

#include <QByteArray>

class ByteOverlay : public StreamRewrite
{
public:
    ByteOverlay(qint64 at, QByteArray bytes) : m_at(at), m_bytes(std::move(bytes)) {}

    bool rewrite(qint64 at, char *data, qint64 n, const Stored &stored) override;

private:
    qint64 m_at;
    QByteArray m_bytes;
};
