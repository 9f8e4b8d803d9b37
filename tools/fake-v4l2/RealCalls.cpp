/*
 * Fills one process-wide table with the definitions that come after this library in the dynamic
 * linker's search order, and hands it out. The first get() loads the table and later ones only
 * test a flag, so no start-up step has to come first. A function that no later library defines
 * stays null in the table, and its caller has to allow for that.
 */
#include "RealCalls.h"

#include <atomic>
#include <dlfcn.h>

namespace fakev4l2 {
namespace {

// F is deduced from the field, so the cast follows the declared signature. A wrong declaration
// would compile and fail only when called.
template <typename F> void next(F &f, const char *name)
{
    f = reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

RealCalls g_calls; // constant-initialized: all null
std::atomic<bool> g_loaded{false};

} // namespace

const RealCalls &RealCalls::get()
{
    // Two threads loading at once store the same values.
    if (!g_loaded.load(std::memory_order_acquire)) {
        g_calls.load();
        // Set after the table is filled; the acquire load in get() then makes the pointers visible
        // to a thread that sees true.
        g_loaded.store(true, std::memory_order_release);
    }
    return g_calls;
}

void RealCalls::load()
{
    // Inside this member function the bare names mean the fields, which hide the global functions
    // of the same name.
    next(open, "open");
    next(open64, "open64");
    next(openat, "openat");
    next(openat64, "openat64");
    next(close, "close");
    next(ioctl, "ioctl");
    next(mmap, "mmap");
    next(mmap64, "mmap64");
    next(read, "read");
    next(poll, "poll");
    next(ppoll, "ppoll");
    next(fopen, "fopen");
    next(fopen64, "fopen64");
    next(opendir, "opendir");
    next(stat, "stat");
    next(lstat, "lstat");
    next(fstatat, "fstatat");
    next(statx, "statx");
    next(access, "access");
    next(readlink, "readlink");
    next(realpath, "realpath");
    // libudev may be absent from the process: then these stay null.
    next(udev_monitor_new_from_netlink, "udev_monitor_new_from_netlink");
    next(udev_monitor_filter_add_match_subsystem_devtype, "udev_monitor_filter_add_match_subsystem_devtype");
    next(udev_monitor_enable_receiving, "udev_monitor_enable_receiving");
    next(udev_monitor_get_fd, "udev_monitor_get_fd");
    next(udev_monitor_receive_device, "udev_monitor_receive_device");
    next(udev_monitor_unref, "udev_monitor_unref");
    next(udev_device_get_subsystem, "udev_device_get_subsystem");
    next(udev_device_get_action, "udev_device_get_action");
    next(udev_device_get_devnode, "udev_device_get_devnode");
    next(udev_device_get_sysname, "udev_device_get_sysname");
    next(udev_device_unref, "udev_device_unref");
}

} // namespace fakev4l2
