/*
 * Simulates a camera in memory: its formats, control values, a page that can be turned and the
 * pacing of frames. State shared between threads is kept under m_mutex, and calls that may let a
 * waiting stream go on also notify m_cv. The removed and interrupted flags are atomics outside
 * that mutex, so a waiter notices a change at once only if wake follows it.
 */
#include "DemoCamera.h"

#include "DemoStream.h"

#include <cctype>
#include <cstdio>

namespace ov {

std::shared_ptr<DemoCamera> DemoCamera::create(const std::string &model, int type, int serial)
{
    CameraInfo info;
    std::string id = model;
    for (char &c : id)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    char text[96];
    // The key holds the serial alone, so cameras stay distinguishable only while their serials
    // differ.
    std::snprintf(text, sizeof text, "demo:%d", serial);
    info.key = text;
    std::snprintf(text, sizeof text, "usb#vid_0000&pid_%s#demo.%d", id.c_str(), serial);
    info.displayName = text;
    std::snprintf(text, sizeof text, "%s %d", type == 1 ? "Demo document camera" : "Demo camera", serial);
    info.friendlyName = text;
    info.type = type;
    if (type == 1) {
        info.yuyv = {{1920, 1080, 15}, {1280, 720, 30}, {640, 480, 30}};
        info.mjpeg = {{3840, 2160, 15}, {1920, 1080, 30}, {1280, 720, 30}, {640, 480, 30}};
    } else {
        info.mjpeg = {{1920, 1080, 30}, {1280, 720, 30}, {640, 480, 30}};
    }
    // The constructor is private, which rules out make_shared. A shared_ptr has to own the camera
    // before openStream can call shared_from_this.
    std::shared_ptr<DemoCamera> cam(new DemoCamera(std::move(info)));
    cam->m_ranges[Control::Brightness] = {-64, 64, 1, 0, false};
    cam->m_ranges[Control::Contrast] = {0, 100, 1, 32, false};
    cam->m_ranges[Control::Sharpness] = {0, 100, 1, 16, false};
    cam->m_ranges[Control::Gamma] = {72, 500, 1, 100, false};
    cam->m_ranges[Control::Exposure] = {3, 2047, 1, 250, true};
    if (type == 1) // the document camera focuses; the others are fixed-focus
        cam->m_ranges[Control::Focus] = {0, 1023, 1, 300, true};
    // Each control with a range also gets a value, here its default. peekState relies on this, as
    // at() throws for a missing key.
    for (const auto &[c, r] : cam->m_ranges) {
        cam->m_values[c] = r.def;
        cam->m_auto[c] = r.hasAuto;
    }
    return cam;
}

std::unique_ptr<FrameStream> DemoCamera::openStream(int format, const FrameSize &size, std::string &error)
{
    if (removed.load()) {
        error = "camera removed";
        return nullptr;
    }
    return std::make_unique<DemoStream>(shared_from_this(), format, size);
}

bool DemoCamera::resizeResolution(int &width, int &height) const
{
    std::lock_guard lock(m_mutex);
    if (m_resizeW <= 0 || m_resizeH <= 0)
        return false;
    width = m_resizeW;
    height = m_resizeH;
    return true;
}

std::optional<ControlRange> DemoCamera::range(Control c)
{
    std::lock_guard lock(m_mutex);
    auto it = m_ranges.find(c);
    return it == m_ranges.end() ? std::nullopt : std::optional(it->second);
}

std::optional<int> DemoCamera::value(Control c)
{
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(c);
    return it == m_values.end() ? std::nullopt : std::optional(it->second);
}

bool DemoCamera::setValue(Control c, int value)
{
    std::lock_guard lock(m_mutex);
    auto it = m_ranges.find(c);
    // Values outside the range are refused, not clamped; ControlMapper clamps before it calls.
    if (it == m_ranges.end() || value < it->second.min || value > it->second.max)
        return false;
    m_values[c] = value;
    return true;
}

bool DemoCamera::setAuto(Control c, bool on)
{
    std::lock_guard lock(m_mutex);
    auto it = m_ranges.find(c);
    if (it == m_ranges.end() || !it->second.hasAuto)
        return false;
    m_auto[c] = on;
    return true;
}

bool DemoCamera::focusOnce()
{
    std::lock_guard lock(m_mutex);
    return m_ranges.count(Control::Focus) > 0;
}

void DemoCamera::setResizeResolution(int width, int height)
{
    std::lock_guard lock(m_mutex);
    m_resizeW = width;
    m_resizeH = height;
}

void DemoCamera::turnPage()
{
    std::lock_guard lock(m_mutex);
    // The next six states carry motion 6 down to 1. A second call during a turn restarts the
    // count, and the page still flips once.
    m_motionLeft = 6;
}

void DemoCamera::setManual(bool on)
{
    {
        std::lock_guard lock(m_mutex);
        m_manual = on;
        // Dropped on either switch, so permits left from an earlier manual phase cannot release
        // frames later.
        m_permits = 0;
    }
    m_cv.notify_all();
}

bool DemoCamera::manual() const
{
    std::lock_guard lock(m_mutex);
    return m_manual;
}

void DemoCamera::addPermits(int k)
{
    {
        std::lock_guard lock(m_mutex);
        m_permits += k;
    }
    m_cv.notify_all();
}

DemoScene::State DemoCamera::nextState()
{
    std::lock_guard lock(m_mutex);
    DemoScene::State s;
    if (m_motionLeft > 0) {
        // With one step left this hands out motion 1, drops the count to 0 and flips the page, so
        // the last moving frame already shows the new page.
        s.motion = m_motionLeft--;
        if (m_motionLeft == 0)
            m_page = (m_page + 1) % 2; // the page comes to rest turned
    }
    s.page = m_page;
    s.brightness = m_values[Control::Brightness];
    s.contrast = m_values[Control::Contrast];
    s.picture = DemoScene::testPictureNumber();
    return s;
}

DemoScene::State DemoCamera::peekState() const
{
    std::lock_guard lock(m_mutex);
    DemoScene::State s;
    s.motion = m_motionLeft;
    // Matches nextState, which flips the page before reading it when one step is left.
    s.page = m_motionLeft == 1 ? (m_page + 1) % 2 : m_page;
    s.brightness = m_values.at(Control::Brightness);
    s.contrast = m_values.at(Control::Contrast);
    s.picture = DemoScene::testPictureNumber();
    return s;
}

// Checks removal first, then interruption, a due frame and the timeout, so a frame due exactly at
// the limit still counts as a frame. Manual mode ignores due and goes by permits.
DemoCamera::Wait DemoCamera::waitFrame(std::chrono::steady_clock::time_point due,
                                       std::chrono::steady_clock::time_point limit,
                                       const std::atomic<bool> &interrupted)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (removed.load())
            return Wait::Gone;
        if (interrupted.load())
            return Wait::Interrupted;
        const auto now = std::chrono::steady_clock::now();
        if (m_manual) {
            if (m_permits > 0) {
                // Taken under the lock, so one permit releases one frame even with several
                // waiters.
                --m_permits;
                return Wait::Frame;
            }
        } else if (now >= due) {
            return Wait::Frame;
        }
        if (now >= limit)
            return Wait::Timeout;
        // The loop tests everything again after waking, which covers spurious wakeups and a mode
        // switched during the wait.
        m_cv.wait_until(lock, m_manual ? limit : std::min(due, limit));
    }
}

// Call this after setting the flag. Passing through the mutex means a waiter that has just tested
// the flags is already waiting when the notification comes, so it cannot be missed.
void DemoCamera::wake()
{
    { std::lock_guard lock(m_mutex); }
    m_cv.notify_all();
}

} // namespace ov
