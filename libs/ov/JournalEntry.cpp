/*
 * Keeps a small locked file in the journal folder for as long as a recording is being written.
 * note() writes the entry under a temporary name, syncs it and renames it, so a finished name has
 * whole text behind it. The open descriptor carries the lock; crossOff() deletes the entry, while
 * release() and the destructor leave it for the repair.
 */
#include "JournalEntry.h"

#include "RecordingJournal.h"
#include "ov.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

// Goes on after a short write and retries when a signal interrupts; any other error, or a write of
// 0 bytes, is a failure.
bool writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The path as the repair will find the file: absolute. Links in it are left: a link at its end
// is never followed, and the folder's were resolved where the file was made.
std::string absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

// The process id and counter keep names apart among running writers; the random part covers an id
// that comes round again while old entries remain.
std::string uniqueName()
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    char name[96];
    std::snprintf(name, sizeof name, "rec-%ld-%u-%08x", long(::getpid()), counter.fetch_add(1), unsigned(random()));
    return name;
}

} // namespace

JournalEntry::~JournalEntry()
{
    release();
}

bool JournalEntry::note(const std::string &path, int fd, Stage stage)
{
    struct stat st {};
    // Device and inode identify the file itself, whatever its path leads to later.
    if (::fstat(fd, &st) != 0)
        return false;
    UniqueFd folder = RecordingJournal::openFolder();
    if (!folder.valid())
        return false;
    const std::string where = absolute(path);
    const char *head = stage == Stage::Fresh ? RecordingJournal::kFreshHead : RecordingJournal::kHead;
    // For device 2049, inode 77 and path /v/a.mp4 the head is followed by "2049 77 8", a line
    // break and the path. The length comes first, so a path may itself contain a line break.
    const std::string text = head + std::to_string(uint64_t(st.st_dev)) + " " + std::to_string(uint64_t(st.st_ino)) + " "
                             + std::to_string(where.size()) + "\n" + where;
    if (long(text.size()) > RecordingJournal::kMaxEntryBytes)
        return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = uniqueName();
        const std::string writing = name + RecordingJournal::kNewSuffix;
        UniqueFd entry(::openat(folder.get(), writing.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0600));
        if (!entry.valid()) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // Locked before it is whole: a repair running meanwhile leaves it alone.
        const std::string done = name + RecordingJournal::kSuffix;
        // The lock belongs to the open file and not to its name, so it survives the rename.
        if (::flock(entry.get(), LOCK_EX | LOCK_NB) != 0 || !writeAll(entry.get(), text) || ::fsync(entry.get()) != 0
            || ::renameat(folder.get(), writing.c_str(), folder.get(), done.c_str()) != 0) {
            ::unlinkat(folder.get(), writing.c_str(), 0);
            break;
        }
        // The entry's name on the disk too: a power cut must not lose it.
        ::fsync(folder.get());
        // Must run before the members are replaced: it needs the old folder and name to delete the
        // earlier entry.
        crossOff();
        m_folder = std::move(folder);
        m_lock = std::move(entry);
        m_name = done;
        return true;
    }
    ovWriteInfo(2, "recording %s not noted for a repair after a crash (%s)", path.c_str(), std::strerror(errno));
    return false;
}

void JournalEntry::crossOff()
{
    // Deleted while still locked, so a repair cannot get the lock on an entry whose recording has
    // ended well.
    if (m_lock.valid())
        ::unlinkat(m_folder.get(), m_name.c_str(), 0);
    release();
}

void JournalEntry::release()
{
    m_lock.reset();
    m_folder.reset();
    m_name.clear();
}

} // namespace ov
