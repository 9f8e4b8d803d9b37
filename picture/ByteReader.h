#pragma once
// Bounds-checked reading of a picture's bytes held in memory; every read past the end fails.
#include <cstddef>
#include <cstdint>

class ByteReader
{
public:
    ByteReader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    size_t pos() const { return m_pos; }
    size_t size() const { return m_size; }
    size_t remaining() const { return m_size - m_pos; }
    const uint8_t *data() const { return m_data; }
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
