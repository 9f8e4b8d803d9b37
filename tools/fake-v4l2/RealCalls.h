#pragma once
// The C library's own functions behind the ones this library replaces, looked
// up with RTLD_NEXT so the fake can pass every other call through. Usable from
// the first call on, also while a sanitizer runtime sets itself up (before any
// constructor of this library ran): no guarded statics.
#include <cstdarg>
#include <cstdio>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

struct udev;
struct udev_monitor;
struct udev_device;

namespace fakev4l2 {

class RealCalls {
public:
    static const RealCalls &get();

    int (*open)(const char *, int, ...) = nullptr;
    int (*open64)(const char *, int, ...) = nullptr;
    int (*openat)(int, const char *, int, ...) = nullptr;
    int (*openat64)(int, const char *, int, ...) = nullptr;
    int (*close)(int) = nullptr;
    int (*ioctl)(int, unsigned long, ...) = nullptr;
    void *(*mmap)(void *, size_t, int, int, int, off_t) = nullptr;
    void *(*mmap64)(void *, size_t, int, int, int, off_t) = nullptr;
    ssize_t (*read)(int, void *, size_t) = nullptr;
    int (*poll)(struct pollfd *, nfds_t, int) = nullptr;
    int (*ppoll)(struct pollfd *, nfds_t, const struct timespec *, const sigset_t *) = nullptr;
    FILE *(*fopen)(const char *, const char *) = nullptr;
    FILE *(*fopen64)(const char *, const char *) = nullptr;
    DIR *(*opendir)(const char *) = nullptr;
    int (*stat)(const char *, struct stat *) = nullptr;
    int (*lstat)(const char *, struct stat *) = nullptr;
    int (*fstatat)(int, const char *, struct stat *, int) = nullptr;
    int (*statx)(int, const char *, int, unsigned, struct statx *) = nullptr;
    int (*access)(const char *, int) = nullptr;
    ssize_t (*readlink)(const char *, char *, size_t) = nullptr;
    char *(*realpath)(const char *, char *) = nullptr;

    udev_monitor *(*udev_monitor_new_from_netlink)(udev *, const char *) = nullptr;
    int (*udev_monitor_filter_add_match_subsystem_devtype)(udev_monitor *, const char *, const char *) = nullptr;
    int (*udev_monitor_enable_receiving)(udev_monitor *) = nullptr;
    int (*udev_monitor_get_fd)(udev_monitor *) = nullptr;
    udev_device *(*udev_monitor_receive_device)(udev_monitor *) = nullptr;
    udev_monitor *(*udev_monitor_unref)(udev_monitor *) = nullptr;
    const char *(*udev_device_get_subsystem)(udev_device *) = nullptr;
    const char *(*udev_device_get_action)(udev_device *) = nullptr;
    const char *(*udev_device_get_devnode)(udev_device *) = nullptr;
    const char *(*udev_device_get_sysname)(udev_device *) = nullptr;
    udev_device *(*udev_device_unref)(udev_device *) = nullptr;

private:
    void load();
};

// Descriptors this library makes through interposable calls (socket, socketpair, memfd_create)
// are closed the same way: a sanitizer runtime in the program then sees them go as it saw them
// come, and does not take a reused number for a race.
inline int closeMade(int fd) { return ::close(fd); }

} // namespace fakev4l2
