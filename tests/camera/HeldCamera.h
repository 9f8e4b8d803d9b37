#pragma once
// A synchronous capture from a demo camera that sends a frame only when asked: its first, which
// draws the whole scene, as the preview starts; the one that serves the capture once the capture
// waits for it. A camera left to its own pace can miss the capture's bound on a busy machine,
// and the capture then rightly finds no picture.
#include "OvInterface.h"
#include "TestTime.h"
#include "ovtest.h"

#include <atomic>
#include <thread>

class HeldCamera
{
public:
    explicit HeldCamera(OvInterface &ov) : m_ov(ov) {}
    ~HeldCamera()
    {
        if (m_held)
            ovTestSetManualDelivery(m_ov.GetMainDevice(), 0);
    }
    HeldCamera(const HeldCamera &) = delete;
    HeldCamera &operator=(const HeldCamera &) = delete;

    // The preview at a size of the list, its first frame delivered; false when any step failed.
    bool Start(int sizeIndex)
    {
        m_ov.SetSizeIndex(sizeIndex);
        m_held = ovTestSetManualDelivery(m_ov.GetMainDevice(), 1) == 0;
        return m_held && m_ov.StartPreview() == 0 && ovTestDeliverFrames(m_ov.GetMainDevice(), 1, ScaledMs(60000)) == 1;
    }

    CaptureOutcome Capture(const QString &path, bool crop, QRect rect, int tag)
    {
        std::atomic<bool> returned{false};
        std::thread camera([&] {
            waitByClock([&] {
                if (!returned.load() && m_ov.NeedsWholeFrame())
                    ovTestDeliverFrames(m_ov.GetMainDevice(), 1, ScaledMs(10000));
                return returned.load();
            });
        });
        const CaptureOutcome outcome = m_ov.CaptureToFile(path, crop, rect, false, 0, tag);
        returned = true;
        camera.join();
        return outcome;
    }

private:
    OvInterface &m_ov;
    bool m_held = false;
};
