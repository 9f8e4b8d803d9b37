/*
 * Builds a ZIP archive in memory without compression. add appends a local header, the name and the
 * data to the growing body and remembers checksum, size and offset. finish copies the body and
 * appends the central directory made from those records, then the end record. It changes no state,
 * so entries may still be added afterwards.
 */
#include "ZipWriter.h"

#include <array>

namespace {

// Table-driven form of the reflected CRC-32; the table is built once, on first use.
uint32_t crc32(const QByteArray &data)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ uint8_t(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put16(QByteArray &out, uint32_t v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Months and days count from 1, so the earliest date is 33, not 0.
constexpr uint32_t kDosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01

} // namespace

void ZipWriter::add(const QByteArray &name, const QByteArray &data)
{
    // The offset is read before the header is written: after a first entry with a 5-byte name and
    // 10 data bytes, the next starts at 30 + 5 + 10 = 45.
    Entry e{name, crc32(data), uint32_t(data.size()), uint32_t(m_body.size())};
    put32(m_body, 0x04034b50);
    put16(m_body, 20);       // version needed
    put16(m_body, 0);        // flags
    put16(m_body, 0);        // stored
    put16(m_body, 0);        // time
    put16(m_body, kDosDate); // date
    put32(m_body, e.crc);
    // Compressed and uncompressed size, equal for stored data.
    put32(m_body, e.size);
    put32(m_body, e.size);
    put16(m_body, uint32_t(name.size()));
    put16(m_body, 0);
    m_body.append(name);
    m_body.append(data);
    m_entries.push_back(e);
}

QByteArray ZipWriter::finish() const
{
    QByteArray out = m_body;
    const uint32_t dirOffset = uint32_t(out.size());
    for (const Entry &e : m_entries) {
        put32(out, 0x02014b50);
        put16(out, 20); // made by
        put16(out, 20); // needed
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, kDosDate);
        put32(out, e.crc);
        put32(out, e.size);
        put32(out, e.size);
        put16(out, uint32_t(e.name.size()));
        put16(out, 0); // extra
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, e.offset);
        out.append(e.name);
    }
    // Measured before the end record, which is not part of the directory.
    const uint32_t dirSize = uint32_t(out.size()) - dirOffset;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(m_entries.size()));
    put16(out, uint32_t(m_entries.size()));
    put32(out, dirSize);
    put32(out, dirOffset);
    put16(out, 0);
    return out;
}
