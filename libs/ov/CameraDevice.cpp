/*
 * Moves one handle's preview through opening, running, paused and ended. Slow work, opening the
 * stream and shutting a preview down, happens outside the mutex, so state queries need not wait
 * for it.
 */
#include "CameraDevice.h"

namespace ov {

int CameraDevice::start(OvFrameCallback frameCb, OvCameraEventCallback eventCb, int sizeIndex, int outputType,
                        PreviewThread::GoneHandler onGone)
{
    const CameraInfo &info = m_source->info();
    {
        std::lock_guard lock(m_mutex);
        if (m_source->removed.load() || m_opening || (m_preview && !m_preview->ended()))
            return -1;
        // Reserves the device while the lock is dropped, so a second start fails instead of
        // opening the camera twice.
        m_opening = true;
    }
    // Opening may take a while on a real camera; no lock is held meanwhile.
    const int type = info.resolvedType(outputType);
    const int index = info.clampIndex(type, sizeIndex);
    std::unique_ptr<FrameStream> stream;
    std::string error = "no frame sizes";
    ovWriteStage("camera opening");
    // Without sizes the index is -1, the stream stays null and the start fails with the preset
    // reason.
    if (index >= 0)
        stream = m_source->openStream(type, info.sizes(type)[size_t(index)], error);
    if (stream)
        ovWriteStage("streaming");
    std::shared_ptr<PreviewThread> old;
    {
        std::lock_guard lock(m_mutex);
        m_opening = false;
        if (!stream) {
            ovWriteInfo(3, "camera %s: preview not started: %s", info.displayName.c_str(), error.c_str());
            return -1;
        }
        old = std::move(m_preview); // one that ended by itself
        m_eventCb = eventCb;
        m_preview = std::make_shared<PreviewThread>(m_handle, m_source, std::move(stream), frameCb, std::move(onGone),
                                                    m_lastEnded);
    }
    // Shut down after the lock is released, so other calls on this handle are not kept waiting.
    if (old)
        old->shutdown();
    return 0;
}

std::shared_ptr<PreviewThread> CameraDevice::takePreview()
{
    std::lock_guard lock(m_mutex);
    m_eventCb = nullptr;
    // Kept so that the next start can pass the new preview a way to ask whether this one has
    // ended.
    if (m_preview)
        m_lastEnded = m_preview->endedProbe();
    // The move leaves the member null, so a second call returns null and only one caller gets to
    // shut the preview down.
    return std::move(m_preview);
}

std::shared_ptr<PreviewThread> CameraDevice::preview() const
{
    std::lock_guard lock(m_mutex);
    return m_preview && !m_preview->ended() ? m_preview : nullptr;
}

// Gives 0 for no live preview or a removed camera, 1 while opening, 2 running and 3 paused.
int CameraDevice::state() const
{
    std::lock_guard lock(m_mutex);
    if (m_opening)
        return 1;
    if (!m_preview || m_preview->ended() || m_source->removed.load())
        return 0;
    return m_preview->paused() ? 3 : 2;
}

// Asking for the state the preview is already in counts as a failure, as does having no live
// preview.
int CameraDevice::setPaused(bool on)
{
    std::lock_guard lock(m_mutex);
    if (!m_preview || m_preview->ended() || m_preview->paused() == on)
        return -1;
    m_preview->setPaused(on);
    return 0;
}

OvCameraEventCallback CameraDevice::eventCallback() const
{
    std::lock_guard lock(m_mutex);
    return m_preview && !m_preview->ended() ? m_eventCb : nullptr;
}

} // namespace ov
