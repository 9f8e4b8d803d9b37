#pragma once
// What a picture's stream changes of the bytes it hands a reader, as they are read: the parts a
// picture carries beside its pixels, which the programs never show, become parts no reader keeps
// (PngChunkFilter, ByteOverlay). Offsets stay as stored, so a reader's seeks and the stream's cap
// mean the same bytes.
// One thread at a time (the stream's).
#include <QtGlobal>

#include <functional>

class StreamRewrite
{
public:
    // Reads up to n stored bytes from `at` into data: the bytes read (fewer where the bytes end),
    // -1 when the read failed.
    using Stored = std::function<qint64(qint64 at, char *data, qint64 n)>;

    virtual ~StreamRewrite() = default;
    // data holds the n stored bytes from `at`; they become what the reader is handed. The other
    // stored bytes it needs are read through `stored`. False when such a read failed.
    virtual bool rewrite(qint64 at, char *data, qint64 n, const Stored &stored) = 0;
};
