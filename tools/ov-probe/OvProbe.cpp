// ov-probe: what the camera library sees. Lists cameras with their sizes and
// controls, saves a frame, measures the frame rate and prints device events.
#include "ov.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// An empty save and durations of 0 mean "not asked for"; main() lists the cameras when all three
// are so.
struct Options {
    int camera = 0;
    int type = 2;
    int size = 0;
    std::string save;
    double rateSeconds = 0;
    double eventSeconds = 0;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: ov-probe [--camera N] [--type 1|2] [--size INDEX]\n"
                 "                [--save FILE] [--rate SECONDS] [--events SECONDS]\n"
                 "Without --save, --rate or --events: lists the cameras.\n"
                 "OV_DEMO_CAMERAS=2 uses two built-in demo cameras.\n");
}

// Calls the getter twice: without a buffer for the size, then with one to fill, where 0 means
// success. If either call fails the text is empty. The buffer is read up to its first zero
// character.
std::string text(int (*get)(CamDevice, char *, int), CamDevice dev)
{
    const int n = get(dev, nullptr, 0);
    if (n <= 0)
        return {};
    std::vector<char> buf(size_t(n), '\0');
    if (get(dev, buf.data(), n) != 0)
        return {};
    return buf.data();
}

// The getter's last argument picks the value: 1 the minimum, 2 the maximum, 4 the current one. The
// maximum is asked first, since 10001 or more there stands for a control the camera lacks.
void printControl(const char *name, int (*get)(CamDevice, int, int), CamDevice dev, int id)
{
    const int max = get(dev, id, 2);
    if (max >= 10001) {
        std::printf("    %-10s unsupported\n", name);
        return;
    }
    std::printf("    %-10s %d..%d, now %d\n", name, get(dev, id, 1), max, get(dev, id, 4));
}

void list()
{
    const int count = ovGetDevCount(1);
    std::printf("%d camera(s)\n", count);
    for (int i = 0; i < count; ++i) {
        const CamDevice dev = ovCreateDevice(1, i);
        if (!dev) {
            std::printf("[%d] cannot be opened\n", i);
            continue;
        }
        std::printf("[%d] %s\n    display name: %s\n    type %d, subtype %d (1 YUY2, 2 MJPG, 3 both), %d fps\n", i,
                    text(ovGetDevFriendlyName, dev).c_str(), text(ovGetDevDisplayName, dev).c_str(),
                    ovGetDevOvardType(dev), ovGetSubtype(dev), ovGetFrameRate(dev));
        for (int type = 1; type <= 2; ++type) {
            // The subtype is a set of bits, so 3 prints both size lists, while 2 & 1 is 0 and
            // skips YUY2.
            if (!(ovGetSubtype(dev) & type))
                continue;
            std::printf("    %s sizes:", type == 1 ? "YUY2" : "MJPG");
            const int n = ovGetResolutionCountEx(dev, type);
            for (int k = 0; k < n; ++k)
                std::printf(" %dx%d", ovGetResolutionWidthEx(dev, type, k), ovGetResolutionHeightEx(dev, type, k));
            std::printf("\n");
        }
        printControl("brightness", ovGetVideoProcAmp, dev, 1);
        printControl("contrast", ovGetVideoProcAmp, dev, 2);
        printControl("sharpness", ovGetVideoProcAmp, dev, 5);
        printControl("gamma", ovGetVideoProcAmp, dev, 6);
        printControl("exposure", ovGetCameraControl, dev, 1);
        printControl("focus", ovGetCameraControl, dev, 7);
        ovReleaseDevice(dev);
    }
}

// Frame callback state: one preview at a time in this tool.
std::mutex g_mutex;
// Notified after every counted frame; stream() waits on it for g_saveResult to leave 1.
std::condition_variable g_cv;
// Changed and read under g_mutex, as is g_saveResult once the preview runs.
int g_frames = 0;
std::string g_savePath;
int g_saveResult = 1; // 1 pending, 0 saved, -1 failed

// Keeps g_mutex during the save as well, so stream() cannot see a result before ovSaveImage has
// returned.
void onFrame(CamDevice, CamImage image, int n)
{
    std::lock_guard lock(g_mutex);
    ++g_frames;
    // Skip the first frames: real cameras settle their exposure.
    if (!g_savePath.empty() && g_saveResult == 1 && g_frames >= 5) {
        // Either outcome ends the pending state, so one frame at most is written, normally the
        // fifth, and a failed save is not tried again.
        g_saveResult = ovSaveImage(image, g_savePath.c_str(), 0) == 0 ? 0 : -1;
        std::printf("frame %dx%d -> %s: %s\n", ovGetImageProperty(image, 1), ovGetImageProperty(image, 2),
                    g_savePath.c_str(), g_saveResult == 0 ? "saved" : "NOT saved");
    }
    g_cv.notify_all();
}

void onCameraEvent()
{
    std::printf("camera event (snapshot key)\n");
    // Output to a pipe is buffered; flushing shows the event when it happens.
    std::fflush(stdout);
}

void onDevice(int devClass, int index, int event)
{
    std::printf("device event: class %d, index %d, %s\n", devClass, index,
                event == 1 ? "added" : (event == 2 ? "removed" : "?"));
    std::fflush(stdout);
}

void onButton(int button)
{
    std::printf("button %d\n", button);
    std::fflush(stdout);
}

// Runs one preview for both jobs, the save first and then the rate. A failed save sets the result
// to 1 but the rate is still measured, and the device is released on every path that opened it.
int stream(const Options &o)
{
    const CamDevice dev = ovCreateDevice(1, o.camera);
    if (!dev) {
        std::fprintf(stderr, "no camera %d\n", o.camera);
        return 1;
    }
    // Has to be set before the preview starts, because onFrame reads it from the first frame on.
    g_savePath = o.save;
    if (ovStartPreview(dev, onFrame, nullptr, onCameraEvent, nullptr, o.size, o.type, 0, 0, 0, 2) != 0) {
        std::fprintf(stderr, "preview of camera %d did not start (see the ov log)\n", o.camera);
        ovReleaseDevice(dev);
        return 1;
    }
    int rc = 0;
    if (!o.save.empty()) {
        std::unique_lock lock(g_mutex);
        // Waiting gives up the mutex so that onFrame can run. The condition is also tested before
        // the first wait, so a frame saved earlier is not missed.
        if (!g_cv.wait_for(lock, std::chrono::seconds(10), [] { return g_saveResult != 1; })) {
            std::fprintf(stderr, "no frame within 10 s\n");
            rc = 1;
        } else if (g_saveResult != 0) {
            rc = 1;
        }
    }
    if (o.rateSeconds > 0) {
        int start;
        {
            // Locked just for the reading: held through the sleep, the mutex would block onFrame
            // and no frame would be counted.
            std::lock_guard lock(g_mutex);
            start = g_frames;
        }
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(o.rateSeconds));
        // The sleep may last longer than asked, so the rate is divided by the measured time: 40
        // frames at the start and 100 after 2.00 s give 30.00 fps.
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // This lock ends with the block, so a callback waiting for the mutex can go on before the
        // preview is stopped.
        std::lock_guard lock(g_mutex);
        std::printf("%d frames in %.2f s: %.2f fps (camera reports %d)\n", g_frames - start, secs,
                    (g_frames - start) / secs, ovGetFrameRate(dev));
    }
    ovStopPreview(dev);
    ovReleaseDevice(dev);
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that lacks its value matches no branch and ends in the usage text: "--camera"
        // as the last argument exits with 2.
        const bool hasValue = i + 1 < argc;
        if (a == "--camera" && hasValue)
            o.camera = std::atoi(argv[++i]);
        else if (a == "--type" && hasValue)
            o.type = std::atoi(argv[++i]);
        else if (a == "--size" && hasValue)
            o.size = std::atoi(argv[++i]);
        else if (a == "--save" && hasValue)
            o.save = argv[++i];
        else if (a == "--rate" && hasValue)
            o.rateSeconds = std::atof(argv[++i]);
        else if (a == "--events" && hasValue)
            o.eventSeconds = std::atof(argv[++i]);
        else {
            usage();
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    const bool watch = o.eventSeconds > 0;
    // Comes before any camera call, with ovDeinitDevs() as its counterpart once the devices are
    // released. Device events are asked for just when watching.
    ovInitDevs(watch ? onDevice : nullptr, nullptr);
    int rc = 0;
    if (o.save.empty() && o.rateSeconds <= 0 && !watch) {
        list();
    } else if (watch) {
        ovInitCtrlPanel(onButton, nullptr);
        std::printf("watching device events, buttons and the snapshot key for %.0f s\n", o.eventSeconds);
        std::fflush(stdout);
        if (!o.save.empty() || o.rateSeconds > 0) {
            rc = stream(o);
        } else {
            const CamDevice dev = ovCreateDevice(1, o.camera);
            // No frame callback is given: this preview serves the snapshot key alone. Without a
            // camera the wait still goes on, for device events and buttons.
            if (dev)
                ovStartPreview(dev, nullptr, nullptr, onCameraEvent, nullptr, o.size, o.type, 0, 0, 0, 2);
            // The main thread only keeps the program alive here; the callbacks do the printing.
            std::this_thread::sleep_for(std::chrono::duration<double>(o.eventSeconds));
            if (dev) {
                ovStopPreview(dev);
                ovReleaseDevice(dev);
            }
        }
    } else {
        rc = stream(o);
    }
    ovDeinitDevs();
    return rc;
}
