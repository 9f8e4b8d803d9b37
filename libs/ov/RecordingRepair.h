#pragma once
// A recording cut off by a crash, a kill or a power cut: AVI and ASF (WMV) keep their length only
// in headers written when the file is finished, so players show none and cannot seek. Only the
// recordings the journal lists as cut are repaired, each only while its path still leads, without
// a link at its end, to the very file that was noted (same device and inode, this user's regular
// file). The packets are copied into a fresh file made beside it (FreshFile, the original's mode);
// the copy replaces the original only when it reads back with a length and the original is still
// that file, unchanged.
#include <cstdint>
#include <functional>
#include <string>

namespace ov {

class RecordingRepair {
public:
    // Changed: the file was written to or replaced while it was repaired; NoRoom: the disk (or
    // the file size limit) had no room for the copy. It stays as it is then, and its entry stays
    // for the next start.
    enum class Result { NotNeeded, Repaired, Failed, NotOurs, Cancelled, Changed, NoRoom };

    // cancelled is asked between packets; a cancelled repair leaves the original as it was.
    static Result repair(const std::string &path, uint64_t device, uint64_t inode,
                         const std::function<bool()> &cancelled);
    // The file made for a recording that never began (no picture in it) goes, while it is still
    // the noted file of this user (FreshFile::removeOwn). False when it is still there, or another
    // file has its name, and it is to be tried again at the next start.
    static bool removeFresh(const std::string &path, uint64_t device, uint64_t inode);
    // Every cut recording of the journal, one after the other; the entries of those dealt with go.
    // The number repaired, or -1 when called off.
    static int repairCut(const std::function<bool()> &cancelled);

private:
    // -1: the file does not read as container; 0: it has no length; 1: it has one.
    static int hasLength(int fd, const char *container);
    // 0 once the copy is written whole; else the write's errno, or EIO when the copy failed
    // for another reason.
    static int remux(int from, int to, const char *container, const std::function<bool()> &cancelled);
};

} // namespace ov
