// Records in its own process for the recorder tests:
//   fsize <path>  under a 256 KiB file size limit until the recording ends itself;
//                 prints the write error and the stop results
//   exit <path>   records a demo camera and returns from main while recording
//   exit-at-once <path>  the same, returning as soon as the recording started (the camera's
//                 first pictures come while the program ends)
//   kill <path> <audio 0|1>  records a demo camera, says "recording" and waits to be killed
//   busy-exit <path> <recorder first 0|1>  previews four demo cameras, records one, and returns
//                 from main while the frame callbacks still use their pictures and the library;
//                 a call that fails then ends the program with 9
//   cut <path>    writes 3 s of a recording, flushes it and ends without finishing it (a crash)
//   unbegun <path>  starts a pushed recording that waits for its first picture and ends before
//                 one comes (a crash)
//   repair -      repairs the cut recordings of this user's journal and prints how many
//   picture <path>  saves a small picture under path, a name chosen as free (a snapshot's);
//                 prints the path it took, or "failed" and the library's result
// With OV_CHILD_UID set, the helper runs as that account (user and group), not as its caller
// (AccountSwitch.h).
#include "AccountSwitch.h"
#include "MediaWriter.h"
#include "TestTime.h"
#include "ov.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

// A demo camera recorded at 640 x 480; 0 once the recording runs.
static int startCameraRecord(const char *path, int audioDevice)
{
    setenv("OV_DEMO_CAMERAS", "1", 1);
    if (ovInitDevs(nullptr, nullptr) != 0)
        return -1;
    CamDevice dev = ovCreateDevice(1, 0);
    if (!dev || ovStartPreview(dev, nullptr, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2) != 0)
        return -1;
    CamVideoCap cap = ovCreatVideoCap();
    ovVideoCapAddVideoSrc(cap, dev, 0, 0, 640, 480, 1, 255);
    VideoCapParams p = params(path, 640, 480);
    p.audioDevice = audioDevice;
    return ovVideoCapPreCap(cap, &p) == 0 && ovVideoCapStart(cap) == 0 ? 0 : -1;
}

namespace busyexit {

using Clock = std::chrono::steady_clock;
constexpr int kCameras = 4;
// How long the frame callbacks go on working once the program has begun to end.
constexpr auto kWorkAtExit = std::chrono::seconds(1);

std::atomic<CamDevice> devices[kCameras];
std::atomic<int> frames[kCameras];
std::atomic<bool> busy{false};
std::atomic<int> working{0};
std::atomic<Clock::rep> endedAt{0}; // 0: the program runs

void fail(const char *what)
{
    const std::string line = std::string("busy-exit: ") + what + "\n";
    (void)!::write(2, line.data(), line.size());
    ::_exit(9);
}

bool workOn()
{
    const Clock::rep at = endedAt.load();
    return at == 0 || Clock::now() < Clock::time_point(Clock::duration(at)) + kWorkAtExit;
}

// A program working on its frames while main returns: the frames and the library must stay
// until its callbacks have returned.
void frameCallback(CamDevice dev, CamImage image, int)
{
    const int width = ovGetImageProperty(image, 1);
    if (width <= 0)
        fail("frame picture unreadable");
    if (!busy.load()) {
        for (int i = 0; i < kCameras; ++i)
            if (devices[i].load() == dev)
                frames[i].fetch_add(1);
        return;
    }
    working.fetch_add(1);
    const auto bound = Clock::now() + std::chrono::seconds(60);
    while (workOn() && Clock::now() < bound) {
        const CamImage copy = ovCloneImage(image);
        if (!copy || ovGetImageProperty(copy, 1) != width || ovGetImageProperty(image, 1) != width)
            fail("picture lost while the program ends");
        if (ovReleaseImage(copy) != 0)
            fail("copy not released while the program ends");
    }
}

// Made after the library's objects, so torn down before them: the start of the program's end.
struct EndMark {
    ~EndMark() { endedAt.store(Clock::now().time_since_epoch().count()); }
};

// Waits up to 30 s for done().
template <class Done>
bool waitFor(Done done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

int run(const char *path, bool recorderFirst)
{
    setenv("OV_DEMO_CAMERAS", "4", 1);
    CamVideoCap cap = recorderFirst ? ovCreatVideoCap() : 0;
    if (ovInitDevs(nullptr, nullptr) != 0 || ovGetDevCount(1) != kCameras)
        return 5;
    for (int i = 0; i < kCameras; ++i) {
        const CamDevice dev = ovCreateDevice(1, i);
        devices[i].store(dev);
        // 640 x 480, the fastest rate.
        if (!dev || ovStartPreview(dev, frameCallback, nullptr, nullptr, nullptr, 2, 1, 0, 0, 0, 2) != 0)
            return 6;
    }
    if (!cap)
        cap = ovCreatVideoCap();
    ovVideoCapAddVideoSrc(cap, devices[0].load(), 0, 0, 640, 480, 1, 255);
    const VideoCapParams p = params(path, 640, 480);
    if (ovVideoCapPreCap(cap, &p) != 0 || ovVideoCapStart(cap) != 0)
        return 7;
    if (!waitFor([] { return std::all_of(std::begin(frames), std::end(frames), [](auto &f) { return f >= 10; }); }))
        return 8;
    busy.store(true);
    // Every camera's thread is inside its callback when main returns.
    if (!waitFor([] { return working.load() >= kCameras; }))
        return 10;
    static EndMark mark;
    return 0; // nothing stopped, released or destroyed
}

} // namespace busyexit

// What a crash leaves: the recording up to its last flush, and its note in the journal.
static int writeCut(const char *path)
{
    ov::MediaWriter writer;
    if (writer.create(path, false) != ov::MediaWriter::Error::None || !writer.begin(160, 120, 15, 2))
        return 4;
    // Noisy pictures: a container that packs small frames together (ASF) has written some of
    // them out by the flush.
    unsigned seed = 7;
    for (int t = 0; t < 45; ++t) {
        AVFrame *canvas = writer.canvas();
        if (!canvas)
            return 5;
        for (int y = 0; y < canvas->height; ++y)
            for (int x = 0; x < canvas->width; ++x)
                canvas->data[0][y * canvas->linesize[0] + x] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
        if (!writer.writeVideo(t))
            return 6;
    }
    if (!writer.flushToDisk())
        return 7;
    std::fflush(stdout);
    ::_exit(0); // nothing finished, closed or removed
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    if (!other_accounts::becomeNamedAccount())
        return 3;
    const std::string mode = argv[1];
    if (mode == "cut")
        return writeCut(argv[2]);
    if (mode == "unbegun") {
        CamVideoCap cap = ovCreatVideoCap();
        ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 0, 0, 1, 255);
        // No size: the first picture gives it, and the file begins then.
        const VideoCapParams p = params(argv[2], 0, 0);
        if (ovVideoCapPreCap(cap, &p) != 0 || ovVideoCapStart(cap) != 0)
            return 4;
        std::fflush(stdout);
        ::_exit(0);
    }
    if (mode == "repair") {
        std::printf("repaired %d\n", ovVideoCapRepairCutRecordings(nullptr, nullptr));
        return 0;
    }
    if (mode == "picture") {
        const int size[2] = {64, 48};
        const std::vector<unsigned char> rows(size_t(64 * 3 * 48), 120);
        const CamImage image = ovCreateImage(size, 3, rows.data(), 64 * 3, 0);
        std::vector<char> taken(8192, 0);
        const int r = ovSaveNewImage(image, argv[2], 0, taken.data(), int(taken.size()));
        ovReleaseImage(image);
        if (r == 0)
            std::printf("%s\n", taken.data());
        else
            std::printf("failed %d\n", r);
        return 0;
    }
    if (mode == "fsize") {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{256 * 1024, 256 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0)
            return 3;
        CamVideoCap cap = ovCreatVideoCap();
        ovVideoCapAddVideoSrcWIFI(cap, 0, 0, 640, 480, 1, 255);
        const VideoCapParams p = params(argv[2], 640, 480);
        if (ovVideoCapPreCap(cap, &p) != 0 || ovVideoCapStart(cap) != 0)
            return 4;
        // A grey picture with a square of noise, which does not compress: the limit is
        // reached after a few fragments.
        std::vector<uint8_t> rows(640 * 3 * 480, 128);
        unsigned seed = 1;
        int error = 0;
        // Until the recording ends itself; a busy machine takes longer to fill the limit.
        const auto bound = std::chrono::steady_clock::now() + Scaled(std::chrono::seconds(60));
        while ((error = ovVideoCapGetWriteError(cap)) == 0 && std::chrono::steady_clock::now() < bound) {
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128 * 3; ++x)
                    rows[size_t(y) * 640 * 3 + x] = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
            ovVideoCapWriteVideoFrameWIFI(cap, rows.data(), int(rows.size()), 640 * 3, 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(66));
        }
        const int first = ovVideoCapStop(cap);
        const int again = ovVideoCapStop(cap);
        std::printf("error %d stop %d again %d\n", error, first, again);
        return 0;
    }
    if (mode == "exit" || mode == "exit-at-once") {
        if (startCameraRecord(argv[2], -1) != 0)
            return 5;
        if (mode == "exit")
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return 0; // neither stopped nor destroyed
    }
    if (mode == "kill" && argc == 4) {
        setenv("OV_AUDIO_DEVICES", "Silent", 1);
        if (startCameraRecord(argv[2], std::strcmp(argv[3], "1") == 0 ? 0 : -1) != 0)
            return 5;
        std::printf("recording\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(120));
        return 8; // the test kills it long before
    }
    if (mode == "busy-exit" && argc == 4)
        return busyexit::run(argv[2], std::strcmp(argv[3], "1") == 0);
    return 2;
}
