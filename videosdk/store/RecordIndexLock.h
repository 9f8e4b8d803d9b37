#pragma once

#include <mutex>

// Serialises every take and close of a record node in the process, so two sessions never take the
// same free node. Held for the lifetime of a guard object, so every exit releases it.
class RecordIndexLock {
public:
    RecordIndexLock() : guard_(Mutex()) {}
    RecordIndexLock(const RecordIndexLock&) = delete;
    RecordIndexLock& operator=(const RecordIndexLock&) = delete;

    static std::mutex& Mutex();

private:
    std::lock_guard<std::mutex> guard_;
};
