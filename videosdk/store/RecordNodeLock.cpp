/*
 * Marks nodes as in use with one-byte kernel locks, byte number nodeId of a side file standing for
 * that node. The bytes need not exist, as a lock may lie past the end of the file. When the file
 * cannot be opened, Hold fails and HeldElsewhere says true.
 */
#include "store/RecordNodeLock.h"

#include "store/RecordTrace.h"

#include <cerrno>
#include <fcntl.h>

namespace {
struct flock NodeRange(int64_t nodeId, short type)
{
    // Zeroed because open-file-description locks require l_pid to be 0.
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(nodeId);
    range.l_len = 1;
    return range;
}
}  // namespace

std::string RecordNodeLock::FileFor(const std::string& indexPath) { return indexPath + ".lock"; }

RecordNodeLock::RecordNodeLock(const std::string& indexPath)
{
    const std::string name = FileFor(indexPath);
    fd_.Reset(::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd_.Valid())
        fd_.Reset(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));  // enough to look, not to hold
    if (!fd_.Valid())
        RecordTrace("record lock file %s cannot be opened: %d\n", name.c_str(), errno);
}

bool RecordNodeLock::Hold(int64_t nodeId)
{
    if (!fd_.Valid() || nodeId < 0)
        return false;
    struct flock range = NodeRange(nodeId, F_WRLCK);
    return ::fcntl(fd_.Get(), F_OFD_SETLK, &range) == 0;
}

void RecordNodeLock::Release(int64_t nodeId)
{
    if (!fd_.Valid() || nodeId < 0)
        return;
    struct flock range = NodeRange(nodeId, F_UNLCK);
    ::fcntl(fd_.Get(), F_OFD_SETLK, &range);
}

bool RecordNodeLock::HeldElsewhere(int64_t nodeId) const
{
    if (!fd_.Valid() || nodeId < 0)
        return true;
    struct flock range = NodeRange(nodeId, F_WRLCK);
    if (::fcntl(fd_.Get(), F_OFD_GETLK, &range) != 0)
        return true;
    // The kernel overwrites range with a conflicting lock, or sets l_type to F_UNLCK when there is
    // none; locks taken through this same descriptor do not conflict.
    return range.l_type != F_UNLCK;
}
