/*
 * Clips a requested rectangle to the screen, opens an ov recorder and a screen grabber for it,
 * then runs the two together. A successful preCap must come before each recording, because start
 * uses up the prepared state. The grabber thread starts after the recorder and is joined before
 * the recorder stops. One mutex makes the public calls take turns.
 */
#include "VidraRecorder.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vidra {

VidraRecorder::~VidraRecorder()
{
    m_grabber.stop();
    if (m_recorder && m_recorder->running())
        m_recorder->stop();
}

int VidraRecorder::preCap(const ScreenRecParams &p)
{
    std::lock_guard lock(m_mutex);
    if (m_recorder && m_recorder->running())
        return VIDRA_ERR_STATE;
    // Cleared only past the running check, so a refused call during a recording keeps the earlier
    // reason.
    m_startFailure = 0;
    if (p.frameRate < 1 || p.frameRate > 60 || p.width < 0 || p.height < 0)
        return VIDRA_ERR_PARAMS;
    if (!std::memchr(p.path, '\0', sizeof p.path) || p.path[0] == '\0')
        return VIDRA_ERR_PATH;

    // The rectangle is clipped to the screen, and made even for the encoders.
    int screenW = 0, screenH = 0;
    {
        Display *d = XOpenDisplay(nullptr);
        if (!d)
            return VIDRA_ERR_DISPLAY;
        screenW = DisplayWidth(d, DefaultScreen(d));
        screenH = DisplayHeight(d, DefaultScreen(d));
        XCloseDisplay(d);
    }
    // The right edge comes from the unclipped left, so the part off the screen is cut, not
    // shifted: left -10 and width 101 give 0 to 91, then 90 once the low bit is cleared. A
    // rectangle wholly outside gives a zero or negative size and is refused below.
    const int left = std::max(0, p.left), top = std::max(0, p.top);
    const int right = std::min<long>(screenW, long(p.left) + p.width);
    const int bottom = std::min<long>(screenH, long(p.top) + p.height);
    const int width = (right - left) & ~1, height = (bottom - top) & ~1;
    if (width < 2 || height < 2)
        return VIDRA_ERR_RECT;

    m_grabber.stop();
    m_prepared = false;
    m_recorder = ov::VideoRecorder::create();
    m_recorder->addPushedSource(0, 0, 0, 0);
    const ov::VideoRecorder::Prep prep =
        m_recorder->prepare(p.path, p.audioDevice, p.frameRate, p.compression, width, height);
    // Read before the switch, whose failure branches drop the recorder.
    m_startFailure = m_recorder->startFailure();
    switch (prep) {
    case ov::VideoRecorder::Prep::Ok:
        break;
    case ov::VideoRecorder::Prep::Path:
        m_recorder.reset();
        return VIDRA_ERR_PATH;
    case ov::VideoRecorder::Prep::Encoder:
        m_recorder.reset();
        return VIDRA_ERR_ENCODER;
    default:
        m_recorder.reset();
        return VIDRA_ERR_PARAMS;
    }
    const char *display = std::getenv("DISPLAY");
    if (!m_grabber.open(display ? display : "", left, top, width, height, p.frameRate)) {
        m_recorder.reset(); // removes the file it created
        return VIDRA_ERR_DISPLAY;
    }
    m_window = p.window;
    m_prepared = true;
    return VIDRA_OK;
}

int VidraRecorder::start()
{
    std::lock_guard lock(m_mutex);
    if (!m_prepared || !m_recorder)
        return -1;
    if (m_recorder->start() != 0) {
        m_startFailure = m_recorder->startFailure();
        return -1;
    }
    // Reached only when the recorder started; after a failure the preparation stands and start can
    // be called again.
    m_prepared = false;
    m_grabber.start(m_recorder->pushedSlot());
    return 0;
}

int VidraRecorder::stop()
{
    std::lock_guard lock(m_mutex);
    if (!m_recorder)
        return -1;
    m_grabber.stop();
    // The recorder is kept afterwards, so writeFailure can still ask it.
    return m_recorder->stop();
}

int VidraRecorder::writeFailure()
{
    std::lock_guard lock(m_mutex);
    return m_recorder ? m_recorder->writeFailure() : -1;
}

int VidraRecorder::startFailure()
{
    std::lock_guard lock(m_mutex);
    return m_startFailure;
}

} // namespace vidra
