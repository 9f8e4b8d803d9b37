#include "PngChunkFilter.h"

#include "ByteReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Lays `length` bytes of `from`, meant for `pos`, over what of them lies in data (the n bytes from `at`).
void layOver(qint64 pos, const char *from, qint64 length, qint64 at, char *data, qint64 n)
{
    const qint64 begin = std::max(pos, at), end = std::min(pos + length, at + n);
    if (begin < end)
        std::memcpy(data + (begin - at), from + (begin - pos), size_t(end - begin));
}

} // namespace

bool PngChunkFilter::needed(const char *type)
{
    const bool critical = (type[0] & 0x20) == 0;
    return critical || std::memcmp(type, "tRNS", 4) == 0
           || !std::all_of(type, type + 4, isLetter); // no name: the reader refuses it as it is
}

quint32 PngChunkFilter::renamedCrc(quint32 stored, const char *type, qint64 length)
{
    // A CRC is linear in its bytes: the renamed chunk's differs from the stored one's by the CRC's
    // linear part of the names' difference followed by the data's length of zeros.
    unsigned char difference[4];
    for (int i = 0; i < 4; ++i)
        difference[i] = static_cast<unsigned char>(type[i] ^ kLeftOutType[i]);
    static const unsigned char zeros[4] = {};
    const uLong linear = crc32(0, difference, 4) ^ crc32(0, zeros, 4);
    return quint32(stored ^ crc32_combine(linear, 0, z_off_t(length)));
}

bool PngChunkFilter::walk(qint64 end, qint64 at, const char *data, qint64 n, const Stored &stored)
{
    // The bytes just read are looked at in place; only what lies beyond them is read again.
    const auto storedBytes = [&](qint64 pos, char *out, qint64 length) -> qint64 {
        if (pos >= at && pos + length <= at + n) {
            std::memcpy(out, data + (pos - at), size_t(length));
            return length;
        }
        return stored(pos, out, length);
    };
    while (!m_ended && m_next < end) {
        char head[8];
        const qint64 got = storedBytes(m_next, head, 8);
        if (got < 0)
            return false;
        const quint32 length = got == 8 ? ByteReader::be32(reinterpret_cast<const uint8_t *>(head)) : 0;
        // The bytes end, or the reader refuses a length this long: nothing after is read.
        if (got < 8 || length > 0x7FFFFFFFu) {
            m_ended = true;
            break;
        }
        const char *type = head + 4;
        const qint64 crcAt = m_next + 8 + length;
        if (!needed(type)) {
            LeftOut chunk{m_next, crcAt, {}};
            char crc[4];
            const qint64 gotCrc = storedBytes(crcAt, crc, 4);
            if (gotCrc < 0)
                return false;
            // Cut short before its CRC: the reader ends where the bytes end whatever it is called.
            if (gotCrc == 4) {
                const quint32 renamed =
                    renamedCrc(ByteReader::be32(reinterpret_cast<const uint8_t *>(crc)), type, length);
                for (int i = 0; i < 4; ++i)
                    chunk.crc[i] = char(renamed >> (24 - 8 * i));
            } else {
                std::memcpy(chunk.crc, crc, size_t(std::max<qint64>(gotCrc, 0)));
            }
            m_leftOut.push_back(chunk);
        }
        if (std::memcmp(type, "IEND", 4) == 0)
            m_ended = true;
        m_next = crcAt + 4;
    }
    return true;
}

bool PngChunkFilter::rewrite(qint64 at, char *data, qint64 n, const Stored &stored)
{
    if (at < m_walkedFrom) {
        m_leftOut.clear();
        m_walkedFrom = m_next = kFirstChunk;
        m_ended = false;
    }
    // Chunks the reads have passed are not looked at again.
    while (!m_leftOut.empty() && m_leftOut.front().crcAt + 4 <= at) {
        m_walkedFrom = m_leftOut.front().crcAt + 4;
        m_leftOut.pop_front();
    }
    if (!walk(at + n, at, data, n, stored))
        return false;
    for (const LeftOut &chunk : m_leftOut) {
        if (chunk.at >= at + n)
            break;
        layOver(chunk.at + 4, kLeftOutType, 4, at, data, n);
        layOver(chunk.crcAt, chunk.crc, 4, at, data, n);
    }
    return true;
}
