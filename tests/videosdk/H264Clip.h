#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// H.264 test clips encoded in the test itself (libx264 through libavcodec), as Annex B packets of one
// picture each, with pictures painted from an RGB function.
struct H264Clip {
    struct Packet {
        std::vector<uint8_t> data;
        int64_t pts = 0; // 90 kHz
    };
    using Painter = std::function<std::array<uint8_t, 3>(int x, int y, int frame)>; // R, G, B

    // Parameter sets are in the first packet (and every key frame). slices: slices per picture.
    static H264Clip Encode(int width, int height, int frames, const Painter& paint, int slices = 1,
                           int64_t firstPts = 0);

    // A camera-like clip made by ffmpeg: moving test picture, libx264 veryfast at bitrate (bit/s), a key
    // picture asked for every 25, no B pictures, deblocking on as encoders leave it; pts 3600 apart.
    // Empty when ffmpeg or libx264 is missing.
    static H264Clip Camera(int width, int height, int frames, int bitrate);

    // Quadrants: red top left, green top right, blue bottom left, white bottom right.
    static std::array<uint8_t, 3> Quadrants(int x, int y, int width, int height);
    // 32 x 32 blocks whose colour is a function of the block's position.
    static std::array<uint8_t, 3> Blocks(int x, int y);

    int width = 0;
    int height = 0;
    std::vector<Packet> packets;
};

// True when two colours differ by at most tolerance in each channel.
bool Near(const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b, int tolerance);
