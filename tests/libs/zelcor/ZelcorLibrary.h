/*
 * Loads the library named by the ZELCOR_LIB environment variable and resolves its exports into
 * typed function pointers, so tests call it without linking against it. Construction either binds
 * every pointer or throws. The pointers are valid only while the module is loaded: close() leaves
 * them set, so none may be called afterwards. The free functions keep the Qt event loop turning
 * while a test waits.
 */
#pragma once

#include "zelcor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

// The built library, opened by absolute path the way a host program opens it,
// with every export bound by name.
class ZelcorLibrary {
public:
    ZelcorLibrary()
    {
        const char* path = std::getenv("ZELCOR_LIB");
        // A name without a slash would make dlopen search the system library paths; an empty value
        // fails here too.
        if (!path || path[0] != '/')
            throw std::runtime_error("ZELCOR_LIB must hold the library's absolute path");
        path_ = path;
        // RTLD_NOW makes an unresolved symbol fail here instead of at its first call.
        module_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!module_)
            throw std::runtime_error(std::string("dlopen: ") + dlerror());
        bind(createThumbnail, "zqcCreateThumbnail");
        bind(initLib, "zqcInitLib");
        bind(setDbClick, "zqcSetDbClick");
        bind(setLclk, "zqcSetLclk");
        bind(setUpdate, "zqcSetUpdate");
        bind(setEdit, "zqcSetEdit");
        bind(setOcr, "zqcSetOcr");
        bind(reSizes, "zqcReSizes");
        bind(setLanguage, "zqcSetLanguage");
        bind(rclk, "zqcRclk");
        bind(stopAddimage, "zqcStopAddimage");
        bind(removeAll, "zqcRemoveAll");
        bind(restartThread, "zqcRestartThread");
        bind(addImages, "zqcAddImages");
    }
    ~ZelcorLibrary() { close(); }
    ZelcorLibrary(const ZelcorLibrary&) = delete;
    ZelcorLibrary& operator=(const ZelcorLibrary&) = delete;

    // dlclose's result; 0 when already closed.
    int close()
    {
        int rc = 0;
        if (module_)
            rc = dlclose(module_);
        // Cleared even if dlclose failed, so the destructor never closes the handle twice.
        module_ = nullptr;
        return rc;
    }
    const std::string& path() const { return path_; }

    // The types come from the declarations in zelcor.h; decltype does not evaluate its operand, so
    // no link-time reference arises.
    decltype(&zqcCreateThumbnail) createThumbnail = nullptr;
    decltype(&zqcInitLib) initLib = nullptr;
    decltype(&zqcSetDbClick) setDbClick = nullptr;
    decltype(&zqcSetLclk) setLclk = nullptr;
    decltype(&zqcSetUpdate) setUpdate = nullptr;
    decltype(&zqcSetEdit) setEdit = nullptr;
    decltype(&zqcSetOcr) setOcr = nullptr;
    decltype(&zqcReSizes) reSizes = nullptr;
    decltype(&zqcSetLanguage) setLanguage = nullptr;
    decltype(&zqcRclk) rclk = nullptr;
    decltype(&zqcStopAddimage) stopAddimage = nullptr;
    decltype(&zqcRemoveAll) removeAll = nullptr;
    decltype(&zqcRestartThread) restartThread = nullptr;
    decltype(&zqcAddImages) addImages = nullptr;

private:
    template <typename F>
    void bind(F& fn, const char* name)
    {
        // dlsym checks the name only, not the signature.
        fn = reinterpret_cast<F>(dlsym(module_, name));
        if (!fn)
            throw std::runtime_error(std::string("missing export ") + name);
    }

    std::string path_;
    void* module_ = nullptr;
};

// Runs the event loop until pred holds or ms pass; the final answer of pred.
inline bool waitUntil(const std::function<bool()>& pred, int ms)
{
    QDeadlineTimer deadline(ms);
    // pred is tested before the deadline: with ms 0 it is still asked once, and no events run.
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for ms, for checks that something does not happen.
inline void pumpEvents(int ms)
{
    waitUntil([] { return false; }, ms);
}
