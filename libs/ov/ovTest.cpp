// Test control of the demo cameras and the device calls (ovtest.h).
#include "DemoBackend.h"
#include "DemoCamera.h"
#include "DemoScene.h"
#include "HandleTable.h"
#include "Image.h"
#include "DeviceManager.h"
#include "TestControl.h"
#include "ovtest.h"

#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

using namespace ov;

namespace {

// Gives null both for an unknown device and for one whose source is not a demo camera. The
// optional second argument receives the device in either case, so a caller can go on to its
// preview without a second lookup.
std::shared_ptr<DemoCamera> demoOf(CamDevice dev, std::shared_ptr<CameraDevice> *device = nullptr)
{
    auto d = DeviceManager::instance().device(dev);
    if (device)
        *device = d;
    return d ? std::dynamic_pointer_cast<DemoCamera>(d->source()) : nullptr;
}

// The demo camera removed last, for ovTestReturnDemoCamera.
struct Removed {
    std::string model;
    int type = 0;
    // A negative serial marks an empty record, which ovTestReturnDemoCamera refuses.
    int serial = -1;
};
std::mutex g_removedMutex;
Removed g_removed;

} // namespace

extern "C" {

int ovTestAddDemoCamera(const char *modelId, int type)
{
    std::vector<DemoBackend::Entry> entries;
    std::string error;
    // Joining the arguments, such as "0a1b" and 2 into "0a1b:2", lets the backend's own parser
    // check both. entries[0] is read only after it has succeeded.
    if (!modelId || !DemoBackend::parse(std::string(modelId) + ":" + std::to_string(type), entries, error))
        return -1;
    return DeviceManager::instance().arrive(DemoCamera::create(entries[0].model, entries[0].type,
                                                               DemoBackend::nextSerial()));
}

int ovTestRemoveDemoCamera(int index)
{
    auto s = DeviceManager::instance().sourceAt(index);
    // The cast also fails for a null source, so an index without a camera gives -1 as well.
    if (!std::dynamic_pointer_cast<DemoCamera>(s))
        return -1;
    {
        // The names carry what makes the camera: "demo:<serial>" and "...&pid_<model>#...".
        const CameraInfo &info = s->info();
        // The marker is 5 characters long, so the model is the 4 characters from pid + 5:
        // "&pid_0a1b#" gives "0a1b". Without the marker the model stays empty and the camera
        // cannot be returned.
        const size_t pid = info.displayName.find("&pid_");
        std::lock_guard lock(g_removedMutex);
        g_removed = {pid == std::string::npos ? std::string() : info.displayName.substr(pid + 5, 4), info.type,
                     std::atoi(info.key.c_str() + info.key.find(':') + 1)};
    }
    // The record is complete and its lock released before the departure starts, so nothing that
    // departure sets off runs under g_removedMutex.
    DeviceManager::instance().depart(s);
    return 0;
}

int ovTestReturnDemoCamera(void)
{
    Removed r;
    {
        std::lock_guard lock(g_removedMutex);
        // Taking and emptying the record in one locked step lets each removal be returned once,
        // even with two callers at the same time. The record is gone even if the arrival then
        // fails.
        r = std::exchange(g_removed, Removed{});
    }
    if (r.serial < 0 || r.model.empty())
        return -1;
    return DeviceManager::instance().arrive(DemoCamera::create(r.model, r.type, r.serial));
}

int ovTestPressButton(int button)
{
    if (!DeviceManager::instance().initialized())
        return -1;
    DeviceManager::instance().pressButton(button);
    return 0;
}

int ovTestFireCameraEvent(CamDevice dev)
{
    return DeviceManager::instance().fireCameraEvent(dev);
}

int ovTestTurnPage(CamDevice dev)
{
    auto demo = demoOf(dev);
    if (!demo)
        return -1;
    demo->turnPage();
    return 0;
}

int ovTestSetResizeResolution(CamDevice dev, int width, int height)
{
    auto demo = demoOf(dev);
    if (!demo || width < 0 || height < 0)
        return -1;
    demo->setResizeResolution(width, height);
    return 0;
}

int ovTestSetDemoPicture(const char *path)
{
    if (!path || !*path) {
        DemoScene::setTestPicture(cv::Mat());
        return 0;
    }
    const CamImage handle = ovLoadImage(path, 0);
    auto img = handle ? HandleTable::instance().get<Image>(uint32_t(handle)) : nullptr;
    if (!img) {
        if (handle)
            ovReleaseImage(handle);
        return -1;
    }
    // The scene gets a three-channel picture with pixels of its own: cvtColor writes into a new
    // matrix and clone copies, so releasing the handle below cannot affect it.
    cv::Mat bgr;
    if (img->channels() == 1)
        cv::cvtColor(img->mat(), bgr, cv::COLOR_GRAY2BGR);
    else
        bgr = img->mat().clone();
    ovReleaseImage(handle);
    DemoScene::setTestPicture(bgr);
    return 0;
}

int ovTestSetManualDelivery(CamDevice dev, int on)
{
    auto demo = demoOf(dev);
    if (!demo)
        return -1;
    demo->setManual(on != 0);
    return 0;
}

int ovTestDeliverFrames(CamDevice dev, int k, int timeoutMs)
{
    std::shared_ptr<CameraDevice> d;
    auto demo = demoOf(dev, &d);
    if (!demo || !demo->manual() || k < 0)
        return -1;
    auto p = d->preview();
    if (!p || p->onThread()) // waiting inside the callback would wait for itself
        return -1;
    // Read before the permits are added; a frame delivered in between would otherwise land in the
    // base, and the wait would expect one too many. With base 10 and k 3 the wait is for 13, and a
    // timeout at 12 returns 2.
    const uint64_t base = p->delivered();
    demo->addPermits(k);
    return int(p->waitDelivered(base + uint64_t(k), timeoutMs) - base);
}

int ovTestForceResult(const char *function, int result)
{
    if (!function)
        TestControl::instance().clearForced();
    else
        TestControl::instance().force(function, result);
    return 0;
}

int ovTestGetCallLog(char *buf, int capacity)
{
    const std::string log = TestControl::instance().log();
    if (!buf)
        return int(log.size()) + 1;
    if (capacity <= 0)
        return -1;
    // A log longer than the buffer keeps its beginning: capacity 5 copies 4 bytes and the
    // terminator.
    const size_t n = std::min(log.size(), size_t(capacity - 1));
    std::memcpy(buf, log.data(), n);
    buf[n] = '\0';
    return 0;
}

void ovTestClearCallLog(void)
{
    TestControl::instance().clearLog();
}

int ovTestOnCall(const char *function, void (*hook)(void *), void *user)
{
    // A null name needs no hook, being the request to clear. A name without a hook is refused
    // here, before a lambda that would call a null pointer is stored.
    if (function && !hook)
        return -1;
    TestControl::instance().onEntry(function ? function : "", [hook, user] { hook(user); });
    return 0;
}

} // extern "C"
