/*
 * Library images come to the tests as handles, and Held gives each a single owner that hands it
 * back through ovReleaseImage. makePattern returns a bare handle, which its caller must release or
 * put in a Held. The pixel helpers work on raw bytes and step rows by stride, which may exceed the
 * visible width.
 */
#pragma once
// Helpers shared by the library's tests: an owning handle and fixture pictures.
#include "ov.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// Releases its image on destruction.
class Held {
public:
    Held() = default;
    explicit Held(CamImage h) : m_h(h) {}
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    Held(Held &&o) noexcept : m_h(std::exchange(o.m_h, 0)) {}
    // The handle leaves o before reset runs, so a Held moved into itself finds m_h at 0, releases
    // nothing and gets its handle back.
    Held &operator=(Held &&o) noexcept
    {
        reset(std::exchange(o.m_h, 0));
        return *this;
    }
    ~Held() { reset(); }
    void reset(CamImage h = 0)
    {
        if (m_h)
            ovReleaseImage(m_h);
        m_h = h;
    }
    CamImage get() const { return m_h; }
    // The old image is released before the address goes out, so a handle written there overwrites
    // nothing live.
    CamImage *out() { reset(); return &m_h; }
    operator CamImage() const { return m_h; }

private:
    CamImage m_h = 0;
};

inline int width(CamImage h) { return ovGetImageProperty(h, 1); }
inline int height(CamImage h) { return ovGetImageProperty(h, 2); }
inline int channels(CamImage h) { return ovGetImageProperty(h, 3); }
inline int stride(CamImage h) { return ovGetImageProperty(h, 4); }

inline uint8_t *px(CamImage h, int x, int y)
{
    return ovGetImageData(h) + size_t(y) * stride(h) + size_t(x) * channels(h);
}

// Every pixel distinct in a way that shows turns and flips; colour varies per channel.
inline CamImage makePattern(int w, int h, int ch, int seed = 0)
{
    const int size[2] = {w, h};
    CamImage img = ovCreateImage(size, ch, nullptr, -1, 0);
    // With seed 0, x 2, y 3 and channel 1 the byte is 14 + 93 + 85 + 18 = 210; larger sums wrap at
    // 256.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c)
                px(img, x, y)[c] = uint8_t((x * 7 + y * 31 + c * 85 + seed + ((x * y) % 13) * 3) & 0xFF);
    return img;
}

// Largest per-byte difference over the visible pixels; -1 when the geometry differs.
inline int maxDiff(CamImage a, CamImage b)
{
    const int w = width(a), h = height(a), ch = channels(a), sa = stride(a), sb = stride(b);
    if (w != width(b) || h != height(b) || ch != channels(b))
        return -1;
    const uint8_t *pa = ovGetImageData(a), *pb = ovGetImageData(b);
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * ch; ++x)
            worst = std::max(worst, std::abs(int(pa[size_t(y) * sa + x]) - int(pb[size_t(y) * sb + x])));
    return worst;
}

// Both images must share one geometry with at least one pixel. Row padding stays out of the mean:
// byte differences of 3 and 0 give 1.5.
inline double meanDiff(CamImage a, CamImage b)
{
    const int w = width(a), h = height(a), ch = channels(a), sa = stride(a), sb = stride(b);
    const uint8_t *pa = ovGetImageData(a), *pb = ovGetImageData(b);
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * ch; ++x)
            sum += std::abs(int(pa[size_t(y) * sa + x]) - int(pb[size_t(y) * sb + x]));
    return sum / (double(w) * h * ch);
}

inline std::string local8(const QString &s)
{
    return s.toStdString();
}
