// Records in its own process for the recorder tests:
//   fsize <path>  under a 64 KiB file size limit; prints the stop results
//   exit <path>   records a demo camera and returns from main while recording
#include "ov.h"

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

static VideoCapParams params(const char *path, int w, int h)
{
    VideoCapParams p{};
    std::strncpy(p.path, path, sizeof p.path - 1);
    p.audioDevice = -1;
    p.frameRate = 15;
    p.compression = 0;
    p.width = w;
    p.height = h;
    p.reserved1 = 1;
    return p;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const std::string mode = argv[1];
    if (mode == "fsize") {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{64 * 1024, 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
            return 3;
        CamVideoCap cap = ovCreatVideoCap();
        ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 640, 480, 1, 255);
        const VideoCapParams p = params(argv[2], 640, 480);
        if (ovVideoCapPreCap(cap, &p) != 0 || ovVideoCapStart(cap) != 0)
            return 4;
        // Noise does not compress: the limit is reached within a second.
        std::vector<uint8_t> rows(640 * 3 * 480);
        unsigned seed = 1;
        for (int i = 0; i < 15; ++i) {
            for (auto &b : rows)
                b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
            ovVideoCapWriteVideoFrameWIFI(cap, rows.data(), int(rows.size()), 640 * 3, 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(66));
        }
        const int first = ovVideoCapStop(cap);
        const int again = ovVideoCapStop(cap);
        std::printf("stop %d again %d\n", first, again);
        return 0;
    }
    if (mode == "exit") {
        setenv("OV_DEMO_CAMERAS", "1", 1);
        if (ovInitDevs(nullptr, nullptr) != 0)
            return 5;
        CamDevice dev = ovCreateDevice(1, 0);
        if (!dev || ovStartPreview(dev, nullptr, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2) != 0)
            return 6;
        CamVideoCap cap = ovCreatVideoCap();
        ovVideoCapAddVideoSrc(cap, dev, 0, 0, 640, 480, 1, 255);
        const VideoCapParams p = params(argv[2], 640, 480);
        if (ovVideoCapPreCap(cap, &p) != 0 || ovVideoCapStart(cap) != 0)
            return 7;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return 0; // neither stopped nor destroyed
    }
    return 2;
}
