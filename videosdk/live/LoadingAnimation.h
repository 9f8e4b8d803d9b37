#pragma once
#include "live/LiveSession.h"
#include "live/SessionScheduler.h"
#include "window/Presenter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The animation a live session's windows show until its first picture: the library's built-in GIF,
// drawn by a task of the session's scheduler on black, centred.
class LoadingAnimation {
public:
    static constexpr std::chrono::milliseconds kFirstDraw{100};

    struct Frame {
        std::vector<uint8_t> bgra; // width * 4 bytes per row
        int delay = 0;             // hundredths of a second
    };
    struct Image {
        int width = 0;
        int height = 0;
        std::vector<Frame> frames;
    };

    // The GIF built into the library.
    static std::span<const uint8_t> BuiltInGif();
    // Every frame of a GIF in memory as BGRA with its delay; false when it cannot be decoded.
    static bool DecodeGif(std::span<const uint8_t> gif, Image& image);

    LoadingAnimation(std::shared_ptr<LiveSession> session, SessionScheduler& scheduler);
    ~LoadingAnimation();
    LoadingAnimation(const LoadingAnimation&) = delete;
    LoadingAnimation& operator=(const LoadingAnimation&) = delete;

    // Schedules the first draw.
    void Start();
    // Unschedules the task and lets go of the windows.
    void Stop();

private:
    void Draw();

    std::shared_ptr<LiveSession> session_;
    SessionScheduler& scheduler_;
    SessionScheduler::TaskToken task_ = 0;
    Image image_;
    size_t active_ = 0;
    size_t counter_ = 0;
    std::array<std::unique_ptr<Presenter>, LiveSession::kWindowSlots> presenters_;
};
