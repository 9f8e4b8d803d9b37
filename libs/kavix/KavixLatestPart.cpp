/*
 * Passes parts between threads through a slot with one place: a new part replaces an untaken one,
 * and clear() drops only the fresh mark, not the bytes.
 */
#include "KavixLatestPart.h"

namespace kavix {

void KavixLatestPart::publish(std::vector<unsigned char> &part)
{
    std::lock_guard lock(m_mutex);
    m_part.swap(part);
    m_fresh = true;
}

bool KavixLatestPart::take(std::vector<unsigned char> &out)
{
    std::lock_guard lock(m_mutex);
    if (!m_fresh)
        return false;
    out.swap(m_part);
    m_fresh = false;
    return true;
}

void KavixLatestPart::clear()
{
    std::lock_guard lock(m_mutex);
    m_fresh = false;
}

} // namespace kavix
