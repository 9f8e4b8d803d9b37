#pragma once
// Helpers of the tests that run ov against the scripted V4L2 camera preloaded
// into the test binary: the camera's control channel, recorded frame
// callbacks, the pictures the camera sent, and counts of descriptors and
// buffer mappings for leak checks.
#include "DeviceTestSupport.h"
#include "FakeScene.h"
#include "FakeV4l2Client.h"

#include <linux/videodev2.h>
#include <turbojpeg.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <dirent.h>
#include <fstream>

// Frame callbacks: counts, times and one kept picture.
struct FrameLog {
    std::mutex mutex;
    std::condition_variable cv;
    uint64_t count = 0;
    std::vector<std::chrono::steady_clock::time_point> times;
    int keepAt = 0; // the callback count whose picture is kept; 0: none
    int width = 0, height = 0;
    std::vector<uint8_t> kept;
    // Checked on every frame when set: false counts as a bad frame.
    std::function<bool(const uint8_t *, int, int, int)> check;
    uint64_t bad = 0;

    static FrameLog &instance()
    {
        static FrameLog f;
        return f;
    }
    static void callback(CamDevice, CamImage img, int)
    {
        auto &f = instance();
        const int w = ovGetImageProperty(img, 1), h = ovGetImageProperty(img, 2), stride = ovGetImageProperty(img, 4);
        const uint8_t *data = ovGetImageData(img);
        std::lock_guard lock(f.mutex);
        ++f.count;
        f.times.push_back(std::chrono::steady_clock::now());
        if (f.check && !f.check(data, w, h, stride))
            ++f.bad;
        if (int(f.count) == f.keepAt) {
            f.width = w;
            f.height = h;
            f.kept.resize(size_t(w) * 3 * h);
            for (int y = 0; y < h; ++y)
                std::memcpy(f.kept.data() + size_t(y) * w * 3, data + size_t(y) * stride, size_t(w) * 3);
        }
        f.cv.notify_all();
    }
    void reset(int keep = 0)
    {
        std::lock_guard lock(mutex);
        count = 0;
        times.clear();
        keepAt = keep;
        kept.clear();
        check = nullptr;
        bad = 0;
    }
    uint64_t frames()
    {
        std::lock_guard lock(mutex);
        return count;
    }
    bool waitFor(uint64_t n, int timeoutMs = 10000)
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return count >= n; });
    }
};

inline fakev4l2::Client &fakeCamera()
{
    static fakev4l2::Client c;
    return c;
}

// The fake's camera slot of a node's sysfs state is known by number: "stats N".
inline long long fakeStat(int camera, const char *key)
{
    return fakeCamera().stat(camera, key);
}

// BGR pictures of the frames the camera cycles through, decoded as the
// references do: TurboJPEG for MJPG, libswscale for YUYV.
inline std::vector<std::vector<uint8_t>> referencePictures(uint32_t pixelformat, int w, int h)
{
    std::vector<std::vector<uint8_t>> out;
    for (const auto &frame : *fakev4l2::FakeScene::frames(pixelformat, w, h)) {
        std::vector<uint8_t> bgr(size_t(w) * 3 * h);
        if (pixelformat == V4L2_PIX_FMT_MJPEG) {
            tjhandle tj = tjInitDecompress();
            tjDecompress2(tj, frame.data(), frame.size(), bgr.data(), w, w * 3, h, TJPF_BGR, 0);
            tjDestroy(tj);
        } else {
            SwsContext *ctx = sws_getContext(w, h, AV_PIX_FMT_YUYV422, w, h, AV_PIX_FMT_BGR24,
                                             SWS_POINT | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
            const uint8_t *src[4] = {frame.data()};
            const int srcStride[4] = {w * 2};
            uint8_t *dst[4] = {bgr.data()};
            const int dstStride[4] = {w * 3};
            sws_scale(ctx, src, srcStride, 0, h, dst, dstStride);
            sws_freeContext(ctx);
        }
        out.push_back(std::move(bgr));
    }
    return out;
}

// The largest difference of a picture (rows of w * 3 bytes at stride) from the
// nearest of the references.
inline int nearestDifference(const uint8_t *bgr, int stride, int w, int h,
                             const std::vector<std::vector<uint8_t>> &refs)
{
    int best = 256;
    for (const auto &ref : refs) {
        int worst = 0;
        for (int y = 0; y < h && worst < best; ++y) {
            const uint8_t *a = bgr + size_t(y) * stride, *b = ref.data() + size_t(y) * w * 3;
            for (int i = 0; i < w * 3; ++i)
                worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        }
        best = std::min(best, worst);
    }
    return best;
}

inline int openDescriptors()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// Mappings of the camera's frame buffers in this process (the camera's own and the stream's).
inline int bufferMappings()
{
    std::ifstream in("/proc/self/maps");
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        n += line.find("fake-v4l2-buffers") != std::string::npos;
    return n;
}

// Each test starts with the library set up and the cameras of FAKE_V4L2_CAMERAS
// (two in these tests) plugged in and arrived.
class FakeCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fakeCamera().dir().empty()) << "the scripted camera is not preloaded (LD_PRELOAD)";
        ASSERT_TRUE(fakeCamera().ok("plug 0"));
        ASSERT_TRUE(fakeCamera().ok("plug 1"));
        ASSERT_TRUE(fakeCamera().ok("freeze 0 0"));
        DeviceEvents::instance().clear();
        FrameLog::instance().reset();
        ASSERT_EQ(ovInitDevs(DeviceEvents::callback, nullptr), 0);
        ASSERT_EQ(DeviceEvents::instance().waitFor(2).size(), 2u);
    }
    void TearDown() override
    {
        ovDeinitDevs();
        FrameLog::instance().reset();
    }
};
