// The calls the preload library takes over. Each one passes straight through
// unless its path or descriptor belongs to a scripted camera.
#include "FakeDevices.h"
#include "FakeUdev.h"
#include "RealCalls.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>

using fakev4l2::FakeDevices;
using fakev4l2::FakeUdev;
using fakev4l2::RealCalls;

namespace {

// Runs as the library is loaded, before main. exit() calls its handlers newest first, so tearDown
// comes after those that main registers later; a process ended by _exit or a signal skips it.
__attribute__((constructor)) void setUp()
{
    FakeDevices::setUp();
    std::atexit(FakeDevices::tearDown);
}

// Replaced calls can arrive before setUp has run, so the table is fetched at each use and does not
// depend on setUp.
const RealCalls &real()
{
    return RealCalls::get();
}

// The path to use: the state folder's stand-in for a served path, else the path itself.
struct Path {
    // Asks for a redirect only while cameras are served; otherwise the caller's own pointer is
    // used, without a copy.
    explicit Path(const char *p)
    {
        if (FakeDevices *d = FakeDevices::active())
            if (auto r = d->redirect(p)) {
                mapped = std::move(*r);
                // Taken after the move: a short string keeps its characters inside the object, so
                // a pointer taken before it would not follow.
                path = mapped.c_str();
                return;
            }
        path = p;
    }
    // Points at the caller's text or into mapped of this same object. A copied Path would still
    // point into the first one, so use it as a temporary within one call.
    const char *path;
    std::string mapped;
};

// Yields 0 for a plain open, where the caller passes no third argument and reading one would be
// undefined. va_arg needs the promoted type, hence int and then the cast.
mode_t modeOf(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
}

// Common body of open, open64 and their checked forms; next is the real function to fall back on.
// The fake is asked to open the path first, and only then is the path redirected. A null path goes
// straight to the real call.
int openPath(int (*next)(const char *, int, ...), const char *path, int flags, mode_t mode)
{
    if (FakeDevices *d = FakeDevices::active(); d && path) {
        const int fd = d->open(path, flags);
        // -2 means the fake leaves this path to the real call. Any other value is the final
        // answer, -1 included, so a failed open of a camera does not go on to the real file
        // system.
        if (fd != -2)
            return fd;
        // The temporary Path lives until the full expression ends, so its string is still there
        // during the call.
        return next(Path(path).path, flags, mode);
    }
    return next(path, flags, mode);
}

// A monitor pointer may come from the fake or from libudev, and must go back to the side that made
// it. The active() test comes first, so FakeUdev is not touched while no camera is served.
bool fakeMonitor(udev_monitor *m)
{
    return FakeDevices::active() && FakeUdev::instance().isMonitor(m);
}

bool fakeDevice(udev_device *d)
{
    return FakeDevices::active() && FakeUdev::instance().isDevice(d);
}

} // namespace

// C linkage keeps the plain symbol names the dynamic linker matches, and default visibility
// exports them even in a build that hides its symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    return openPath(real().open, path, flags, mode);
}

EXPORT int open64(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    return openPath(real().open64, path, flags, mode);
}

EXPORT int openat(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    // Only an absolute path is compared with the served ones. A relative one depends on dirfd and
    // goes on unchanged.
    if (FakeDevices *d = FakeDevices::active(); d && path[0] == '/') {
        const int fd = d->open(path, flags);
        if (fd != -2)
            return fd;
        return real().openat(dirfd, Path(path).path, flags, mode);
    }
    return real().openat(dirfd, path, flags, mode);
}

EXPORT int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    // The mode is passed even when it is 0; openat reads it from its own arguments again if the
    // flags ask for it.
    return openat(dirfd, path, flags, mode);
}

// The checked forms a program built with _FORTIFY_SOURCE calls for open without a mode.
EXPORT int __open_2(const char *path, int flags)
{
    return openPath(real().open, path, flags, 0);
}

EXPORT int __open64_2(const char *path, int flags)
{
    return openPath(real().open64, path, flags, 0);
}

EXPORT int __openat_2(int dirfd, const char *path, int flags)
{
    return openat(dirfd, path, flags);
}

EXPORT int __openat64_2(int dirfd, const char *path, int flags)
{
    return openat(dirfd, path, flags);
}

EXPORT int close(int fd)
{
    // Released before the real close: once the number is free, another thread may get it for a new
    // file, and a late release would then hit the wrong descriptor.
    if (FakeDevices *d = FakeDevices::active(); d && d->isOurs(fd))
        d->release(fd);
    return real().close(fd);
}

EXPORT int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list ap;
    va_start(ap, request);
    // Fetched as a pointer whatever the request is, since the argument's meaning depends on the
    // request and is left to the receiver.
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (FakeDevices *d = FakeDevices::active(); d && d->isVideo(fd))
        return d->ioctl(fd, request, arg);
    return real().ioctl(fd, request, arg);
}

EXPORT void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset) noexcept
{
    if (FakeDevices *d = FakeDevices::active(); d && d->isVideo(fd))
        return d->mmap(addr, length, prot, flags, fd, offset);
    return real().mmap(addr, length, prot, flags, fd, offset);
}

EXPORT void *mmap64(void *addr, size_t length, int prot, int flags, int fd, off_t offset) noexcept
{
    // Shares the path of mmap, so a camera buffer is mapped alike whichever name the program was
    // linked against.
    return mmap(addr, length, prot, flags, fd, offset);
}

EXPORT ssize_t read(int fd, void *buf, size_t n)
{
    // Neither buf nor n is handed to the fake, so it can only give a result; the caller's buffer
    // stays as it was.
    if (FakeDevices *d = FakeDevices::active(); d && d->isVideo(fd))
        return d->read(fd);
    return real().read(fd, buf, n);
}

EXPORT int poll(struct pollfd *fds, nfds_t n, int timeout)
{
    const int r = real().poll(fds, n, timeout);
    // One video descriptor is enough to hand over the whole array with the real result. The first
    // one found ends the search, so the array is adjusted once however many cameras it holds.
    if (FakeDevices *d = FakeDevices::active())
        for (nfds_t i = 0; i < n; ++i)
            if (d->isVideo(fds[i].fd))
                return d->adjustPoll(fds, n, r);
    return r;
}

EXPORT int ppoll(struct pollfd *fds, nfds_t n, const struct timespec *timeout, const sigset_t *mask)
{
    // As in poll, the real wait comes first; the signal mask applies during that wait, not while
    // the result is adjusted.
    const int r = real().ppoll(fds, n, timeout, mask);
    if (FakeDevices *d = FakeDevices::active())
        for (nfds_t i = 0; i < n; ++i)
            if (d->isVideo(fds[i].fd))
                return d->adjustPoll(fds, n, r);
    return r;
}

EXPORT FILE *fopen(const char *path, const char *mode)
{
    return real().fopen(Path(path).path, mode);
}

EXPORT FILE *fopen64(const char *path, const char *mode)
{
    return real().fopen64(Path(path).path, mode);
}

EXPORT DIR *opendir(const char *path)
{
    return real().opendir(Path(path).path);
}

EXPORT int stat(const char *__restrict path, struct stat *__restrict st) noexcept
{
    return real().stat(Path(path).path, st);
}

EXPORT int lstat(const char *__restrict path, struct stat *__restrict st) noexcept
{
    return real().lstat(Path(path).path, st);
}

EXPORT int fstatat(int dirfd, const char *__restrict path, struct stat *__restrict st, int flags) noexcept
{
    // A relative path belongs to dirfd and is left alone. So is the empty path used with
    // AT_EMPTY_PATH: its first character is the terminator, not '/'.
    return real().fstatat(dirfd, path[0] == '/' ? Path(path).path : path, st, flags);
}

EXPORT int statx(int dirfd, const char *__restrict path, int flags, unsigned mask, struct statx *__restrict st) noexcept
{
    return real().statx(dirfd, path[0] == '/' ? Path(path).path : path, flags, mask, st);
}

EXPORT int access(const char *path, int mode) noexcept
{
    return real().access(Path(path).path, mode);
}

EXPORT ssize_t readlink(const char *__restrict path, char *__restrict buf, size_t size) noexcept
{
    return real().readlink(Path(path).path, buf, size);
}

EXPORT char *realpath(const char *__restrict path, char *__restrict resolved) noexcept
{
    return real().realpath(Path(path).path, resolved);
}

// libudev: monitors made while cameras are served hear the fake's hot-plug.
EXPORT udev_monitor *udev_monitor_new_from_netlink(udev *u, const char *name)
{
    // Settles which side owns the monitor; the later calls tell the two apart by pointer. The fake
    // needs neither u nor name. Without libudev in the process the caller gets null instead of a
    // call through a null pointer.
    if (FakeDevices::active())
        return FakeUdev::instance().newMonitor();
    return real().udev_monitor_new_from_netlink ? real().udev_monitor_new_from_netlink(u, name) : nullptr;
}

EXPORT int udev_monitor_filter_add_match_subsystem_devtype(udev_monitor *m, const char *subsystem, const char *devtype)
{
    // devtype does not reach the fake, so there only the subsystem can narrow what is heard.
    if (fakeMonitor(m))
        return FakeUdev::instance().filter(m, subsystem);
    return real().udev_monitor_filter_add_match_subsystem_devtype(m, subsystem, devtype);
}

EXPORT int udev_monitor_enable_receiving(udev_monitor *m)
{
    if (fakeMonitor(m))
        return FakeUdev::instance().enable(m);
    return real().udev_monitor_enable_receiving(m);
}

EXPORT int udev_monitor_get_fd(udev_monitor *m)
{
    if (fakeMonitor(m))
        return FakeUdev::instance().fd(m);
    return real().udev_monitor_get_fd(m);
}

EXPORT udev_device *udev_monitor_receive_device(udev_monitor *m)
{
    if (fakeMonitor(m))
        return FakeUdev::instance().receive(m);
    return real().udev_monitor_receive_device(m);
}

EXPORT udev_monitor *udev_monitor_unref(udev_monitor *m)
{
    if (fakeMonitor(m)) {
        FakeUdev::instance().unref(m);
        return nullptr;
    }
    // Null is answered here, because the real function is itself null when libudev is absent.
    return m ? real().udev_monitor_unref(m) : nullptr;
}

EXPORT const char *udev_device_get_subsystem(udev_device *d)
{
    return fakeDevice(d) ? FakeUdev::instance().subsystem(d) : real().udev_device_get_subsystem(d);
}

EXPORT const char *udev_device_get_action(udev_device *d)
{
    return fakeDevice(d) ? FakeUdev::instance().action(d) : real().udev_device_get_action(d);
}

EXPORT const char *udev_device_get_devnode(udev_device *d)
{
    return fakeDevice(d) ? FakeUdev::instance().devnode(d) : real().udev_device_get_devnode(d);
}

EXPORT const char *udev_device_get_sysname(udev_device *d)
{
    return fakeDevice(d) ? FakeUdev::instance().sysname(d) : real().udev_device_get_sysname(d);
}

EXPORT udev_device *udev_device_unref(udev_device *d)
{
    // After the fake has dropped its reference the caller gets null, so assigning the result
    // clears its pointer.
    if (fakeDevice(d)) {
        FakeUdev::instance().unref(d);
        return nullptr;
    }
    return d ? real().udev_device_unref(d) : nullptr;
}
