/*
 * Finds the journal entries whose writers are gone and hands them out as cut recordings.
 * cutRecordings opens the folder through openFolder, tries the lock of each entry, then reads and
 * parses those it obtains. Each Cut returned carries the open, locked descriptor of its entry, so
 * the entry stays claimed until the Cut is destroyed. The caller deals with the recording and then
 * passes the Cut to crossOff, which removes the entry by name.
 */
#include "RecordingJournal.h"

#include "StateFolder.h"
#include "ov.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

bool endsWith(const std::string &s, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// parse measures kHead and uses that length for both heads, so they must stay equally long.
static_assert(std::char_traits<char>::length(RecordingJournal::kHead)
              == std::char_traits<char>::length(RecordingJournal::kFreshHead));

// "ovrec 1 DEVICE INODE LENGTH\nPATH", or "ovnew 1 ..." for a fresh file
bool parse(const std::string &text, RecordingJournal::Cut &cut)
{
    const size_t newline = text.find('\n');
    if (newline == std::string::npos)
        return false;
    const size_t headLength = std::strlen(RecordingJournal::kHead);
    cut.fresh = text.compare(0, headLength, RecordingJournal::kFreshHead) == 0;
    if (!cut.fresh && text.compare(0, headLength, RecordingJournal::kHead) != 0)
        return false;
    unsigned long long device = 0, inode = 0, length = 0;
    int used = 0;
    // The head holds no line break: the first one comes after it.
    const std::string head = text.substr(headLength, newline - headLength);
    // The three numbers must fill the line exactly, and the length must match the path's bytes,
    // which exposes a truncated entry. For "ovrec 1 2049 77 8" followed by "/a/b.avi", used is 9,
    // the newline is at 17 and the text has 26 bytes: 26 - 17 - 1 = 8.
    if (std::sscanf(head.c_str(), "%llu %llu %llu%n", &device, &inode, &length, &used) != 3
        || size_t(used) != head.size() || length != text.size() - newline - 1)
        return false;
    cut.path = text.substr(newline + 1);
    cut.device = device;
    cut.inode = inode;
    return !cut.path.empty() && cut.path[0] == '/' && cut.path.find('\0') == std::string::npos;
}

bool readAll(int fd, std::string &out)
{
    char buffer[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out.append(buffer, size_t(n));
        // Checked after each chunk, so an oversized entry is given up at most one buffer past the
        // limit.
        if (long(out.size()) > RecordingJournal::kMaxEntryBytes)
            return false;
    }
}

struct DirClose {
    void operator()(DIR *d) const { ::closedir(d); }
};

} // namespace

UniqueFd RecordingJournal::openFolder()
{
    const std::string dir = StateFolder::path(kFolder);
    if (dir.empty() || !StateFolder::make(dir))
        return UniqueFd();
    UniqueFd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder.valid() || ::fstat(folder.get(), &st) != 0)
        return UniqueFd();
    // Checked on the opened descriptor, so the answer holds for the very folder returned. Any
    // group or other bit fails: 0700 passes, 0750 does not.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ovWriteInfo(2, "%s is not a private folder of this user; recordings are not noted there", dir.c_str());
        return UniqueFd();
    }
    return folder;
}

std::vector<RecordingJournal::Cut> RecordingJournal::cutRecordings()
{
    std::vector<Cut> cuts;
    const UniqueFd folder = openFolder();
    if (!folder.valid())
        return cuts;
    // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
    // folder stays usable for openat and unlinkat.
    const int listing = ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        return cuts;
    const std::unique_ptr<DIR, DirClose> dir(::fdopendir(listing));
    // A failed fdopendir does not take the descriptor over, so it is closed here.
    if (!dir) {
        ::close(listing);
        return cuts;
    }
    while (const dirent *e = ::readdir(dir.get())) {
        const std::string name = e->d_name;
        const bool whole = endsWith(name, kSuffix);
        if (name.rfind("rec-", 0) != 0 || (!whole && !endsWith(name, kNewSuffix)))
            continue;
        // O_NONBLOCK keeps a pipe with a matching name from blocking the open before the S_ISREG
        // test rejects it.
        UniqueFd entry(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!entry.valid() || ::fstat(entry.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Locked: its recording is being written.
        if (::flock(entry.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        Cut cut;
        std::string text;
        // An unlocked entry still under kNewSuffix is removed unread, and without a log line.
        if (!whole || !readAll(entry.get(), text) || !parse(text, cut)) {
            if (whole)
                ovWriteInfo(2, "recording journal: entry %s unreadable, removed", name.c_str());
            ::unlinkat(folder.get(), name.c_str(), 0);
            continue;
        }
        cut.entry = name;
        // The flock belongs to this open descriptor; moving it into the Cut keeps other scans from
        // taking the same entry.
        cut.lock = std::move(entry);
        cuts.push_back(std::move(cut));
    }
    return cuts;
}

void RecordingJournal::crossOff(const Cut &cut)
{
    const UniqueFd folder = openFolder();
    if (folder.valid() && !cut.entry.empty())
        ::unlinkat(folder.get(), cut.entry.c_str(), 0);
}

} // namespace ov
