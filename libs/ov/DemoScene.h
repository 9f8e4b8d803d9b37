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
        int picture = 0;    // which test picture replaces the scene (0: the scene itself)
        bool operator==(const State &) const = default;
    };

    // The scene at a size, as BGR.
    static cv::Mat render(int width, int height, const State &state);
    // Where the page's corners lie, clockwise from top-left. A turned page
    // comes to rest a little elsewhere than the one before.
    static std::array<cv::Point2f, 4> pageCorners(int width, int height, int motion, int page = 0);
    // Where the small clock sits on the desk, upper left (its dark box is part of the scene).
    static cv::Rect clockBox(int width, int height);
    // The clock's digits, drawn into the luma of that box.
    static void drawClock(cv::Mat &lumaBox, long long secondsOfDay);
    // Light sensor noise: dst[i * step] = src[i * step] + noise, for n samples.
    static void addNoise(const uint8_t *src, uint8_t *dst, size_t n, size_t step, unsigned frameNumber);

    // Tests: a BGR picture filmed in place of the scene (empty brings the scene back).
    // Returns the picture's number for State::picture.
    static int setTestPicture(const cv::Mat &bgr);
    static int testPictureNumber();

    // Makes the store of the pictures every demo camera shares. Made before the cameras' threads
    // start, it outlives them at program end.
    static void makeShared();
    // Decodes the printed pages into that store now, on the caller's thread, once: made with the
    // demo cameras, the cameras' threads never decode with Qt, whose image readers go while the
    // program ends (a camera's first picture may come only then).
    static void loadPageArt();

private:
    static const cv::Mat &pageArt(int page);
};

} // namespace ov
