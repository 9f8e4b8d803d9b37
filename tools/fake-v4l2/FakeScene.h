#pragma once
// The pictures the scripted camera films: a printed page on a desk with
// coloured patches and a dark square that moves from frame to frame. Frames
// are rendered once per format and size and then cycled, so the camera's own
// work per frame is a copy.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fakev4l2 {

class FakeScene {
public:
    static constexpr int kFrames = 8;
    using Frames = std::vector<std::vector<uint8_t>>; // kFrames encoded frames

    // YUYV (packed, no padding) or MJPG frames of the scene at this size. With a store folder, the
    // frames rendered once are kept there and read back by the next process on that folder, so a
    // camera started again delivers at once, as a real one does.
    static std::shared_ptr<const Frames> frames(uint32_t pixelformat, int width, int height,
                                                const std::string &store = {});
    // The scene as BGR rows (for YUYV and JPEG encoding, and for tests).
    static std::vector<uint8_t> bgr(int width, int height, int frame);
    // A JPEG frame damaged in one of several ways, chosen by variant.
    static std::vector<uint8_t> damaged(const std::vector<uint8_t> &jpeg, unsigned variant);
};

} // namespace fakev4l2
