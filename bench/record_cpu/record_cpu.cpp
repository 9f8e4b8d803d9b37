// CPU seconds per recorded second of the recorder against the ffmpeg command
// line encoding the same raw frames with the same codec, preset and quality.
//   record_cpu [seconds]   (default 10; run by hand, needs ffmpeg on PATH)
#include "ov.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080, kStride = kW * 3;
std::mutex g_mutex;
std::vector<std::vector<uint8_t>> g_frames; // rows bottom first, as the Wi-Fi path delivers them

void collect(CamDevice, CamImage img, int)
{
    if (ovGetImageProperty(img, 1) != kW || ovGetImageProperty(img, 2) != kH)
        return;
    std::lock_guard lock(g_mutex);
    if (g_frames.size() >= 15)
        return;
    const int s = ovGetImageProperty(img, 4);
    const uint8_t *d = ovGetImageData(img);
    std::vector<uint8_t> f(size_t(kStride) * kH);
    for (int y = 0; y < kH; ++y)
        std::memcpy(f.data() + size_t(y) * kStride, d + size_t(kH - 1 - y) * s, kStride);
    g_frames.push_back(std::move(f));
}

double cpu(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double recordOurs(int fps, int seconds)
{
    const std::string path = "/tmp/record_cpu_ours.mp4";
    const CamVideoCap cap = ovCreatVideoCap();
    ovVideoCapAddVideoSrcWIFI(cap, 0, 0, kW, kH, 1, 255);
    VideoCapParams p{};
    std::strncpy(p.path, path.c_str(), sizeof p.path - 1);
    p.audioDevice = -1;
    p.frameRate = fps;
    p.compression = 2;
    p.width = kW;
    p.height = kH;
    p.reserved1 = 1;
    if (ovVideoCapPreCap(cap, &p) != 0 || ovVideoCapStart(cap) != 0)
        return -1;
    const double c0 = cpu(RUSAGE_SELF);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < fps * seconds; ++i) {
        const auto &f = g_frames[size_t(i) % g_frames.size()];
        ovVideoCapWriteVideoFrameWIFI(cap, f.data(), int(f.size()), kStride, 3);
        std::this_thread::sleep_until(t0 + std::chrono::microseconds(int64_t(i + 1) * 1000000 / fps));
    }
    ovVideoCapStop(cap);
    ovDestroyVideoCap(cap);
    std::remove(path.c_str());
    return (cpu(RUSAGE_SELF) - c0) / seconds;
}

double recordFfmpeg(int fps, int seconds)
{
    const double c0 = cpu(RUSAGE_CHILDREN);
    const std::string cmd = "ffmpeg -v error -y -f rawvideo -pix_fmt bgr24 -s 1920x1080 -r " + std::to_string(fps) +
                            " -i - -vf vflip -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p "
                            "/tmp/record_cpu_ffmpeg.mp4";
    FILE *pipe = popen(cmd.c_str(), "w");
    if (!pipe)
        return -1;
    for (int i = 0; i < fps * seconds; ++i) {
        const auto &f = g_frames[size_t(i) % g_frames.size()];
        if (std::fwrite(f.data(), 1, f.size(), pipe) != f.size())
            break;
    }
    pclose(pipe);
    std::remove("/tmp/record_cpu_ffmpeg.mp4");
    return (cpu(RUSAGE_CHILDREN) - c0) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    setenv("OV_DEMO_CAMERAS", "1", 1);
    ovInitDevs(nullptr, nullptr);
    const CamDevice dev = ovCreateDevice(1, 0);
    ovStartPreview(dev, collect, nullptr, nullptr, nullptr, 0, 1, 0, 0, 0, 2);
    for (int i = 0; i < 100; ++i) {
        {
            std::lock_guard lock(g_mutex);
            if (g_frames.size() >= 15)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ovStopPreview(dev);
    ovDeinitDevs();
    if (g_frames.empty()) {
        std::fprintf(stderr, "no demo frames\n");
        return 1;
    }
    std::printf("fps  ours(cpu s/s)  ffmpeg(cpu s/s)  ratio\n");
    for (int fps : {10, 30}) {
        const double ours = recordOurs(fps, seconds);
        const double ref = recordFfmpeg(fps, seconds);
        std::printf("%3d  %13.3f  %15.3f  %5.2f\n", fps, ours, ref, ref > 0 ? ours / ref : 0.0);
    }
    return 0;
}
