#pragma once
// A PNG as its reader is handed it: every chunk the pixels do not need (text, compressed or not,
// colour profiles, EXIF, suggested palettes, times, and whatever else is ancillary, but the
// transparency) renamed to a private chunk that no reader keeps, its CRC made to match, so the
// reader reads past its data instead of inflating and keeping it: a text chunk that inflates to
// megabytes from a few kilobytes costs no more than its reading. Critical chunks stay as they are
// (an unknown one too: the reader refuses it), and so does a chunk whose name is no name.
// The chunks are walked as the reads reach them; only the renamed ones the reads have not passed
// yet are remembered, and a read back before them walks again from the start.
// One thread at a time.
#include "StreamRewrite.h"

#include <QtGlobal>

#include <deque>

class PngChunkFilter : public StreamRewrite
{
public:
    // What a chunk left out is renamed to: ancillary, private, safe to copy.
    static constexpr char kLeftOutType[] = "skIp";

    // Whether the decode of the pixels needs a chunk of this four-byte type.
    static bool needed(const char *type);
    // The CRC of a chunk of `length` data bytes once renamed, from the CRC it was stored with.
    static quint32 renamedCrc(quint32 stored, const char *type, qint64 length);

    bool rewrite(qint64 at, char *data, qint64 n, const Stored &stored) override;

private:
    static constexpr qint64 kFirstChunk = 8; // past the signature

    struct LeftOut
    {
        qint64 at;    // where the chunk begins (its length field)
        qint64 crcAt; // where its CRC lies
        char crc[4];  // the CRC of its new name and its data
    };
    // Walks the chunks that begin before `end`; data holds the n stored bytes from `at`.
    bool walk(qint64 end, qint64 at, const char *data, qint64 n, const Stored &stored);

    std::deque<LeftOut> m_leftOut;
    // Every chunk left out between here and m_next is in m_leftOut.
    qint64 m_walkedFrom = kFirstChunk;
    qint64 m_next = kFirstChunk;
    bool m_ended = false;
};
