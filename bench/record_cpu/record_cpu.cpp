// CPU seconds per recorded second of the recorder on the USB camera path (a camera's preview pictures
// handed to the recorder, converted to yuv420p and encoded with libx264 into MP4), against the ffmpeg
// command line encoding the same pictures with the recorder's settings: libx264 preset veryfast, CRF 23
// (compression 2), a key frame every 2 s (-g 2 x fps), B-frames as the preset has them, a look-ahead of
// fps / 4, sliced threads, bilinear conversion, fragmented MP4 flushed every half second; and against
// ffmpeg with the plain-MP4 settings the recorder had before (x264's frame threads and look-ahead).
// The recorder's cost is the process CPU while previewing and recording, less the process CPU while only
// previewing over the same time; ffmpeg's is its own CPU. Rounds interleave the measurements; the
// median is printed with the load average.
// With --turn D the recorder turns the pictures by D degrees (a multiple of 90, counter-clockwise)
// as it does for a camera the live view shows turned; ffmpeg encodes them unturned.
//   record_cpu [--seconds N] [--rounds R] [--turn D]   (default 10 s, 3 rounds, no turn; run by hand,
//   needs ffmpeg)
#include "ov.h"

#include "../common/BenchClip.h"
#include "../common/BenchMeasure.h"
#include "../common/RunDeadline.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Pictures {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> frames; // top row first, tightly packed
    int width = 0, height = 0, channels = 0;
};

// The frame callback carries no user pointer.
Pictures &Collected()
{
    static Pictures pictures;
    return pictures;
}

void Collect(CamDevice, CamImage img, int)
{
    Pictures *p = &Collected();
    std::lock_guard lock(p->mutex);
    if (p->frames.size() >= 15)
        return;
    const int w = ovGetImageProperty(img, 1), h = ovGetImageProperty(img, 2);
    const int c = ovGetImageProperty(img, 3), s = ovGetImageProperty(img, 4);
    if (w <= 0 || h <= 0 || (c != 3 && c != 4) || (!p->frames.empty() && (w != p->width || h != p->height)))
        return;
    p->width = w;
    p->height = h;
    p->channels = c;
    const uint8_t *d = ovGetImageData(img);
    std::vector<uint8_t> f(size_t(w) * c * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(f.data() + size_t(y) * w * c, d + size_t(y) * s, size_t(w) * c);
    p->frames.push_back(std::move(f));
}

double ProcessCpu(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU per second of the whole process over seconds, optionally while recording dev's preview.
// bytesPerMinute: the recording's size over a minute of it (when recording).
double ProcessCpuPerSecond(CamDevice dev, bool record, int fps, int seconds, int width, int height, int turn,
                           double *bytesPerMinute = nullptr)
{
    const std::string path = "/tmp/record_cpu_ours_" + std::to_string(getpid()) + ".mp4";
    CamVideoCap cap = 0;
    if (record) {
        cap = ovCreatVideoCap();
        ovVideoCapAddVideoSrc(cap, dev, 0, 0, 0, 0, 1, 0);
        if (turn % 180 != 0)
            std::swap(width, height);
        if (ovVideoCapSetRotation(cap, turn) != 0) {
            ovDestroyVideoCap(cap);
            return -1;
        }
        VideoCapParams p{};
        std::strncpy(p.path, path.c_str(), sizeof p.path - 1);
        p.audioDevice = -1;
        p.frameRate = fps;
        p.compression = 2;
        p.width = width;
        p.height = height;
        p.reserved1 = 1;
        if (ovVideoCapPreCap(cap, &p) != 0) {
            ovDestroyVideoCap(cap);
            return -1;
        }
    }
    const double c0 = ProcessCpu(RUSAGE_SELF);
    if (record && ovVideoCapStart(cap) != 0) {
        ovDestroyVideoCap(cap);
        return -1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    bool ok = true;
    if (record)
        ok = ovVideoCapStop(cap) == 0;
    const double used = ProcessCpu(RUSAGE_SELF) - c0;
    if (record) {
        ovDestroyVideoCap(cap);
        struct stat st {};
        if (bytesPerMinute && ::stat(path.c_str(), &st) == 0)
            *bytesPerMinute = double(st.st_size) * 60 / seconds;
        std::remove(path.c_str());
    }
    return ok ? used / seconds : -1;
}

// ffmpeg's CPU per second encoding fps x seconds of the pictures from a pipe.
double FfmpegCpuPerSecond(Pictures &pics, int fps, int seconds, bool fragmented, RunDeadline &deadline)
{
    const std::string out = "/tmp/record_cpu_ffmpeg_" + std::to_string(getpid()) + ".mp4";
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                  pics.channels == 4 ? "bgr0" : "bgr24", "-s",
                                  std::to_string(pics.width) + "x" + std::to_string(pics.height), "-r",
                                  std::to_string(fps), "-i", "pipe:0", "-sws_flags", "bilinear", "-c:v", "libx264",
                                  "-preset", "veryfast", "-crf", "23", "-g", std::to_string(2 * fps), "-pix_fmt",
                                  "yuv420p"};
    if (fragmented)
        args.insert(args.end(), {"-rc-lookahead", std::to_string(std::clamp(fps / 4, 1, 10)), "-x264-params",
                                 "sliced-threads=1", "-movflags", "frag_keyframe+empty_moov+default_base_moof",
                                 "-frag_duration", "500000"});
    args.push_back(out);
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (spawned != 0) {
        close(fds[1]);
        return -1;
    }
    deadline.AddChild(pid);
    for (int i = 0; i < fps * seconds; ++i) {
        const auto &f = pics.frames[size_t(i) % pics.frames.size()];
        size_t done = 0;
        while (done < f.size()) {
            const ssize_t n = write(fds[1], f.data() + done, f.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        if (done < f.size())
            break;
    }
    close(fds[1]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    deadline.RemoveChild(pid);
    std::remove(out.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6) /
           seconds;
}

} // namespace

int main(int argc, char **argv)
{
    int seconds = 10, rounds = 3, turn = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--turn") == 0)
            turn = std::atoi(argv[i + 1]);
    }
    const int fpsList[] = {10, 30};
    // Three measurements of seconds per rate and round, each with its start-up and finishing.
    RunDeadline deadline("record_cpu", std::chrono::seconds(120 + rounds * 2 * 3 * (seconds + 60)));
    setenv("OV_DEMO_CAMERAS", "1", 1);
    ovInitDevs(nullptr, nullptr);
    const CamDevice dev = ovCreateDevice(1, 0);
    // The preview runs through every measurement: the recorder takes its pictures as a camera's.
    if (ovStartPreview(dev, Collect, nullptr, nullptr, nullptr, 0, 1, 0, 0, 0, 2) != 0) {
        std::fprintf(stderr, "record_cpu: the demo camera's preview did not start\n");
        return 1;
    }
    Pictures &pics = Collected();
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(pics.mutex);
            if (pics.frames.size() >= 15)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pics.frames.empty()) {
        std::fprintf(stderr, "record_cpu: no pictures from the demo camera within 10 s\n");
        ovStopPreview(dev);
        ovDeinitDevs();
        return 1;
    }
    std::printf("camera pictures %dx%d, %d channels, recorded turned %d degrees; %d s per measurement, %d round(s)\n",
                pics.width, pics.height, pics.channels, turn, seconds, rounds);
    std::printf("fps round  load   preview  +record  recorder  ffmpeg  ratio  ffmpeg-plain  (CPU s per recorded "
                "second)  MB/min\n");
    std::vector<double> recorder[2], ffmpeg[2], ratio[2], plain[2], size[2];
    bool failed = false;
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k) {
            const int index = (k + round) % 2; // interleaved: each round starts at the other rate
            const int fps = fpsList[index];
            const double load = benchmeasure::LoadAverage();
            const double preview = ProcessCpuPerSecond(dev, false, fps, seconds, pics.width, pics.height, turn);
            double bytes = 0;
            const double both = ProcessCpuPerSecond(dev, true, fps, seconds, pics.width, pics.height, turn, &bytes);
            const double ref = FfmpegCpuPerSecond(pics, fps, seconds, true, deadline);
            const double old = FfmpegCpuPerSecond(pics, fps, seconds, false, deadline);
            if (preview < 0 || both < 0 || ref <= 0 || old <= 0) {
                std::fprintf(stderr, "record_cpu: %d fps: a recording failed\n", fps);
                failed = true;
                continue;
            }
            const double ours = both - preview;
            std::printf("%3d %5d %5.1f  %7.3f  %7.3f  %8.3f  %6.3f  %5.2f  %12.3f  %30.1f\n", fps, round + 1, load,
                        preview, both, ours, ref, ours / ref, old, bytes / 1e6);
            std::fflush(stdout);
            recorder[index].push_back(ours);
            ffmpeg[index].push_back(ref);
            ratio[index].push_back(ours / ref);
            plain[index].push_back(old);
            size[index].push_back(bytes / 1e6);
        }
    for (int k = 0; k < 2; ++k)
        std::printf("median %2d fps: recorder %.3f, ffmpeg %.3f, ratio %.2f, ffmpeg plain MP4 %.3f, recording %.1f MB/min "
                    "over %zu rounds\n",
                    fpsList[k], benchmeasure::Median(recorder[k]), benchmeasure::Median(ffmpeg[k]),
                    benchmeasure::Median(ratio[k]), benchmeasure::Median(plain[k]), benchmeasure::Median(size[k]),
                    ratio[k].size());
    ovStopPreview(dev);
    ovDeinitDevs();
    return failed ? 2 : 0;
}
