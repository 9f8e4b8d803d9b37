#pragma once
// A USB camera's V4L2 capture node: its description, controls and snapshot key.
#include "CameraSource.h"
#include "EvdevButton.h"
#include "V4l2Enumerator.h"

#include <functional>
#include <memory>
#include <mutex>

namespace ov {

class V4l2Camera : public CameraSource {
public:
    // Opens and describes the node; null for a node that is not a YUYV or
    // MJPEG capture node (metadata nodes, other formats) or cannot be opened.
    // type: 1 for a document camera, else 2.
    static std::shared_ptr<V4l2Camera> probe(const V4l2Enumerator::Node &node, int type);
    ~V4l2Camera() override;

    // Starts watching the snapshot key on the camera's evdev node.
    void watchButton(const std::string &evdevPath, std::function<void()> pressed);

    std::unique_ptr<FrameStream> openStream(int format, const FrameSize &size, std::string &error) override;
    std::optional<ControlRange> range(Control c) override;
    std::optional<int> value(Control c) override;
    bool setValue(Control c, int value) override;
    bool setAuto(Control c, bool on) override;
    bool focusOnce() override;

private:
    V4l2Camera(CameraInfo info, std::string path, int fd);

    std::string m_path;
    int m_fd; // kept open for the controls
    std::mutex m_mutex;
    std::unique_ptr<EvdevButton> m_button;
};

} // namespace ov
