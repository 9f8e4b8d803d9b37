#pragma once
// The USB program recording its camera as a teacher does: the main window over the camera the
// process has, the picture shown at the camera size the settings ask for, at the angle asked on
// the video page, the recording started and stopped as the navigation menu does. Counts
// the pictures the live view showed meanwhile.
// Threads: GUI thread.
#include "FakeUiServices.h"

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class OvInterface;
class Quorvel;

class ProgramRecording : public FakeUiServices
{
public:
    struct Shown {
        bool recorded = false; // started and stopped as the program reports it
        double seconds = 0;    // from the start call to the stop call
        int viewPictures = 0;  // new pictures the live view showed meanwhile
        double cpu = 0;        // CPU seconds of the whole process meanwhile
    };

    // sizeIndex: the camera's frame-size position the program starts with (its settings).
    explicit ProgramRecording(int sizeIndex);
    ~ProgramRecording() override;

    // Waits for the live picture at size; false when it did not come.
    bool Ready(QSize size, std::chrono::milliseconds bound);
    // Turns the live view clockwise with the video page's command until it stands at degrees (a
    // multiple of 90), whatever angle the window started with (a camera mounted upright starts at
    // 90); false when it did not get there.
    bool TurnTo(int degrees);
    // Shows the live view for the given time, the event loop running as the program's.
    void Show(std::chrono::milliseconds length);
    // Records into path for the given time, the event loop running as the program's; beforeStop
    // runs just before the stop call.
    Shown Record(const QString &path, std::chrono::milliseconds length, const std::function<void()> &beforeStop = {});

private:
    QTemporaryDir m_folder;
    std::unique_ptr<OvInterface> m_ov;
    std::atomic<Quorvel *> m_slot{nullptr};
    std::unique_ptr<Quorvel> m_window;
    int m_shown = 0; // new pictures the live view has shown
};
