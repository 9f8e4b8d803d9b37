#pragma once
// A small file system of the test's own, to fill to the last byte: the process enters a mount
// namespace of its own (an unprivileged user through a user namespace that maps it to root)
// and mounts a tmpfs there. Nothing outside the process sees it, and it goes with the process.
// Made before any thread starts: a user namespace refuses a process with threads.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace scratchdisk {

inline bool WriteText(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// Mounts a tmpfs of `size` (as mount takes it: "16m") at a new folder under /tmp and returns
// the folder; empty (with the reason on stderr) when the system allows no namespace.
inline std::string Mount(const char *size)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            std::fprintf(stderr, "scratch disk: no user namespace: %s\n", std::strerror(errno));
            return {};
        }
        // Root inside, this user outside: what the process makes stays the user's.
        WriteText("/proc/self/setgroups", "deny");
        if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n")
            || !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
            std::fprintf(stderr, "scratch disk: no id map: %s\n", std::strerror(errno));
            return {};
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        std::fprintf(stderr, "scratch disk: no mount namespace: %s\n", std::strerror(errno));
        return {};
    }
    // Mounts made here stay here.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::fprintf(stderr, "scratch disk: %s\n", std::strerror(errno));
        return {};
    }
    char folder[] = "/tmp/lumaro-scratch-disk-XXXXXX";
    if (!::mkdtemp(folder))
        return {};
    const std::string options = std::string("size=") + size + ",mode=0700";
    if (::mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        std::fprintf(stderr, "scratch disk: no tmpfs: %s\n", std::strerror(errno));
        ::rmdir(folder);
        return {};
    }
    return folder;
}

// While it lives, the file system holding `folder` has no byte left: a file of its own takes
// the rest, and goes with it.
class Filler
{
public:
    explicit Filler(const std::string &folder)
        : m_path(folder + "/filler")
    {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        static const std::string block(1 << 16, 'x');
        // Large blocks, then single bytes for the tail of the last page.
        for (size_t chunk : {block.size(), size_t(4096), size_t(1)})
            while (::write(fd, block.data(), chunk) > 0) {
            }
        m_full = errno == ENOSPC;
        ::close(fd);
    }
    ~Filler() { ::unlink(m_path.c_str()); }
    Filler(const Filler &) = delete;
    Filler &operator=(const Filler &) = delete;

    bool Full() const { return m_full; }

private:
    std::string m_path;
    bool m_full = false;
};

} // namespace scratchdisk
