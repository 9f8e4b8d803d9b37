#pragma once
// Bounds-checked reading of a picture's bytes held in memory; every read past the end fails.
// And the bytes of a device brought into memory for it, never more than the device holds.
#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ByteReader
{
public:
    ByteReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    size_t remaining() const { return m_size - m_pos; }
    bool seek(size_t pos)
    {
        if (pos > m_size)
            return false;
        m_pos = pos;
        return true;
    }
    bool skip(size_t n) { return n <= remaining() && seek(m_pos + n); }
    bool u8(uint8_t &v)
    {
        if (remaining() < 1)
            return false;
        v = m_data[m_pos++];
        return true;
    }
    bool bytes(uint8_t *dst, size_t n)
    {
        if (n > remaining())
            return false;
        for (size_t i = 0; i < n; ++i)
            dst[i] = m_data[m_pos + i];
        m_pos += n;
        return true;
    }
    // The next n bytes in place, or null when fewer remain.
    const uint8_t *take(size_t n)
    {
        if (n > remaining())
            return nullptr;
        const uint8_t *p = m_data + m_pos;
        m_pos += n;
        return p;
    }

    // The bytes of a random-access device from `at` on, up to `length` of them (fewer where it
    // ends); none when `at` is past its end or cannot be reached.
    static QByteArray fromDevice(QIODevice &device, quint64 at, quint64 length)
    {
        const qint64 size = device.size();
        if (size < 0 || at > quint64(size) || !device.seek(qint64(at)))
            return {};
        return device.read(qint64(std::min(length, quint64(size) - at)));
    }

    static uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
    static uint32_t le32(const uint8_t *p)
    {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    static uint16_t be16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }
    static uint32_t be32(const uint8_t *p)
    {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};
