#pragma once
// Process-wide table of the library's objects behind 32-bit handles.
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ov {

// Base of every object the table holds (images now; devices and recorders share it).
class HandleObject {
public:
    virtual ~HandleObject() = default;
};

class HandleTable {
public:
    static HandleTable &instance();
    // The objects left at program end are destroyed outside the lock: their destructors may
    // look handles up.
    ~HandleTable();
    HandleTable(const HandleTable &) = delete;
    HandleTable &operator=(const HandleTable &) = delete;

    // Returns the new handle, 0 when the object is null.
    uint32_t add(std::shared_ptr<HandleObject> object);

    // The object when the handle is live and of type T. The shared pointer keeps
    // it alive for the caller even if another thread removes the handle meanwhile.
    template <class T>
    std::shared_ptr<T> get(uint32_t handle) const
    {
        return std::dynamic_pointer_cast<T>(find(handle));
    }

    // Removes the handle when it holds a T and hands its object over; null for 0,
    // stale or another type. Other holders (threads inside a call) may still keep it alive.
    template <class T>
    std::shared_ptr<T> take(uint32_t handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        auto object = std::dynamic_pointer_cast<T>(it->second);
        if (object)
            m_objects.erase(it);
        return object;
    }

    // Removes the handle when it holds a T; false for 0, stale or another type. When this
    // was the object's last owner, it is destroyed after the table's lock is released (its
    // destructor may look handles up).
    template <class T>
    bool remove(uint32_t handle)
    {
        return take<T>(handle) != nullptr;
    }

    size_t size() const;

private:
    HandleTable() = default;
    std::shared_ptr<HandleObject> find(uint32_t handle) const;

    mutable std::mutex m_mutex;
    std::unordered_map<uint32_t, std::shared_ptr<HandleObject>> m_objects;
    uint32_t m_next = 1;
};

} // namespace ov
