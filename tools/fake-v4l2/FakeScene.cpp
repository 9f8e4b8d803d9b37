/*
 * Draws the test picture, encodes it as YUYV or JPEG and hands out the finished frames as a
 * shared, read-only set. A request is answered from the in-process cache, else from the store
 * folder, else by rendering; a rendered set is written to the store when one is given, and the
 * cache takes whatever was read or rendered. The cache's mutex is the only shared state and is
 * free during file access and rendering. Damaged frames are made from a copy, so the shared set
 * stays intact.
 */
#include "FakeScene.h"

#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>
#include <unistd.h>

namespace fakev4l2 {
namespace {

// Fills a half-open rectangle, x1 and y1 excluded, after clipping it to the picture, so callers
// may pass coordinates outside it. The height follows from the buffer size, which must be whole
// rows of three bytes per pixel.
void fill(std::vector<uint8_t> &img, int width, int x0, int y0, int x1, int y1, uint8_t b, uint8_t g, uint8_t r)
{
    const int height = int(img.size() / (size_t(width) * 3));
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width), y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y) {
        uint8_t *p = img.data() + (size_t(y) * width + x0) * 3;
        for (int x = x0; x < x1; ++x, p += 3)
            p[0] = b, p[1] = g, p[2] = r;
    }
}

uint8_t clip(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// Each pair of pixels becomes four bytes, Y0 U Y1 V, with the colour averaged over the pair; the
// width must therefore be even. The integer weights give limited-range values: the page's 245,
// 245, 245 has Y = ((220 * 245 + 128) >> 8) + 16 = 227 and U = V = 128.
std::vector<uint8_t> toYuyv(const std::vector<uint8_t> &bgr, int width, int height)
{
    std::vector<uint8_t> out(size_t(width) * height * 2);
    for (int y = 0; y < height; ++y) {
        const uint8_t *s = bgr.data() + size_t(y) * width * 3;
        uint8_t *d = out.data() + size_t(y) * width * 2;
        for (int x = 0; x < width; x += 2, s += 6, d += 4) {
            int u = 0, v = 0;
            for (int k = 0; k < 2; ++k) {
                const int b = s[3 * k], g = s[3 * k + 1], r = s[3 * k + 2];
                d[2 * k] = clip(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
                u += ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
                v += ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
            }
            d[1] = clip(u / 2);
            d[3] = clip(v / 2);
        }
    }
    return out;
}

// Returns an empty vector when the compressor cannot be made or fails. TurboJPEG allocates the
// buffer, so it is copied out and released with tjFree.
std::vector<uint8_t> toJpeg(const std::vector<uint8_t> &bgr, int width, int height)
{
    tjhandle h = tjInitCompress();
    unsigned char *buf = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> out;
    if (h && tjCompress2(h, bgr.data(), width, width * 3, height, TJPF_BGR, &buf, &size, TJSAMP_422, 85,
                         TJFLAG_FASTDCT) == 0)
        out.assign(buf, buf + size);
    tjFree(buf);
    if (h)
        tjDestroy(h);
    return out;
}

// The file that keeps a format and size's frames in a store folder: each frame as its byte count
// (4 bytes, little-endian) and its bytes.
std::string storeFile(const std::string &store, uint32_t pixelformat, int width, int height)
{
    char name[64];
    std::snprintf(name, sizeof name, "/frames-%08x-%dx%d.bin", pixelformat, width, height);
    return store + name;
}

// Null means that the caller has to render: the file is missing, a length is zero or runs past the
// end, or there are not exactly kFrames frames filling the whole file. The length bytes 10 27 00
// 00 (hex) stand for 10000.
std::shared_ptr<FakeScene::Frames> readStore(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto out = std::make_shared<FakeScene::Frames>();
    size_t at = 0;
    while (at + 4 <= bytes.size() && out->size() < size_t(FakeScene::kFrames)) {
        const size_t n = size_t(bytes[at]) | size_t(bytes[at + 1]) << 8 | size_t(bytes[at + 2]) << 16 |
                         size_t(bytes[at + 3]) << 24;
        at += 4;
        // The offset never exceeds the file size here, so the subtraction cannot wrap; comparing
        // at + n instead could overflow where size_t is 32 bits.
        if (n == 0 || n > bytes.size() - at)
            return nullptr;
        out->emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + n));
        at += n;
    }
    // A file cut short or of another layout is rendered again.
    return out->size() == size_t(FakeScene::kFrames) && at == bytes.size() ? out : nullptr;
}

void writeStore(const std::string &file, const FakeScene::Frames &frames)
{
    // Written aside and renamed: a camera starting meanwhile reads a whole file or none.
    const std::string part = file + "." + std::to_string(::getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        for (const auto &f : frames) {
            const uint32_t n = uint32_t(f.size());
            const char size[4] = {char(n & 255), char(n >> 8 & 255), char(n >> 16 & 255), char(n >> 24)};
            out.write(size, 4);
            out.write(reinterpret_cast<const char *>(f.data()), std::streamsize(f.size()));
        }
        // On a failed write the part file is removed and the store stays without this set; the
        // frames in memory are unaffected. The enclosing block closes the stream before the
        // rename.
        if (!out.flush())
            return (void)std::remove(part.c_str());
    }
    if (std::rename(part.c_str(), file.c_str()) != 0)
        std::remove(part.c_str());
}

} // namespace

std::vector<uint8_t> FakeScene::bgr(int width, int height, int frame)
{
    std::vector<uint8_t> img(size_t(width) * height * 3);
    fill(img, width, 0, 0, width, height, 70, 96, 120); // the desk
    // All measures scale with the picture. At 640x480 the page starts at 64, 40 and is 512 by 400,
    // and the printed lines are 10 pixels high and 20 apart.
    const int px = width / 10, py = height / 12, pw = width - 2 * px, ph = height - 2 * py;
    fill(img, width, px, py, px + pw, py + ph, 245, 245, 245); // the page
    // Printed lines of differing length.
    const int line = std::max(2, ph / 40);
    for (int i = 0; i < 14; ++i) {
        const int y = py + ph / 6 + i * line * 2;
        const int len = pw * (45 + (i * 37) % 40) / 100;
        fill(img, width, px + pw / 12, y, px + pw / 12 + len, y + line, 30, 30, 30);
    }
    // Colour patches: blue, green, red, yellow.
    const int s = std::max(8, pw / 10);
    const uint8_t patches[4][3] = {{200, 40, 30}, {40, 180, 40}, {30, 40, 210}, {30, 210, 230}};
    for (int i = 0; i < 4; ++i)
        fill(img, width, px + pw / 12 + i * (s + s / 4), py + ph - 2 * s, px + pw / 12 + i * (s + s / 4) + s,
             py + ph - s, patches[i][0], patches[i][1], patches[i][2]);
    // The moving square.
    const int m = std::max(8, pw / 16), mx = px + pw / 2 + (frame % kFrames) * (pw / 2 - m) / kFrames;
    fill(img, width, mx, py + ph - 2 * s, mx + m, py + ph - 2 * s + m, 20, 20, 20);
    return img;
}

std::shared_ptr<const FakeScene::Frames> FakeScene::frames(uint32_t pixelformat, int width, int height,
                                                           const std::string &store)
{
    static std::mutex mutex;
    static std::map<std::tuple<uint32_t, int, int>, std::shared_ptr<const Frames>> cache;
    const auto key = std::make_tuple(pixelformat, width, height);
    {
        // The lock covers just the lookup. Two threads that miss on the same key may both render
        // it; the later one replaces the entry, and both sets stay valid for their holders.
        std::lock_guard lock(mutex);
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
    }
    const std::string file = store.empty() ? std::string() : storeFile(store, pixelformat, width, height);
    std::shared_ptr<Frames> out = file.empty() ? nullptr : readStore(file);
    if (!out) {
        out = std::make_shared<Frames>();
        for (int i = 0; i < kFrames; ++i) {
            const auto img = bgr(width, height, i);
            out->push_back(pixelformat == V4L2_PIX_FMT_YUYV ? toYuyv(img, width, height)
                                                             : toJpeg(img, width, height));
        }
        if (!file.empty())
            writeStore(file, *out);
    }
    std::lock_guard lock(mutex);
    // Clearing drops only the cache's own references; a camera still streaming from a set keeps it
    // alive through its shared pointer.
    if (cache.size() >= 3) // the sizes of a test run or two; bounded
        cache.clear();
    cache[key] = out;
    return out;
}

std::vector<uint8_t> FakeScene::damaged(const std::vector<uint8_t> &jpeg, unsigned variant)
{
    std::vector<uint8_t> out = jpeg;
    // Seeded from the variant alone, so the same frame and variant give the same damage in every
    // run.
    uint32_t seed = 2654435761u * (variant + 1);
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the bytes are taken from
        // higher up.
        return seed >> 8;
    };
    switch (variant % 6) {
    case 0: out.resize(out.size() * 2 / 5); break;              // cut short
    case 1:                                                      // scan data overwritten
        for (size_t i = out.size() / 3; i < out.size() * 2 / 3 && i < out.size(); i += 7)
            out[i] = uint8_t(rnd());
        break;
    case 2: out.erase(out.begin(), out.begin() + std::min<size_t>(2, out.size())); break; // no SOI
    case 3:                                                      // frame header claims another size
        for (size_t i = 0; i + 8 < out.size(); ++i)
            if (out[i] == 0xFF && out[i + 1] == 0xC0) {
                // Five bytes after the start of the baseline frame header marker lies the high
                // byte of the height, so the flip changes the height by 256: 480 (01E0 hex)
                // becomes 224 (00E0 hex).
                out[i + 5] ^= 0x01;
                break;
            }
        break;
    // A frame of 600 bytes or fewer comes back unchanged.
    case 4: std::fill(out.begin() + std::min<size_t>(out.size(), 600), out.end(), 0); break; // zeros after headers
    default:
        for (auto &b : out)
            b = uint8_t(rnd());
    }
    return out;
}

} // namespace fakev4l2
