/*
 * Maps 32-bit ids to shared objects behind one mutex: add() gives out the ids, find() looks them
 * up for get(), and a returned shared pointer outlives both the lock and the table entry.
 */
#include "HandleTable.h"

namespace ov {

HandleTable &HandleTable::instance()
{
    static HandleTable table;
    return table;
}

HandleTable::~HandleTable()
{
    decltype(m_objects) objects;
    {
        std::lock_guard lock(m_mutex);
        objects.swap(m_objects);
    }
}

uint32_t HandleTable::add(std::shared_ptr<HandleObject> object)
{
    if (!object)
        return 0;
    std::lock_guard lock(m_mutex);
    // Handles are not reused soon after a release, so a stale id rarely meets a new object.
    for (;;) {
        uint32_t id = m_next++;
        // After 4294967295 the counter wraps to 0, which is skipped because 0 means no object.
        if (m_next == 0)
            m_next = 1;
        if (id != 0 && !m_objects.count(id)) {
            m_objects.emplace(id, std::move(object));
            return id;
        }
    }
}

std::shared_ptr<HandleObject> HandleTable::find(uint32_t handle) const
{
    if (handle == 0)
        return nullptr;
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(handle);
    return it == m_objects.end() ? nullptr : it->second;
}

size_t HandleTable::size() const
{
    std::lock_guard lock(m_mutex);
    return m_objects.size();
}

} // namespace ov
