/*
 * Copies the replacement bytes over whatever part of the caller's block they overlap, leaving the
 * rest of it untouched.
 */
#include "ByteOverlay.h"

#include <algorithm>
#include <cstring>

bool ByteOverlay::rewrite(qint64 at, char *data, qint64 n, const Stored &)
{
    const qint64 from = std::max(at, m_at);
    const qint64 to = std::min(at + n, m_at + qint64(m_bytes.size()));
    if (from < to)
        std::memcpy(data + (from - at), m_bytes.constData() + (from - m_at), size_t(to - from));
    return true;
}
