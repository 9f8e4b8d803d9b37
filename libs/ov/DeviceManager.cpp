#include "DeviceManager.h"

#include "BufferPool.h"
#include "DemoBackend.h"
#include "DemoScene.h"
#include "LogFile.h"
#include "TestControl.h"
#include "V4l2Backend.h"

#include <QImageReader>

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cstdlib>

namespace ov {

DeviceManager &DeviceManager::instance()
{
    static DeviceManager manager;
    return manager;
}

DeviceManager::DeviceManager()
{
    // Made first, what the cameras' threads and the program's callbacks on them use outlives
    // the manager. Qt makes each static image plugin on its first use without a lock: made
    // here too, before a camera thread decodes while the caller's thread loads its own pictures.
    TestControl::instance();
    HandleTable::instance();
    BufferPool::instance();
    LogFile::instance();
    DemoScene::makeShared();
    QImageReader::supportedImageFormats();
    // The thread pool the conversions share, started here so that it too outlives the manager:
    // started by a camera's first picture while the program ends, it waits for threads that
    // never come, and the manager's end waits on that camera for ever.
    cv::parallel_for_(cv::Range(0, 2 * std::max(1, cv::getNumThreads())), [](const cv::Range &) {});
}

DeviceManager::~DeviceManager()
{
    // A program ending without deinit: its previews and callback threads end here.
    deinit();
}

int DeviceManager::init(OvDevChangeCallback cb, std::unique_ptr<CameraBackend> backend)
{
    if (!backend) {
        if (const char *demo = std::getenv("OV_DEMO_CAMERAS"))
            backend = DemoBackend::fromText(demo);
        else
            backend = std::make_unique<V4l2Backend>();
    }
    backend->cameraEvent = [this](const CameraSource *s) { cameraEvent(s); };
    {
        std::lock_guard lock(m_mutex);
        if (m_initialized)
            return -1;
        m_initialized = true;
        m_devCb = cb;
        m_backend = std::move(backend);
        m_slots.clear();
        m_devEvents = std::make_shared<EventQueue>();
        m_buttonEvents = std::make_shared<EventQueue>();
        m_cameraEvents = std::make_shared<EventQueue>();
    }
    // Watching starts before the first scan: a camera unplugged between its probe and the start
    // of watching would otherwise stay listed, and its node, once plugged back, count as present.
    m_backend->startWatching([this] { rescan(); });
    // The cameras present are reported as arrivals, like later ones.
    rescan();
    return 0;
}

int DeviceManager::deinit()
{
    std::unique_ptr<CameraBackend> backend;
    std::shared_ptr<EventQueue> devEvents, buttonEvents, cameraEvents;
    std::set<CamDevice> devices;
    {
        std::lock_guard lock(m_mutex);
        if (!m_initialized)
            return -1;
        m_initialized = false;
        m_devCb = nullptr;
        m_buttonCb = nullptr;
        backend = std::move(m_backend);
        devEvents = std::move(m_devEvents);
        buttonEvents = std::move(m_buttonEvents);
        cameraEvents = std::move(m_cameraEvents);
        devices.swap(m_devices);
        m_slots.clear();
    }
    backend->stopWatching();
    {
        std::lock_guard lock(m_rescanMutex); // a rescan under way finishes first
    }
    for (CamDevice h : devices) {
        if (auto d = HandleTable::instance().get<CameraDevice>(h)) {
            stopDevice(d, cameraEvents.get());
            HandleTable::instance().remove<CameraDevice>(h);
        }
    }
    devEvents->stop();
    buttonEvents->stop();
    cameraEvents->stop();
    return 0;
}

bool DeviceManager::initialized() const
{
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

int DeviceManager::count() const
{
    std::lock_guard lock(m_mutex);
    int n = int(m_slots.size());
    while (n > 0 && !m_slots[size_t(n - 1)])
        --n;
    return n;
}

CamDevice DeviceManager::create(int index)
{
    std::shared_ptr<CameraSource> source = sourceAt(index);
    if (!source)
        return 0;
    auto d = std::make_shared<CameraDevice>(source);
    std::lock_guard lock(m_mutex);
    if (!m_initialized || source->removed.load())
        return 0;
    const CamDevice h = HandleTable::instance().add(d);
    d->setHandle(h);
    m_devices.insert(h);
    return h;
}

std::shared_ptr<CameraDevice> DeviceManager::device(CamDevice dev) const
{
    if (!dev)
        return nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_devices.count(dev))
            return nullptr;
    }
    return HandleTable::instance().get<CameraDevice>(dev);
}

int DeviceManager::release(CamDevice dev)
{
    std::shared_ptr<CameraDevice> d;
    std::shared_ptr<EventQueue> events;
    {
        std::lock_guard lock(m_mutex);
        if (!m_devices.erase(dev))
            return -1;
        d = HandleTable::instance().get<CameraDevice>(dev);
        events = m_cameraEvents;
    }
    HandleTable::instance().remove<CameraDevice>(dev);
    if (d)
        stopDevice(d, events.get());
    return 0;
}

int DeviceManager::indexOf(const CameraSource *source) const
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].get() == source)
            return int(i);
    return -1;
}

std::shared_ptr<CameraSource> DeviceManager::sourceAt(int index) const
{
    std::lock_guard lock(m_mutex);
    if (!m_initialized || index < 0 || size_t(index) >= m_slots.size())
        return nullptr;
    return m_slots[size_t(index)];
}

int DeviceManager::startPreview(CamDevice dev, OvFrameCallback frameCb, OvCameraEventCallback eventCb, int sizeIndex,
                                int outputType)
{
    auto d = device(dev);
    if (!d)
        return -1;
    return d->start(frameCb, eventCb, sizeIndex, outputType,
                    [this](const std::shared_ptr<CameraSource> &s) { depart(s); });
}

void DeviceManager::stopDevice(const std::shared_ptr<CameraDevice> &d, EventQueue *events)
{
    auto p = d->takePreview();
    if (events)
        events->withdraw(d->handle());
    if (p)
        p->shutdown();
}

int DeviceManager::stopPreview(CamDevice dev)
{
    auto d = device(dev);
    if (!d)
        return -1;
    std::shared_ptr<EventQueue> events;
    {
        std::lock_guard lock(m_mutex);
        events = m_cameraEvents;
    }
    stopDevice(d, events.get());
    return 0;
}

void DeviceManager::setButtonCallback(OvButtonCallback cb)
{
    std::lock_guard lock(m_mutex);
    m_buttonCb = cb;
}

void DeviceManager::pressButton(int button)
{
    std::lock_guard lock(m_mutex);
    if (!m_initialized || !m_buttonCb)
        return;
    // The callback is read again on the button thread: a cleared one is not called.
    m_buttonEvents->post(0, [this, button] {
        OvButtonCallback cb;
        {
            std::lock_guard lock(m_mutex);
            cb = m_initialized ? m_buttonCb : nullptr;
        }
        if (cb)
            cb(button);
    });
}

void DeviceManager::cameraEvent(const CameraSource *source)
{
    std::vector<std::shared_ptr<CameraDevice>> devices;
    std::shared_ptr<EventQueue> events;
    {
        std::lock_guard lock(m_mutex);
        if (!m_initialized)
            return;
        events = m_cameraEvents;
        for (CamDevice h : m_devices)
            if (auto d = HandleTable::instance().get<CameraDevice>(h); d && d->source().get() == source)
                devices.push_back(d);
    }
    for (const auto &d : devices)
        if (d->eventCallback())
            events->post(d->handle(), [this, d] {
                // Read again: a preview stopped meanwhile, or a tear-down begun, gets no event
                // (the tear-down withdraws the waiting events only device by device).
                if (!initialized())
                    return;
                if (auto cb = d->eventCallback())
                    cb();
            });
}

int DeviceManager::fireCameraEvent(CamDevice dev)
{
    auto d = device(dev);
    if (!d || !d->eventCallback())
        return -1;
    cameraEvent(d->source().get());
    return 0;
}

int DeviceManager::arrive(std::shared_ptr<CameraSource> source)
{
    std::lock_guard lock(m_mutex);
    if (!m_initialized || !source)
        return -1;
    auto free = std::find(m_slots.begin(), m_slots.end(), nullptr);
    const int index = int(free - m_slots.begin());
    if (free == m_slots.end())
        m_slots.push_back(std::move(source));
    else
        *free = std::move(source);
    if (m_devCb)
        m_devEvents->post(0, [cb = m_devCb, index] { cb(1, index, 1); });
    return index;
}

void DeviceManager::stopPreviewsOf(const CameraSource *source)
{
    std::vector<std::shared_ptr<CameraDevice>> devices;
    std::shared_ptr<EventQueue> events;
    {
        std::lock_guard lock(m_mutex);
        events = m_cameraEvents;
        for (CamDevice h : m_devices)
            if (auto d = HandleTable::instance().get<CameraDevice>(h); d && d->source().get() == source)
                devices.push_back(d);
    }
    for (const auto &d : devices)
        stopDevice(d, events.get());
}

void DeviceManager::depart(const std::shared_ptr<CameraSource> &source)
{
    if (!source || source->removed.exchange(true))
        return;
    // Callbacks of the camera end before its removal is reported.
    stopPreviewsOf(source.get());
    std::lock_guard lock(m_mutex);
    auto it = std::find(m_slots.begin(), m_slots.end(), source);
    if (it == m_slots.end())
        return;
    const int index = int(it - m_slots.begin());
    it->reset();
    if (m_initialized && m_devCb)
        m_devEvents->post(0, [cb = m_devCb, index] { cb(1, index, 2); });
}

void DeviceManager::rescan()
{
    std::lock_guard scanLock(m_rescanMutex);
    CameraBackend *backend;
    std::vector<std::shared_ptr<CameraSource>> known;
    {
        std::lock_guard lock(m_mutex);
        if (!m_initialized)
            return;
        backend = m_backend.get(); // stays until deinit, which waits for this rescan
        for (const auto &s : m_slots)
            if (s)
                known.push_back(s);
    }
    const std::vector<std::string> keys = backend->presentKeys();
    for (const auto &s : known)
        if (std::find(keys.begin(), keys.end(), s->info().key) == keys.end())
            depart(s);
    for (const auto &key : keys) {
        if (std::any_of(known.begin(), known.end(), [&](const auto &s) { return s->info().key == key; }))
            continue;
        if (auto s = backend->probe(key))
            arrive(std::move(s));
    }
}

} // namespace ov
