// A recording stand-in for the thumbnail library: every zqc call is logged as a line,
// and the test fires the registered callbacks through the fake* functions.
#include "zelcor.h"

#include <mutex>
#include <string>

namespace {

// Held for each access to g_log and g_logCopy.
std::mutex g_mutex;
std::string g_log;
std::string g_logCopy;
// Callbacks stay null until the matching zqcSet function is called, and clearing the log leaves
// them registered. Only the double click keeps its user pointer, since the others are called
// without one.
ZqcDbClickCallback g_dbClick = nullptr;
void *g_dbUser = nullptr;
ZqcClickCallback g_click = nullptr;
ZqcUpdateCallback g_update = nullptr;
ZqcPathCallback g_edit = nullptr;
ZqcPathCallback g_ocr = nullptr;

void record(const std::string &line)
{
    std::lock_guard lock(g_mutex);
    g_log += line;
    g_log += '\n';
}

} // namespace

extern "C" {

// Exported with a C name so that it can be looked up by name in the built library. The text is
// copied to g_logCopy because later records may move g_log's buffer; the returned pointer holds
// until the next call of this function.
__attribute__((visibility("default"))) const char *fakeZelcorLog()
{
    std::lock_guard lock(g_mutex);
    g_logCopy = g_log;
    return g_logCopy.c_str();
}
__attribute__((visibility("default"))) void fakeZelcorClear()
{
    std::lock_guard lock(g_mutex);
    g_log.clear();
}
// Returns what the callback returned, or -1 if none is registered; the other fake triggers do the
// same.
__attribute__((visibility("default"))) int fakeZelcorDbClick(const char *path, int mode)
{
    return g_dbClick ? g_dbClick(path, mode, g_dbUser) : -1;
}
__attribute__((visibility("default"))) int fakeZelcorClick(const char *path, int button)
{
    return g_click ? g_click(path, button) : -1;
}
__attribute__((visibility("default"))) int fakeZelcorUpdate()
{
    return g_update ? g_update(0) : -1;
}
__attribute__((visibility("default"))) int fakeZelcorEdit(const char *path)
{
    return g_edit ? g_edit(path) : -1;
}
__attribute__((visibility("default"))) int fakeZelcorOcr(const char *path)
{
    return g_ocr ? g_ocr(path) : -1;
}

// A fixed handle, so a log line starting with init 7 shows that the caller passed on the handle it
// got here.
__attribute__((visibility("default"))) int zqcCreateThumbnail(void)
{
    record("create");
    return 7;
}
// The host value is logged only as present or absent, because a window handle can differ from run
// to run. Handle 7 with a host at 0, 0 gives the line init 7 host 0 0.
__attribute__((visibility("default"))) int zqcInitLib(int h, uintptr_t host, int, int x, int y)
{
    record("init " + std::to_string(h) + (host ? " host " : " nohost ") + std::to_string(x) + " " + std::to_string(y));
    return 0;
}
// Registration is not logged; a later call replaces the earlier callback.
__attribute__((visibility("default"))) int zqcSetDbClick(int, ZqcDbClickCallback cb, void *user)
{
    g_dbClick = cb;
    g_dbUser = user;
    return 0;
}
__attribute__((visibility("default"))) int zqcSetLclk(int, ZqcClickCallback cb, void *)
{
    g_click = cb;
    return 0;
}
__attribute__((visibility("default"))) int zqcSetUpdate(int, ZqcUpdateCallback cb, void *)
{
    g_update = cb;
    return 0;
}
__attribute__((visibility("default"))) int zqcSetEdit(int, ZqcPathCallback cb, void *)
{
    g_edit = cb;
    return 0;
}
__attribute__((visibility("default"))) int zqcSetOcr(int, ZqcPathCallback cb, void *)
{
    g_ocr = cb;
    return 0;
}
__attribute__((visibility("default"))) int zqcReSizes(int, int x, int y)
{
    record("resize " + std::to_string(x) + " " + std::to_string(y));
    return 0;
}
// The partial build stands for a library short of one function.
#ifndef FAKE_ZELCOR_WITHOUT_LANGUAGE
__attribute__((visibility("default"))) int zqcSetLanguage(int, int code)
{
    record("language " + std::to_string(code));
    return 0;
}
#endif
__attribute__((visibility("default"))) int zqcRclk(int, int x, int y)
{
    record("rclk " + std::to_string(x) + " " + std::to_string(y));
    return 0;
}
__attribute__((visibility("default"))) int zqcStopAddimage(int)
{
    record("stop");
    return 0;
}
__attribute__((visibility("default"))) int zqcRemoveAll(int, int reserved)
{
    record("remove " + std::to_string(reserved));
    return 0;
}
__attribute__((visibility("default"))) int zqcRestartThread(int)
{
    record("restart");
    return 0;
}
// A null path is logged as (null), since building a std::string from a null pointer is undefined.
__attribute__((visibility("default"))) int zqcAddImages(int, const char *path)
{
    record(std::string("add ") + (path ? path : "(null)"));
    return 0;
}
}
