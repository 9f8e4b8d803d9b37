#pragma once
// One camera, shared by every handle opened on it.
#include "CameraInfo.h"
#include "ControlSet.h"
#include "FrameStream.h"

#include <atomic>
#include <memory>
#include <string>

namespace ov {

class CameraSource : public ControlSet {
public:
    explicit CameraSource(CameraInfo info) : m_info(std::move(info)) {}
    const CameraInfo &info() const { return m_info; }

    // Starts capturing; null with a reason (busy, unsupported) on failure.
    virtual std::unique_ptr<FrameStream> openStream(int format, const FrameSize &size, std::string &error) = 0;
    // Enlarged still size; false when there is none.
    virtual bool resizeResolution(int &width, int &height) const { return false; }

    // Set once the camera has been unplugged.
    std::atomic<bool> removed{false};

private:
    CameraInfo m_info;
};

} // namespace ov
