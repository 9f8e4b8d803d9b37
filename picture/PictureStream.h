#pragma once
// A picture's bytes as the decoders read them: from a file, from bytes in memory or from another
// random-access device, in pieces, and never past a cap (the most bytes the picture's own header
// allows), so a picture padded with a gigabyte is neither read whole nor held. Past the cap the
// stream ends. The file is opened without blocking and only when it is a regular file, so a pipe
// or a device under a picture's name is refused instead of waited on. Once its stop is asked for,
// every read fails, so whichever reader is at work ends at its next read. Given a rewrite, it hands
// the reader the bytes as the rewrite makes them (what the picture carries beside its pixels left
// out), at the offsets they are stored at.
// One thread at a time (the stop from any).
#include "StreamRewrite.h"

#include <QByteArray>
#include <QIODevice>

#include <memory>
#include <stop_token>

class PictureStream : public QIODevice
{
public:
    // The file at localPath (the path's bytes as they are); not open (errorString() says why)
    // when it cannot be read or is no regular file.
    explicit PictureStream(const QByteArray &localPath);
    // Bytes in memory (shared, not copied).
    explicit PictureStream(QByteArray bytes, std::nullptr_t);
    // Another device, from its present position; not open when it is sequential.
    explicit PictureStream(QIODevice &source);
    ~PictureStream() override;
    PictureStream(const PictureStream &) = delete;
    PictureStream &operator=(const PictureStream &) = delete;

    // The bytes there are, whatever the cap.
    qint64 available() const { return m_available; }
    // Ends the stream after `bytes` bytes (or where the bytes end, when sooner).
    void setCap(qint64 bytes);
    // From here on the reader is handed the bytes as `rewrite` makes them (none: as stored).
    void setRewrite(std::unique_ptr<StreamRewrite> rewrite) { m_rewrite = std::move(rewrite); }
    // The bytes the stream reads, when they are in memory and handed as they are; null otherwise.
    const char *memory() const;
    // Reads fail from when stop is asked for.
    void setStop(std::stop_token stop) { m_stop = std::move(stop); }
    bool stopped() const { return m_stop.stop_requested(); }
    // A read failed other than for the stop (errorString() says why).
    bool readFailed() const { return m_readFailed; }

    bool isSequential() const override { return false; }
    qint64 size() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Up to n bytes as stored from `at`, whatever the cap; -1 when the read failed.
    qint64 readStored(qint64 at, char *data, qint64 n);
    // A read failed (not for the stop): -1.
    qint64 failed(const QString &why);

    int m_fd = -1;
    QByteArray m_bytes;
    bool m_inMemory = false;
    QIODevice *m_source = nullptr;
    qint64 m_origin = 0; // the source's position at the start
    qint64 m_available = 0;
    qint64 m_cap = -1; // none
    std::stop_token m_stop;
    bool m_readFailed = false;
    std::unique_ptr<StreamRewrite> m_rewrite;
};
