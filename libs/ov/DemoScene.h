#pragma once
// The demo cameras' picture: a printed page lying tilted on a wooden desk.
#include <opencv2/core.hpp>

#include <array>

namespace ov {

class DemoScene {
public:
    struct State {
        int page = 0;       // which printed page lies there
        int motion = 0;     // 0 still; otherwise a step of the page being moved
        int brightness = 0; // -64..64
        int contrast = 32;  // 0..100, 32 neutral
        bool operator==(const State &) const = default;
    };

    // The scene at a size, as BGR.
    static cv::Mat render(int width, int height, const State &state);
    // Where the page's corners lie, clockwise from top-left. A turned page
    // comes to rest a little elsewhere than the one before.
    static std::array<cv::Point2f, 4> pageCorners(int width, int height, int motion, int page = 0);
    // The light noise and clock of one frame, drawn onto a copy of the scene.
    static void decorate(cv::Mat &frame, unsigned frameNumber, long long secondsOfDay);

private:
    static const cv::Mat &pageArt(int page);
};

} // namespace ov
