#pragma once

#include "common/UniqueFd.h"

#include <cstdint>
#include <string>

// Tells a live recorder from a dead one: a recorder holds a lock on its node's byte of a lock file
// beside the index for as long as the node is taken. The kernel releases it when the process dies,
// so a taken node nobody holds was left by a crash. Open-file-description locks: two openers in one
// process see each other's locks as they would another process's.
class RecordNodeLock {
public:
    explicit RecordNodeLock(const std::string& indexPath);
    RecordNodeLock(const RecordNodeLock&) = delete;
    RecordNodeLock& operator=(const RecordNodeLock&) = delete;

    // The lock file's name for an index.
    static std::string FileFor(const std::string& indexPath);

    // Takes the node's lock; false when the file is not usable or someone holds it.
    bool Hold(int64_t nodeId);
    void Release(int64_t nodeId);
    // True when some opener other than this one holds the node, or when that cannot be told.
    bool HeldElsewhere(int64_t nodeId) const;

private:
    UniqueFd fd_;
};
