#pragma once
// One screen recorder: the screen grabber feeding an ov recorder.
#include "HandleTable.h"
#include "ScreenGrabber.h"
#include "VideoRecorder.h"
#include "vidra.h"

#include <memory>
#include <mutex>

namespace vidra {

class VidraRecorder : public ov::HandleObject {
public:
    ~VidraRecorder() override;

    int preCap(const ScreenRecParams &params);
    int start();
    int stop();
    // The recorder's write failure (0 none), -1 without a recording.
    int writeFailure();
    // Why the last preCap or start failed for the file or the encoders (ov's start failure), 0
    // when it did not.
    int startFailure();

private:
    std::mutex m_mutex;
    std::shared_ptr<ov::VideoRecorder> m_recorder;
    ScreenGrabber m_grabber;
    bool m_prepared = false;
    int m_startFailure = 0;
    int m_window = 0; // kept as given
};

} // namespace vidra
