#pragma once

#include <functional>

// Runs a shutdown when the thread that made it calls exit() while it lives: Qt's xcb plugin
// and Xlib end the process with exit(1) when the X server goes away (logout, a crashed
// server), from inside the event loop, so no stack object is destroyed and static ones are.
// glibc runs the exiting thread's thread-local destructors before any atexit handler or
// static destructor, so the shutdown runs while everything static still stands.
// One per thread; destroying it disarms it.
class AbruptExitGuard
{
public:
    explicit AbruptExitGuard(std::function<void()> shutdown);
    ~AbruptExitGuard();
    AbruptExitGuard(const AbruptExitGuard &) = delete;
    AbruptExitGuard &operator=(const AbruptExitGuard &) = delete;
};
