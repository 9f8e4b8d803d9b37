#pragma once
// One open camera handle: its preview and camera-event callback.
#include "CameraSource.h"
#include "HandleTable.h"
#include "PreviewThread.h"
#include "ov.h"

#include <memory>
#include <mutex>

namespace ov {

class CameraDevice : public HandleObject {
public:
    explicit CameraDevice(std::shared_ptr<CameraSource> source) : m_source(std::move(source)) {}

    const std::shared_ptr<CameraSource> &source() const { return m_source; }
    void setHandle(CamDevice h) { m_handle = h; }
    CamDevice handle() const { return m_handle; }

    int start(OvFrameCallback frameCb, OvCameraEventCallback eventCb, int sizeIndex, int outputType,
              PreviewThread::GoneHandler onGone);
    // Takes the preview out; the caller shuts it down outside every lock.
    std::shared_ptr<PreviewThread> takePreview();
    // The running preview, if any.
    std::shared_ptr<PreviewThread> preview() const;
    int state() const;
    int setPaused(bool on);
    OvCameraEventCallback eventCallback() const;

private:
    std::shared_ptr<CameraSource> m_source;
    CamDevice m_handle = 0;
    mutable std::mutex m_mutex;
    std::shared_ptr<PreviewThread> m_preview;
    OvCameraEventCallback m_eventCb = nullptr;
    bool m_opening = false;
    std::function<bool()> m_lastEnded; // of the preview taken last
};

} // namespace ov
