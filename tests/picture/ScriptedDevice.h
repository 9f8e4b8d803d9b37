#pragma once
// Bytes read through a random-access device that does what a real one may: counts what is read
// of it, fails every read from an offset on (an I/O error part-way through a file), or gives
// other bytes once it has been read once (a file changed between two reads).
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <utility>

class ScriptedDevice : public QIODevice
{
public:
    explicit ScriptedDevice(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void failFrom(qint64 at) { m_failFrom = at; }
    // Of the same size.
    void changeAfterFirstRead(QByteArray bytes) { m_next = std::move(bytes); }
    qint64 bytesRead() const { return m_read; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        if (m_failFrom >= 0 && at >= m_failFrom) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        qint64 n = std::min(maxSize, m_bytes.size() - at);
        if (m_failFrom >= 0)
            n = std::min(n, m_failFrom - at);
        if (n <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + at, size_t(n));
        m_read += n;
        if (!m_next.isNull())
            m_bytes = std::exchange(m_next, QByteArray());
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    QByteArray m_next;
    qint64 m_failFrom = -1;
    qint64 m_read = 0;
};
