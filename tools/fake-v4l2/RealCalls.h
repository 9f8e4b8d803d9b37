#pragma once
// The C library's own functions behind the ones this library replaces, looked
// up once with RTLD_NEXT so the fake can pass every other call through.
#include <cstdarg>
#include <cstdio>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

struct udev;
struct udev_monitor;
struct udev_device;

namespace fakev4l2 {

class RealCalls {
public:
    static const RealCalls &get();

    int (*open)(const char *, int, ...);
    int (*open64)(const char *, int, ...);
    int (*openat)(int, const char *, int, ...);
    int (*openat64)(int, const char *, int, ...);
    int (*close)(int);
    int (*ioctl)(int, unsigned long, ...);
    void *(*mmap)(void *, size_t, int, int, int, off_t);
    void *(*mmap64)(void *, size_t, int, int, int, off_t);
    ssize_t (*read)(int, void *, size_t);
    int (*poll)(struct pollfd *, nfds_t, int);
    int (*ppoll)(struct pollfd *, nfds_t, const struct timespec *, const sigset_t *);
    FILE *(*fopen)(const char *, const char *);
    FILE *(*fopen64)(const char *, const char *);
    DIR *(*opendir)(const char *);
    int (*stat)(const char *, struct stat *);
    int (*lstat)(const char *, struct stat *);
    int (*fstatat)(int, const char *, struct stat *, int);
    int (*statx)(int, const char *, int, unsigned, struct statx *);
    int (*access)(const char *, int);
    ssize_t (*readlink)(const char *, char *, size_t);
    char *(*realpath)(const char *, char *);

    udev_monitor *(*udev_monitor_new_from_netlink)(udev *, const char *);
    int (*udev_monitor_filter_add_match_subsystem_devtype)(udev_monitor *, const char *, const char *);
    int (*udev_monitor_enable_receiving)(udev_monitor *);
    int (*udev_monitor_get_fd)(udev_monitor *);
    udev_device *(*udev_monitor_receive_device)(udev_monitor *);
    udev_monitor *(*udev_monitor_unref)(udev_monitor *);
    const char *(*udev_device_get_subsystem)(udev_device *);
    const char *(*udev_device_get_action)(udev_device *);
    const char *(*udev_device_get_devnode)(udev_device *);
    const char *(*udev_device_get_sysname)(udev_device *);
    udev_device *(*udev_device_unref)(udev_device *);

private:
    RealCalls();
};

} // namespace fakev4l2
