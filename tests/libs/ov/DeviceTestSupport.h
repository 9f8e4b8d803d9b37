#pragma once
// Helpers of the device tests: recorded callbacks with bounded waits, demo
// cameras from the environment, and a scripted camera for fault cases.
#include "CameraBackend.h"
#include "TestTime.h"
#include "ov.h"
#include "ovtest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Device callback events, recorded for the test thread.
struct DeviceEvents {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<int, int>> events; // (index, event)

    static DeviceEvents &instance()
    {
        static DeviceEvents e;
        return e;
    }
    static void callback(int devClass, int index, int event)
    {
        auto &e = instance();
        std::lock_guard lock(e.mutex);
        e.events.emplace_back(devClass == 1 ? index : -100, event);
        e.cv.notify_all();
    }
    void clear()
    {
        std::lock_guard lock(mutex);
        events.clear();
    }
    // Waits (bounded) until n events have arrived; returns them.
    std::vector<std::pair<int, int>> waitFor(size_t n, int timeoutMs = 5000)
    {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::milliseconds(ScaledMs(timeoutMs)), [&] { return events.size() >= n; });
        return events;
    }
};

// Sets OV_DEMO_CAMERAS for the library's set-up and clears it afterwards.
class DemoEnv {
public:
    explicit DemoEnv(const char *value) { setenv("OV_DEMO_CAMERAS", value, 1); }
    ~DemoEnv() { unsetenv("OV_DEMO_CAMERAS"); }
};

inline std::string displayName(CamDevice dev)
{
    const int n = ovGetDevDisplayName(dev, nullptr, 0);
    if (n <= 0)
        return {};
    std::string s(size_t(n), '\0');
    if (ovGetDevDisplayName(dev, s.data(), n) != 0)
        return {};
    s.resize(size_t(n - 1));
    return s;
}

// Polls cond every few milliseconds until it holds or the bound (scaled) passes. The bound only
// costs time on a failure: generous, since a preview's first frames under the thread checker
// on a busy machine took more than five seconds.
inline bool eventually(const std::function<bool()> &cond, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ScaledMs(timeoutMs));
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A camera whose frames the test scripts: each read hands out the next one.
class ScriptedCamera : public ov::CameraSource {
public:
    struct Step {
        enum Kind { Frame, Gone } kind = Frame;
        int format = 2;
        int width = 0, height = 0;
        std::vector<uint8_t> bytes;
        std::chrono::steady_clock::time_point at; // when the camera took it (the epoch: not said)
    };

    ScriptedCamera(std::string key, ov::CameraInfo info) : CameraSource(withKey(std::move(info), std::move(key))) {}

    // Frames pushed without a time were all taken at once: none is behind another.
    void push(Step s)
    {
        if (s.at == std::chrono::steady_clock::time_point{})
            s.at = m_burst;
        std::lock_guard lock(mutex);
        steps.push_back(std::move(s));
        cv.notify_all();
    }
    // A camera with a ring of buffers, as a driver has: a frame taken while every buffer is
    // filled or still held by the program is lost. False then.
    bool deliver(Step s)
    {
        std::lock_guard lock(mutex);
        if (buffers > 0 && int(steps.size()) + held >= buffers) {
            ++dropped;
            return false;
        }
        steps.push_back(std::move(s));
        cv.notify_all();
        return true;
    }
    // Waits until the program holds no buffer and has taken every frame.
    bool waitIdle(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, Scaled(bound), [&] { return steps.empty() && held == 0; });
    }
    // Waits until the program has taken every frame and reads again: the capture thread asks for
    // the next frame only once it has handed the last one on.
    bool waitReading(std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, Scaled(bound), [&] { return steps.empty() && reading > 0; });
    }
    bool busy = false;
    int reading = 0; // reads waiting for a frame
    int buffers = 0; // 0: as many as the test pushes
    int held = 0;    // frames read and not yet handed back
    int dropped = 0;

    std::unique_ptr<ov::FrameStream> openStream(int format, const ov::FrameSize &size, std::string &error) override
    {
        if (busy) {
            error = "camera busy";
            return nullptr;
        }
        return std::make_unique<Stream>(this);
    }
    std::optional<ov::ControlRange> range(ov::Control) override { return std::nullopt; }
    std::optional<int> value(ov::Control) override { return std::nullopt; }
    bool setValue(ov::Control, int) override { return false; }
    bool setAuto(ov::Control, bool) override { return false; }
    bool focusOnce() override { return false; }

    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Step> steps;

private:
    const std::chrono::steady_clock::time_point m_burst = std::chrono::steady_clock::now();
    static ov::CameraInfo withKey(ov::CameraInfo info, std::string key)
    {
        info.key = std::move(key);
        return info;
    }
    struct Stream : ov::FrameStream {
        explicit Stream(ScriptedCamera *c) : cam(c) {}
        Read read(ov::RawFrame &frame, int timeoutMs) override
        {
            std::unique_lock lock(cam->mutex);
            ++cam->reading;
            cam->cv.notify_all();
            const bool came = cam->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !cam->steps.empty(); });
            --cam->reading;
            if (!came)
                return Read::Timeout;
            current = std::move(cam->steps.front());
            cam->steps.pop_front();
            if (current.kind == Step::Gone)
                return Read::Gone;
            ++cam->held;
            frame = ov::RawFrame{};
            frame.format = current.format;
            frame.width = current.width;
            frame.height = current.height;
            frame.stride = current.width * 2;
            frame.data = current.bytes.data();
            frame.bytes = current.bytes.size();
            frame.slot = 0;
            frame.at = current.at;
            return Read::Frame;
        }
        void done(const ov::RawFrame &) override
        {
            std::lock_guard lock(cam->mutex);
            --cam->held;
            cam->cv.notify_all();
        }
        int fps() const override { return 30; }
        ScriptedCamera *cam;
        Step current;
    };
};

// A backend with fixed cameras, for the library's set-up in tests.
class FixedBackend : public ov::CameraBackend {
public:
    explicit FixedBackend(std::vector<std::shared_ptr<ov::CameraSource>> cams) : m_cams(std::move(cams)) {}
    std::vector<std::string> presentKeys() override
    {
        std::vector<std::string> keys;
        for (const auto &c : m_cams)
            keys.push_back(c->info().key);
        return keys;
    }
    std::shared_ptr<ov::CameraSource> probe(const std::string &key) override
    {
        for (const auto &c : m_cams)
            if (c->info().key == key)
                return c;
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<ov::CameraSource>> m_cams;
};
