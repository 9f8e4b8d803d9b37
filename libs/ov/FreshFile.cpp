#include "FreshFile.h"

#include "ov.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

// Room left in a name for the dot before it and the random tail after it.
constexpr size_t kNameRoom = NAME_MAX - 40;

int lastError()
{
    return errno != 0 ? errno : EIO;
}

// The entry a removal moved aside, in its holding folder.
constexpr const char *kHeld = "held";

// How many names after a free name that was taken meanwhile are tried.
constexpr int kFreeNameTries = 1000;

bool isEntry(const struct stat &st, const FreshFile::Entry &seen)
{
    return (st.st_mode & S_IFMT) == seen.kind && st.st_dev == seen.device && st.st_ino == seen.inode
           && st.st_uid == seen.owner;
}

FreshFile::Entry entryOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino, st.st_uid, mode_t(st.st_mode & S_IFMT)};
}

// No other account can rename or remove the folder's entries of this one: a folder of its own
// that only it may write, or a sticky folder of its own or of the administrator's.
bool onlyThisAccountMovesIn(int folder)
{
    struct stat st {};
    if (::fstat(folder, &st) != 0)
        return false;
    const uid_t self = ::geteuid();
    return (st.st_uid == self && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
           || ((st.st_mode & S_ISVTX) != 0 && (st.st_uid == self || st.st_uid == 0));
}

// Moves the held entry out of hold back to name in folder, without replacing anything that took
// the name meanwhile (it goes under a fresh name beside it then).
void putBack(int hold, int folder, const std::string &name, const std::string &aside)
{
    const auto moveTo = [&](const std::string &to) {
        if (::renameat2(hold, kHeld, folder, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // A file system without the flag: only into a name that is free.
        struct stat st {};
        return errno == EINVAL && ::fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT
               && ::renameat(hold, kHeld, folder, to.c_str()) == 0;
    };
    if (moveTo(name))
        return;
    if (moveTo(aside)) {
        ovWriteInfo(2, "%s was taken meanwhile: what had it is now %s", name.c_str(), aside.c_str());
        return;
    }
    ovWriteInfo(2, "%s could not be put back (%s)", name.c_str(), std::strerror(errno));
}

// name in the folder; the name alone without a folder.
std::string joined(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

FreshFile::~FreshFile()
{
    discard();
}

void FreshFile::discard()
{
    if (m_published)
        close();
    else
        remove();
}

int FreshFile::replace(const std::string &target, const std::function<int(FreshFile &)> &write,
                       Durability durability, Claim claim, std::string *taken)
{
    FreshFile file;
    if (const int e = file.create(target, 0666, claim))
        return e;
    if (const int e = write(file))
        return e;
    // The bytes are on the disk before the file takes the name.
    if (durability == Durability::Synced)
        if (const int e = file.sync())
            return e;
    if (const int e = file.endWriting())
        return e;
    if (const int e = file.publish())
        return e;
    if (taken)
        *taken = file.path();
    return 0;
}

int FreshFile::replace(const std::string &target, const void *data, size_t n, Durability durability, Claim claim,
                       std::string *taken)
{
    return replace(target, [&](FreshFile &file) { return file.writeAll(data, n); }, durability, claim, taken);
}

std::string FreshFile::numberedName(const std::string &name, int n)
{
    const size_t dot = name.find_last_of('.');
    const bool hasEnding = dot != std::string::npos && dot > 0;
    std::string stem = hasEnding ? name.substr(0, dot) : name;
    const std::string ending = hasEnding ? name.substr(dot) : std::string();
    // A name already in a series (_001) goes on in it.
    int from = 0;
    const size_t under = stem.find_last_of('_');
    if (under != std::string::npos && stem.size() - under == 4
        && stem.find_first_not_of("0123456789", under + 1) == std::string::npos) {
        from = std::atoi(stem.c_str() + under + 1);
        stem.resize(under);
    }
    char number[16];
    std::snprintf(number, sizeof number, "_%03d", from + n);
    return stem + number + ending;
}

std::string FreshFile::hiddenName(const std::string &name, const char *ending)
{
    std::random_device random;
    char tail[32];
    std::snprintf(tail, sizeof tail, ".%08x%08x%.8s", unsigned(random()), unsigned(random()), ending);
    return "." + name.substr(0, kNameRoom) + tail;
}

int FreshFile::create(const std::string &target, mode_t mode, Claim claim)
{
    const size_t slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/")
                                                                                          : target.substr(0, slash);
    if (name.empty() || name == "." || name == "..")
        return EISDIR;
    // Held as a path only: a folder one may write to but not list (a hand-in folder) still takes
    // the file.
    UniqueFd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return lastError();
    // Only the folder is resolved: a link in the target's own place is replaced, never followed.
    std::string resolved = folder;
    if (char *real = ::realpath(folder.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    return open(std::move(dir), name, resolved, mode, claim);
}

int FreshFile::createAt(int folder, const std::string &name, mode_t mode, Claim claim)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return EINVAL;
    UniqueFd dir(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!dir.valid())
        return lastError();
    return open(std::move(dir), name, {}, mode, claim);
}

int FreshFile::open(UniqueFd folder, const std::string &name, const std::string &folderPath, mode_t mode, Claim claim)
{
    discard();
    // What has the name now is what a replacing file may take it from, and nothing else.
    struct stat there {};
    const bool seen = ::fstatat(folder.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    int error = EEXIST;
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        const std::string own = hiddenName(name);
        UniqueFd fd(::openat(folder.get(), own.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.valid()) {
            error = lastError();
            continue;
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) {
            error = lastError();
            ::unlinkat(folder.get(), own.c_str(), 0);
            continue;
        }
        keepModeOf(folder.get(), name, fd.get());
        m_folder = std::move(folder);
        m_fd = std::move(fd);
        m_ownName = own;
        m_targetName = name;
        m_ownPath = joined(folderPath, own);
        m_targetPath = joined(folderPath, name);
        m_folderPath = folderPath;
        m_claim = claim;
        m_targetSeen = seen;
        m_seen = seen ? entryOf(there) : Entry{};
        m_device = st.st_dev;
        m_inode = st.st_ino;
        m_owner = st.st_uid;
        m_active = true;
        m_published = false;
        return 0;
    }
    return error;
}

void FreshFile::keepModeOf(int folder, const std::string &name, int fd)
{
    // Only from a file of this account's own, never through a link: another account's file or a
    // planted link tells nothing about how private the new file should be.
    struct stat old {};
    if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode)
        || old.st_uid != ::geteuid())
        return;
    // The group before the permissions: a change of group may clear bits of the mode.
    (void)::fchown(fd, uid_t(-1), old.st_gid);
    (void)::fchmod(fd, old.st_mode & 0777);
}

int FreshFile::endWriting()
{
    if (!m_fd.valid())
        return m_active ? 0 : EBADF;
    errno = 0;
    const int closed = ::close(m_fd.get());
    const int error = closed != 0 ? lastError() : 0;
    m_fd.release();
    return error;
}

bool FreshFile::inPlace() const
{
    struct stat st {};
    const std::string &name = m_published ? m_targetName : m_ownName;
    return m_active && ::fstatat(m_folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
           && st.st_dev == m_device && st.st_ino == m_inode;
}

int FreshFile::writeAll(const void *data, size_t n)
{
    const auto *at = static_cast<const char *>(data);
    size_t done = 0;
    while (done < n) {
        errno = 0;
        const ssize_t w = ::write(m_fd.get(), at + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return lastError();
        done += size_t(w);
    }
    return 0;
}

int FreshFile::sync() const
{
    if (!m_fd.valid())
        return EBADF;
    return ::fsync(m_fd.get()) == 0 ? 0 : lastError();
}

int FreshFile::publish()
{
    if (!m_active)
        return EBADF;
    if (m_published)
        return 0;
    if (m_claim == Claim::Replace && m_targetSeen)
        return replaceSeen(m_seen, true);
    return takeFreeName();
}

int FreshFile::publishOver(dev_t device, ino_t inode, uid_t owner)
{
    if (!m_active)
        return EBADF;
    if (m_published)
        return 0;
    return replaceSeen({device, inode, owner, S_IFREG}, false);
}

int FreshFile::moveToFree(const std::string &name)
{
    if (::renameat2(m_folder.get(), m_ownName.c_str(), m_folder.get(), name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return lastError();
    // A file system without the flag: a second link only while the name is free, then the own
    // name goes (only while it is still this file).
    if (::linkat(m_folder.get(), m_ownName.c_str(), m_folder.get(), name.c_str(), 0) != 0)
        return lastError();
    removeSeen(m_folder.get(), m_ownName, {m_device, m_inode, m_owner, S_IFREG}, nullptr, nullptr);
    return 0;
}

int FreshFile::takeFreeName()
{
    const std::string asked = m_targetName;
    for (int n = 0; n <= kFreeNameTries; ++n) {
        const std::string name = n == 0 ? asked : numberedName(asked, n);
        const int e = moveToFree(name);
        if (e == EEXIST)
            continue;
        if (e != 0)
            return e;
        m_targetName = name;
        m_targetPath = joined(m_folderPath, name);
        m_published = true;
        if (n > 0)
            ovWriteInfo(2, "%s: another file took the name meanwhile; saved as %s", joined(m_folderPath, asked).c_str(),
                        name.c_str());
        return 0;
    }
    ovWriteInfo(2, "%s: no free name after it", joined(m_folderPath, asked).c_str());
    return EEXIST;
}

int FreshFile::replaceSeen(const Entry &seen, bool freeWhenGone)
{
    // A folder is never replaced by a file.
    if (S_ISDIR(seen.kind))
        return EISDIR;
    // What has the name goes into a holding folder of this account's own first, where no one
    // else can swap it: only when it is the file seen does this file take the name, while it is
    // free; else it is put back.
    int why = 0;
    const Removal r = removeSeen(m_folder.get(), m_targetName, seen, &why, [this] {
        const int e = moveToFree(m_targetName);
        m_published = e == 0;
        return e;
    });
    switch (r) {
    case Removal::Removed:
        return 0;
    case Removal::Gone:
        // Nothing has the name any more: there is nothing to replace.
        return freeWhenGone ? takeFreeName() : ENOENT;
    case Removal::NotOurs:
        ovWriteInfo(2, "%s: not replaced, the file there is not the one to replace; left as it was",
                    m_targetPath.c_str());
        return EEXIST;
    case Removal::Failed:
        break;
    }
    if (m_published)
        return 0;
    if (why == EEXIST)
        ovWriteInfo(2, "%s: not replaced, another file took the name meanwhile", m_targetPath.c_str());
    return why != 0 ? why : EIO;
}

int FreshFile::syncName() const
{
    if (!m_active)
        return EBADF;
    // The folder is held as a path only, which cannot be synced: it is opened for reading here.
    UniqueFd folder(::openat(m_folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        // A folder one may write to but not read (a hand-in folder) cannot be synced by this
        // account: the name is as safe as the system lets it be made.
        return errno == EACCES ? 0 : lastError();
    }
    return ::fsync(folder.get()) == 0 ? 0 : lastError();
}

void FreshFile::close()
{
    m_fd.reset();
    m_folder.reset();
    m_active = false;
    m_published = false;
}

bool FreshFile::remove()
{
    bool gone = true;
    if (m_active) {
        int error = 0;
        switch (removeSeen(m_folder.get(), m_published ? m_targetName : m_ownName, {m_device, m_inode, m_owner, S_IFREG},
                           &error, nullptr)) {
        case Removal::Removed:
        case Removal::Gone:
            break;
        case Removal::NotOurs:
            ovWriteInfo(2, "%s: not removed, the file there is no longer the one made for it", path().c_str());
            break;
        case Removal::Failed:
            ovWriteInfo(2, "%s could not be removed (%s)", path().c_str(), std::strerror(error));
            gone = false;
            break;
        }
    }
    close();
    return gone;
}

FreshFile::Removal FreshFile::removeOwn(int folder, const std::string &name, dev_t device, ino_t inode, uid_t owner,
                                        int *error)
{
    return removeSeen(folder, name, {device, inode, owner, S_IFREG}, error, nullptr);
}

FreshFile::Removal FreshFile::removeSeen(int folder, const std::string &name, const Entry &seen, int *error,
                                         const std::function<int()> &whileHeld)
{
    int ignored = 0;
    int &why = error ? *error : ignored;
    why = 0;
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        why = lastError();
        return why == ENOENT ? Removal::Gone : Removal::Failed;
    }
    if (!isEntry(st, seen))
        return Removal::NotOurs;
    if (!whileHeld && onlyThisAccountMovesIn(folder)) {
        if (::unlinkat(folder, name.c_str(), 0) == 0)
            return Removal::Removed;
        why = lastError();
        return why == ENOENT ? Removal::Gone : Removal::Failed;
    }

    // The holding folder: made here (the same file system), this account's, entered by no one else.
    std::string holdName;
    UniqueFd hold;
    for (int attempt = 0; attempt < 8 && !hold.valid(); ++attempt) {
        holdName = hiddenName(name, ".hold");
        if (::mkdirat(folder, holdName.c_str(), 0700) != 0) {
            why = lastError();
            if (why == EEXIST)
                continue;
            return Removal::Failed;
        }
        hold.reset(::openat(folder, holdName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat held {};
        if (!hold.valid() || ::fstat(hold.get(), &held) != 0 || held.st_uid != ::geteuid() || (held.st_mode & 077) != 0) {
            // Another account put a folder of its own in its place: nothing is moved into that.
            why = EPERM;
            return Removal::Failed;
        }
    }
    if (!hold.valid())
        return Removal::Failed;

    Removal result = Removal::Failed;
    if (::renameat(folder, name.c_str(), hold.get(), kHeld) != 0) {
        why = lastError();
        result = why == ENOENT ? Removal::Gone : Removal::Failed;
    } else {
        struct stat held {};
        if (::fstatat(hold.get(), kHeld, &held, AT_SYMLINK_NOFOLLOW) != 0 || !isEntry(held, seen)) {
            result = Removal::NotOurs;
        } else if (whileHeld && (why = whileHeld()) != 0) {
            result = Removal::Failed;
        } else if (::unlinkat(hold.get(), kHeld, 0) == 0) {
            result = Removal::Removed;
        } else if (whileHeld) {
            // What replaced it has the name: the old file stays in the holding folder.
            ovWriteInfo(2, "%s: the file it replaced stays in %s (%s)", name.c_str(), holdName.c_str(),
                        std::strerror(errno));
            return Removal::Removed;
        } else {
            why = lastError();
        }
        if (result != Removal::Removed)
            putBack(hold.get(), folder, name, hiddenName(name, ".aside"));
    }
    // The holding folder goes while its name still leads to it (an empty folder only).
    struct stat made {}, named {};
    if (::fstat(hold.get(), &made) == 0 && ::fstatat(folder, holdName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && made.st_dev == named.st_dev && made.st_ino == named.st_ino)
        ::unlinkat(folder, holdName.c_str(), AT_REMOVEDIR);
    return result;
}

} // namespace ov
