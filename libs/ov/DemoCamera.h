#pragma once
// A built-in camera filming the demo scene; tests can steer it.
#include "CameraSource.h"
#include "DemoScene.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace ov {

class DemoCamera : public CameraSource, public std::enable_shared_from_this<DemoCamera> {
public:
    // model: 4 hex digits; type 1 document camera (YUYV and MJPEG, up to
    // 3840 x 2160), 2 or 3 secondary camera (MJPEG up to 1920 x 1080).
    static std::shared_ptr<DemoCamera> create(const std::string &model, int type, int serial);

    std::unique_ptr<FrameStream> openStream(int format, const FrameSize &size, std::string &error) override;
    bool resizeResolution(int &width, int &height) const override;

    std::optional<ControlRange> range(Control c) override;
    std::optional<int> value(Control c) override;
    bool setValue(Control c, int value) override;
    bool setAuto(Control c, bool on) override;
    bool focusOnce() override;

    // Test steering.
    void setResizeResolution(int width, int height);
    void turnPage();
    void setManual(bool on);
    void addPermits(int k);
    bool manual() const;

    // For the streams: the scene of the next frame (moves a turning page on).
    DemoScene::State nextState();
    // What nextState() would answer now, without moving anything on.
    DemoScene::State peekState() const;
    // Waits until a frame is due (manual: a permit), stop or removal; false on timeout.
    enum class Wait { Frame, Timeout, Interrupted, Gone };
    Wait waitFrame(std::chrono::steady_clock::time_point due, std::chrono::steady_clock::time_point limit,
                   const std::atomic<bool> &interrupted);
    void wake();

private:
    DemoCamera(CameraInfo info) : CameraSource(std::move(info)) {}

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<Control, ControlRange> m_ranges;
    std::map<Control, int> m_values;
    std::map<Control, bool> m_auto;
    int m_page = 0;
    int m_motionLeft = 0;
    int m_resizeW = 0, m_resizeH = 0;
    bool m_manual = false;
    int m_permits = 0;
};

} // namespace ov
