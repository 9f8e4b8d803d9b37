#pragma once
// The library's cameras: indexes, open handles, previews and the callback threads.
#include "CameraBackend.h"
#include "CameraDevice.h"
#include "EventQueue.h"
#include "ov.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ov {

// Made by the first call that needs it, after the shared objects its threads use, so that at
// program end it is torn down before them: a program that did not call deinit has its cameras'
// threads stopped there.
class DeviceManager {
public:
    static DeviceManager &instance();
    ~DeviceManager();
    DeviceManager(const DeviceManager &) = delete;
    DeviceManager &operator=(const DeviceManager &) = delete;

    // backend null: chosen from the environment (demo cameras or V4L2).
    int init(OvDevChangeCallback cb, std::unique_ptr<CameraBackend> backend = nullptr);
    int deinit();
    bool initialized() const;

    int count() const;
    CamDevice create(int index);
    int release(CamDevice dev);
    // The open device of a handle; null for 0, stale or released handles.
    std::shared_ptr<CameraDevice> device(CamDevice dev) const;
    // Current index of a camera; -1 once it has gone.
    int indexOf(const CameraSource *source) const;
    std::shared_ptr<CameraSource> sourceAt(int index) const;

    int startPreview(CamDevice dev, OvFrameCallback frameCb, OvCameraEventCallback eventCb, int sizeIndex,
                     int outputType);
    int stopPreview(CamDevice dev);

    void setButtonCallback(OvButtonCallback cb);
    void pressButton(int button);
    // Queues the camera event of every previewing handle of the source.
    void cameraEvent(const CameraSource *source);
    int fireCameraEvent(CamDevice dev);

    // Hot-plug: compares the backend's cameras with the known ones.
    void rescan();
    // A camera joins (demo) or leaves; the device callback reports it.
    int arrive(std::shared_ptr<CameraSource> source);
    void depart(const std::shared_ptr<CameraSource> &source);

private:
    DeviceManager();
    void stopPreviewsOf(const CameraSource *source);
    static void stopDevice(const std::shared_ptr<CameraDevice> &d, EventQueue *events);

    mutable std::mutex m_mutex;
    bool m_initialized = false;
    OvDevChangeCallback m_devCb = nullptr;
    OvButtonCallback m_buttonCb = nullptr;
    std::unique_ptr<CameraBackend> m_backend;
    std::vector<std::shared_ptr<CameraSource>> m_slots; // by index; null: free
    std::set<CamDevice> m_devices;
    std::shared_ptr<EventQueue> m_devEvents;
    std::shared_ptr<EventQueue> m_buttonEvents;
    std::shared_ptr<EventQueue> m_cameraEvents;
    std::mutex m_rescanMutex; // one rescan at a time
};

} // namespace ov
