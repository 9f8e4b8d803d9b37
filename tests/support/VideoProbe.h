#pragma once
// Looks at a recorded video the way a player would, with FFmpeg's libraries: stream
// facts as ffprobe reports them, decoded pictures, and what ffmpeg says while decoding
// (a separate program, stopped by its pid when it overruns).
#include <cstdint>
#include <string>
#include <vector>

struct VideoFacts {
    bool ok = false;
    std::string container;  // ffprobe's format name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    std::string videoCodec; // e.g. "h264"
    int width = 0;
    int height = 0;
    double fps = 0;         // the stream's rate, not pictures per second of the file
    double duration = 0; // seconds
    std::string audioCodec; // empty without an audio track
};

VideoFacts probeVideo(const std::string &path);

struct VideoPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr; // rows top first, width * 3 bytes each

    const uint8_t *at(int x, int y) const { return bgr.data() + (size_t(y) * width + x) * 3; }
};

// Decodes every picture of the first video stream; false when the file does not decode.
bool decodePictures(const std::string &path, std::vector<VideoPicture> &out, int maxPictures = 1000);

// Mean absolute difference per channel value of two pictures of one size (255 when sizes differ).
double meanDifference(const VideoPicture &a, const VideoPicture &b);

// The video pictures FFmpeg's decoder reads from a file that may be cut short: how many,
// and the time of the last one (seconds; -1 when none).
struct FrameSpan {
    int frames = 0;
    double last = -1;
};
FrameSpan probeFrames(const std::string &path);

// What ffmpeg -v error says while decoding the whole file (empty: a clean file);
// "failed" when ffmpeg could not run or overran.
std::string decodeComplaints(const std::string &path);

// Where a player lands when it seeks to seconds: the time of the first video
// packet read after FFmpeg's seek (-1 when the seek or the read fails).
double seekLanding(const std::string &path, double seconds);

// The times of the video key frames, as FFmpeg's reader flags their packets, in file order.
std::vector<double> keyFrameTimes(const std::string &path);
