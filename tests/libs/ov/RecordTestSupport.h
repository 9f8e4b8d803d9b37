#pragma once
// Helpers of the recorder tests: records, temporary folders and picture checks.
#include "VideoProbe.h"
#include "ov.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

inline VideoCapParams recordParams(const std::string &path, int fps, int width, int height, int audio = -1,
                                   int compression = 2)
{
    VideoCapParams p{};
    std::strncpy(p.path, path.c_str(), sizeof p.path - 1);
    p.audioDevice = audio;
    p.frameRate = fps;
    p.compression = compression;
    p.width = width;
    p.height = height;
    p.reserved1 = 1;
    p.reserved2 = 0;
    return p;
}

// Mean colour (b, g, r) of a rectangle of a picture.
struct Colour {
    double b = 0, g = 0, r = 0;
};
inline Colour meanColour(const VideoPicture &p, int x0, int y0, int w, int h)
{
    Colour c;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t *px = p.at(x, y);
            c.b += px[0];
            c.g += px[1];
            c.r += px[2];
        }
    const double n = double(w) * h;
    return {c.b / n, c.g / n, c.r / n};
}
