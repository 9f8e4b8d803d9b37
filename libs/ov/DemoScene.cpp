#include "DemoScene.h"

#include "DemoPageArt.h"

#include <QImage>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace ov {

namespace {
// What every demo camera's encoder shares: the page art (decoded on first use) and the test picture.
struct Shared {
    std::once_flag pagesLoaded;
    cv::Mat pages[DemoPageArt::kPages];
    std::mutex testMutex;
    cv::Mat testBgr;
    int testNumber = 0;
    int testNext = 1;
};
Shared &shared()
{
    static Shared s;
    return s;
}
} // namespace

void DemoScene::makeShared()
{
    shared();
}

void DemoScene::loadPageArt()
{
    Shared &s = shared();
    std::call_once(s.pagesLoaded, [&s] {
        for (int i = 0; i < DemoPageArt::kPages; ++i) {
            size_t bytes = 0;
            const unsigned char *png = DemoPageArt::png(i, bytes);
            QImage img;
            if (img.loadFromData(png, int(bytes), "PNG"))
                img = img.convertToFormat(QImage::Format_Grayscale8);
            if (img.isNull()) { // cannot happen with the embedded data; keep a blank page
                s.pages[i] = cv::Mat(1754, 1240, CV_8UC1, cv::Scalar(255));
                continue;
            }
            s.pages[i] = cv::Mat(img.height(), img.width(), CV_8UC1, img.bits(), size_t(img.bytesPerLine())).clone();
        }
    });
}

const cv::Mat &DemoScene::pageArt(int page)
{
    loadPageArt();
    return shared().pages[page % DemoPageArt::kPages];
}

std::array<cv::Point2f, 4> DemoScene::pageCorners(int width, int height, int motion, int page)
{
    const float ph = 0.84f * height;
    const float pw = ph / 1.414f;
    float cx = (page % 2 ? 0.54f : 0.46f) * width, cy = 0.5f * height;
    float angle = page % 2 ? 4.0f : -7.0f;
    if (motion) {
        // A hand moving the page: far to one side, turned, then the other way.
        const float side = (motion % 2) ? 1.0f : -1.0f;
        cx += side * 0.16f * width;
        cy -= side * 0.04f * height;
        angle += side * 14.0f;
    }
    const float a = angle * float(CV_PI) / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    // Slight perspective: the far (top) edge is a little narrower.
    const cv::Point2f local[4] = {{-pw * 0.48f, -ph / 2}, {pw * 0.48f, -ph / 2}, {pw / 2, ph / 2}, {-pw / 2, ph / 2}};
    std::array<cv::Point2f, 4> out;
    for (int i = 0; i < 4; ++i)
        out[i] = cv::Point2f(cx + c * local[i].x + s * local[i].y, cy - s * local[i].x + c * local[i].y);
    return out;
}

int DemoScene::setTestPicture(const cv::Mat &bgr)
{
    Shared &s = shared();
    std::lock_guard lock(s.testMutex);
    s.testBgr = bgr.clone();
    s.testNumber = bgr.empty() ? 0 : s.testNext++;
    return s.testNumber;
}

int DemoScene::testPictureNumber()
{
    Shared &s = shared();
    std::lock_guard lock(s.testMutex);
    return s.testNumber;
}

cv::Mat DemoScene::render(int width, int height, const State &state)
{
    if (state.picture != 0) {
        Shared &s = shared();
        std::lock_guard lock(s.testMutex);
        if (!s.testBgr.empty()) {
            cv::Mat out;
            cv::resize(s.testBgr, out, cv::Size(width, height), 0, 0, cv::INTER_AREA);
            return out;
        }
    }
    // The desk: wood grain computed small and enlarged (it is smooth anyway).
    const int sw = std::max(16, width / 4), sh = std::max(16, height / 4);
    cv::Mat smallDesk(sh, sw, CV_32FC3);
    for (int y = 0; y < sh; ++y) {
        auto *row = smallDesk.ptr<cv::Vec3f>(y);
        const float fy = float(y) / sh;
        for (int x = 0; x < sw; ++x) {
            const float fx = float(x) / sw;
            const float grain = 0.5f + 0.3f * std::sin(fy * 70.0f + 5.0f * std::sin(fx * 6.0f)) +
                                0.2f * std::sin(fy * 230.0f + fx * 3.0f);
            const float v = 0.75f + 0.25f * grain;
            row[x] = cv::Vec3f(60 * v, 100 * v, 150 * v); // brown, BGR
        }
    }
    cv::Mat smallDesk8, desk;
    smallDesk.convertTo(smallDesk8, CV_8UC3);
    cv::resize(smallDesk8, desk, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);

    // The page: scaled near its final size first so text does not alias.
    const auto quad = pageCorners(width, height, state.motion, state.page);
    const cv::Mat &art = pageArt(state.page);
    const double pageH = std::hypot(quad[3].x - quad[0].x, quad[3].y - quad[0].y);
    cv::Mat scaled;
    const double scale = std::min(1.0, pageH / art.rows);
    cv::resize(art, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    const cv::Point2f src[4] = {{0, 0}, {float(scaled.cols), 0}, {float(scaled.cols), float(scaled.rows)},
                                {0, float(scaled.rows)}};
    // Only the page's bounding box is warped; the rest of the frame is desk.
    const cv::Rect bounds = cv::boundingRect(std::vector<cv::Point2f>(quad.begin(), quad.end())) &
                            cv::Rect(0, 0, width, height);
    std::array<cv::Point2f, 4> local;
    for (int i = 0; i < 4; ++i)
        local[size_t(i)] = quad[size_t(i)] - cv::Point2f(float(bounds.x), float(bounds.y));
    const cv::Mat warp = cv::getPerspectiveTransform(src, local.data());
    cv::Mat page(height, width, CV_8UC1, cv::Scalar(255));
    if (!bounds.empty()) {
        cv::Mat roi = page(bounds);
        cv::warpPerspective(scaled, roi, warp, bounds.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
    }

    cv::Mat mask(height, width, CV_8UC1, cv::Scalar(0));
    std::vector<cv::Point> poly;
    for (const auto &p : quad)
        poly.emplace_back(int(std::lround(p.x * 16)), int(std::lround(p.y * 16)));
    cv::fillConvexPoly(mask, poly, cv::Scalar(255), cv::LINE_AA, 4);

    // Soft shadow below and right of the page.
    // Drawn small, already offset, then blurred and enlarged.
    cv::Mat shadowSmall(sh, sw, CV_8UC1, cv::Scalar(0)), shadow;
    std::vector<cv::Point> smallPoly;
    const double fx = double(sw) / width, fy = double(sh) / height;
    for (const auto &p : quad)
        smallPoly.emplace_back(int(std::lround((p.x * fx + sw * 0.008) * 16)),
                               int(std::lround((p.y * fy + sh * 0.012) * 16)));
    cv::fillConvexPoly(shadowSmall, smallPoly, cv::Scalar(255), cv::LINE_AA, 4);
    cv::GaussianBlur(shadowSmall, shadowSmall, cv::Size(0, 0), std::max(1.0, sw * 0.006));
    cv::resize(shadowSmall, shadow, desk.size(), 0, 0, cv::INTER_LINEAR);

    // Compose in fixed point: paper and ink by the page's grey level, the
    // desk darkened by the shadow, a lamp at the upper left (its light falls
    // off linearly, so it is a column term plus a row term), and brightness
    // and contrast last, through one table.
    static const int paper[3] = {236, 242, 246}, ink[3] = {40, 32, 28};
    uint8_t tone[3][256];
    for (int c = 0; c < 3; ++c)
        for (int t = 0; t < 256; ++t)
            tone[c][t] = uint8_t(ink[c] + (paper[c] - ink[c]) * t / 255);
    uint8_t finish[512];
    const float gain = state.contrast / 32.0f;
    for (int v = 0; v < 512; ++v)
        finish[v] = cv::saturate_cast<uchar>((v - 128.0f) * gain + 128.0f + float(state.brightness));
    std::vector<int> lightX(size_t(width) * 3);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            lightX[size_t(x) * 3 + c] = int(std::lround(1024 * (1.06 - 0.096 * x / width)));
    cv::Mat out(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        const uchar *d = desk.ptr<uchar>(y), *pg = page.ptr<uchar>(y), *m = mask.ptr<uchar>(y),
                    *sh2 = shadow.ptr<uchar>(y);
        uchar *o = out.ptr<uchar>(y);
        const int lightY = int(std::lround(1024 * 0.064 * y / height));
        for (int x = 0; x < width; ++x) {
            const int a = m[x], dark = 256 - (sh2[x] * 115 >> 8);
            for (int c = 0; c < 3; ++c) {
                const int under = d[3 * x + c] * dark >> 8;
                const int v = (under * (255 - a) + tone[c][pg[x]] * a) / 255;
                const int lit = v * (lightX[size_t(x) * 3 + c] - lightY) >> 10;
                o[3 * x + c] = finish[lit > 511 ? 511 : lit];
            }
        }
    }
    cv::rectangle(out, clockBox(width, height), cv::Scalar(40, 40, 40), cv::FILLED);
    return out;
}

cv::Rect DemoScene::clockBox(int width, int height)
{
    // The upper left corner: the program's floating toolbars stand over the picture's right
    // side and its bottom bar under it, at every screen size.
    const int h = std::max(12, height / 22), w = h * 5;
    return cv::Rect(std::min(width / 30, std::max(0, width - w)), std::min(height / 30, std::max(0, height - h)),
                    std::min(w, width), std::min(h, height));
}

void DemoScene::drawClock(cv::Mat &lumaBox, long long secondsOfDay)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (secondsOfDay / 3600) % 24, (secondsOfDay / 60) % 60,
                  secondsOfDay % 60);
    int base = 0;
    const cv::Size unit = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, 1.0, 1, &base);
    const double scale = std::min(lumaBox.rows * 0.6 / unit.height, lumaBox.cols * 0.85 / unit.width);
    const int thickness = std::max(1, int(scale * 1.5));
    const cv::Size ts = cv::getTextSize(text, cv::FONT_HERSHEY_SIMPLEX, scale, thickness, &base);
    const cv::Point org((lumaBox.cols - ts.width) / 2, (lumaBox.rows + ts.height) / 2);
    cv::putText(lumaBox, text, org, cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(210), thickness, cv::LINE_AA);
}

void DemoScene::addNoise(const uint8_t *src, uint8_t *dst, size_t n, size_t step, unsigned frameNumber)
{
    // A fixed table of small values, read from a new place every frame and
    // twice as long as one block so each block reads it without wrapping.
    constexpr size_t kBlock = 4096;
    // A constant: the encoders use it until their threads stop at program end.
    static constexpr std::array<int8_t, 2 * kBlock> noise = [] {
        std::array<int8_t, 2 * kBlock> t{};
        uint32_t r = 12345;
        for (size_t i = 0; i < kBlock; ++i) {
            r = r * 1664525u + 1013904223u;
            t[i] = t[i + kBlock] = int8_t(int((r >> 24) % 5) - 2);
        }
        return t;
    }();
    size_t offset = (size_t(frameNumber) * 7919u) % kBlock;
    for (size_t start = 0; start < n; start += kBlock) {
        const size_t count = std::min(kBlock, n - start);
        const int8_t *nz = noise.data() + offset;
        const uint8_t *s = src + start * step;
        uint8_t *d = dst + start * step;
        if (step == 1) {
            for (size_t i = 0; i < count; ++i) {
                const int v = s[i] + nz[i];
                d[i] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
        } else {
            for (size_t i = 0; i < count; ++i) {
                const int v = s[i * step] + nz[i];
                d[i * step] = uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v));
            }
        }
        offset = (offset + 1237) % kBlock;
    }
}

} // namespace ov
