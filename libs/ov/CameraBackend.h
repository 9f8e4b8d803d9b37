#pragma once
// Where cameras come from: V4L2 or the demo cameras.
#include "CameraSource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    // Keys of the cameras present now, in a stable order.
    virtual std::vector<std::string> presentKeys() = 0;
    // Opens the camera's description; null when the key is no usable camera.
    virtual std::shared_ptr<CameraSource> probe(const std::string &key) = 0;
    // Starts watching for arrivals and removals; changed() asks for a rescan.
    virtual void startWatching(std::function<void()> changed) {}
    // Ends the watching; no changed() call runs afterwards.
    virtual void stopWatching() {}
    // The camera event of a source (snapshot key): set before scanning.
    std::function<void(const CameraSource *)> cameraEvent;
};

} // namespace ov
