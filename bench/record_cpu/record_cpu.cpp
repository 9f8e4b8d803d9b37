// CPU seconds per recorded second of the recorder on the USB camera path, against the ffmpeg command
// line recording the same camera with the recorder's settings, as a user would. The camera is the
// scripted V4L2 camera (tools/fake-v4l2) at 1920x1080 MJPEG: ours previews it at its 30 fps, as the
// program shows it, and records at 10 or 30 fps (converted to yuv420p and encoded with libx264 into
// MP4); ffmpeg reads a camera of its own from the same scripted camera (`-f v4l2 -input_format mjpeg`,
// asking it for the rate it records) and encodes with the recorder's settings: libx264 preset
// veryfast, CRF 23 (compression 2), a key frame every 2 s (-g 2 x fps), B-frames as the preset has
// them, a look-ahead of fps / 4 up to 2 pictures, 3 sliced threads, bilinear conversion, fragmented
// MP4 flushed every half second; and with the plain-MP4 settings the recorder had before (x264's frame threads and
// look-ahead). Like is divided by like: ours, the process CPU while previewing and recording less
// the CPU while only previewing over the same time, is the recording's own cost (the preview
// decodes every frame for the live view whether or not it records); ffmpeg's equivalent share is
// its whole recording process less the same command reading and decoding its camera into nothing
// (`-f null`): the conversion and the encode. The whole of each is printed beside (the scripted
// camera's own clock costs a few milliseconds a second in both). Rounds interleave the
// measurements; the median is printed with the load average.
// With --turn D the recorder turns the pictures by D degrees (a multiple of 90, counter-clockwise)
// as it does for a camera the live view shows turned; ffmpeg records them unturned.
//   record_cpu [--seconds N] [--rounds R] [--turn D]   (default 10 s, 3 rounds, no turn; run by hand,
//   needs ffmpeg and the scripted camera's library beside the bench)
#include "ov.h"

#include "../common/BenchMeasure.h"
#include "../common/RunDeadline.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kMjpeg = 2; // the camera's output type
// Set once the bench runs on the scripted camera (it starts itself again so).
constexpr const char *kOnCamera = "RECORD_CPU_ON_CAMERA";

// The size of the preview's pictures and how many came.
std::atomic<int> g_width{0}, g_height{0}, g_pictures{0};

void Count(CamDevice, CamImage img, int)
{
    g_width = ovGetImageProperty(img, 1);
    g_height = ovGetImageProperty(img, 2);
    ++g_pictures;
}

double ProcessCpu(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU per second of the whole process over seconds, optionally while recording dev's preview.
// bytesPerMinute: the recording's size over a minute of it (when recording).
double ProcessCpuPerSecond(CamDevice dev, bool record, int fps, int seconds, int turn, const std::string &folder,
                           double *bytesPerMinute = nullptr)
{
    const std::string path = folder + "/ours.mp4";
    CamVideoCap cap = 0;
    int width = kWidth, height = kHeight;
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

// The environment of a process on a scripted camera of its own, kept in cameraFolder.
std::vector<std::string> CameraEnvironment(const std::string &library, const std::string &cameraFolder)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("FAKE_V4L2_", 0) != 0 && v.rfind("OV_DEMO_CAMERAS=", 0) != 0)
            env.push_back(v);
    }
    env.push_back("LD_PRELOAD=" + library);
    env.push_back("FAKE_V4L2_DIR=" + cameraFolder);
    // The camera's frames are rendered once and kept, so a camera started again delivers at once.
    env.push_back("FAKE_V4L2_KEEP_FRAMES=1");
    return env;
}

std::vector<char *> Pointers(std::vector<std::string> &strings)
{
    std::vector<char *> p;
    for (auto &s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// ffmpeg's CPU per second recording seconds of its scripted camera (the device node of
// cameraFolder's first camera) at fps.
// decodeOnly: reading and decoding only, into ffmpeg's null output.
double FfmpegCpuPerSecond(int fps, int seconds, bool fragmented, const std::string &library,
                          const std::string &cameraFolder, const std::string &folder, RunDeadline &deadline,
                          bool decodeOnly = false)
{
    const std::string out = folder + "/ffmpeg.mp4";
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "v4l2", "-input_format", "mjpeg",
                                  "-framerate", std::to_string(fps), "-video_size",
                                  std::to_string(kWidth) + "x" + std::to_string(kHeight), "-i", "/dev/video0", "-t",
                                  std::to_string(seconds), "-sws_flags", "bilinear", "-c:v", "libx264", "-preset",
                                  "veryfast", "-crf", "23", "-g", std::to_string(2 * fps), "-pix_fmt", "yuv420p"};
    if (decodeOnly) {
        args.erase(args.begin() + 17, args.end()); // the input and its length
        args.insert(args.end(), {"-f", "null"});
    }
    else if (fragmented)
        args.insert(args.end(), {"-rc-lookahead", std::to_string(std::clamp(fps / 4, 1, 2)), "-threads", "3",
                                 "-x264-params", "sliced-threads=1", "-movflags",
                                 "frag_keyframe+empty_moov+default_base_moof", "-frag_duration", "500000"});
    args.push_back(out);
    std::vector<std::string> env = CameraEnvironment(library, cameraFolder);
    const std::vector<char *> argv = Pointers(args), envp = Pointers(env);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    deadline.AddChild(pid);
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

bool OnPath(const char *tool)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        if (access((dirs.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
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
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string library = std::filesystem::path(self).parent_path() / "libfake_v4l2.so";
    if (!OnPath("ffmpeg") || access(library.c_str(), R_OK) != 0) {
        std::printf("record_cpu: skipped, it needs ffmpeg and %s\n", library.c_str());
        return 77;
    }
    const char *onCamera = std::getenv(kOnCamera);
    if (!onCamera) {
        // Start again on a scripted camera of our own, in a folder that the run below removes.
        char folder[] = "/tmp/record_cpu-XXXXXX";
        if (!mkdtemp(folder))
            return 1;
        std::vector<std::string> env = CameraEnvironment(library, std::string(folder) + "/ours");
        env.push_back(std::string(kOnCamera) + "=" + folder);
        const std::vector<char *> envp = Pointers(env);
        execve(self.c_str(), argv, envp.data());
        std::perror("record_cpu: execve");
        return 1;
    }
    const std::string folder = onCamera;
    // Removed last, once the cameras in it are closed.
    const struct RemoveFolder {
        std::string path;
        ~RemoveFolder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removeFolder{folder};
    const int fpsList[] = {10, 30};
    // Four measurements of seconds per rate and round, each with its start-up and finishing.
    RunDeadline deadline("record_cpu", std::chrono::seconds(180 + rounds * 2 * 4 * (seconds + 60)));
    ovInitDevs(nullptr, nullptr);
    const CamDevice dev = ovCreateDevice(1, 0);
    int sizeIndex = 0;
    while (sizeIndex + 1 < ovGetResolutionCountEx(dev, kMjpeg) &&
           (ovGetResolutionWidthEx(dev, kMjpeg, sizeIndex) != kWidth ||
            ovGetResolutionHeightEx(dev, kMjpeg, sizeIndex) != kHeight))
        ++sizeIndex;
    // The preview runs through every measurement: the recorder takes its pictures as a camera's.
    if (!dev || ovStartPreview(dev, Count, nullptr, nullptr, nullptr, sizeIndex, kMjpeg, 0, 0, 0, 2) != 0) {
        std::fprintf(stderr, "record_cpu: the scripted camera's preview did not start\n");
        return 1;
    }
    for (int i = 0; i < 1200 && g_pictures.load() < 30; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (g_width.load() != kWidth || g_height.load() != kHeight) {
        std::fprintf(stderr, "record_cpu: no %dx%d pictures from the scripted camera (%dx%d)\n", kWidth, kHeight,
                     g_width.load(), g_height.load());
        ovStopPreview(dev);
        ovDeinitDevs();
        return 1;
    }
    // ffmpeg's camera renders its frames once, before anything is measured.
    const std::string ffmpegCamera = folder + "/ffmpeg-camera";
    if (FfmpegCpuPerSecond(30, 1, true, library, ffmpegCamera, folder, deadline) <= 0) {
        std::fprintf(stderr, "record_cpu: ffmpeg did not record the scripted camera\n");
        ovStopPreview(dev);
        ovDeinitDevs();
        return 1;
    }
    std::printf("scripted camera %dx%d MJPEG, previewed at 30 fps, recorded turned %d degrees; ffmpeg recording its "
                "camera at the recorded rate; %d s per measurement, %d round(s)\n",
                kWidth, kHeight, turn, seconds, rounds);
    std::printf("fps round  load   preview  +record  recorder  ffmpeg-decode  ffmpeg  ffmpeg-own  own/ffmpeg-own  "
                "whole/ffmpeg  ffmpeg-plain  (CPU s per recorded second)  MB/min\n");
    std::vector<double> recorder[2], ffmpeg[2], ffmpegOwn[2], ratio[2], whole[2], plain[2], size[2];
    bool failed = false;
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k) {
            const int index = (k + round) % 2; // interleaved: each round starts at the other rate
            const int fps = fpsList[index];
            const double load = benchmeasure::LoadAverage();
            const double preview = ProcessCpuPerSecond(dev, false, fps, seconds, turn, folder);
            double bytes = 0;
            const double both = ProcessCpuPerSecond(dev, true, fps, seconds, turn, folder, &bytes);
            const double ref = FfmpegCpuPerSecond(fps, seconds, true, library, ffmpegCamera, folder, deadline);
            const double old = FfmpegCpuPerSecond(fps, seconds, false, library, ffmpegCamera, folder, deadline);
            const double decode =
                FfmpegCpuPerSecond(fps, seconds, false, library, ffmpegCamera, folder, deadline, true);
            if (preview < 0 || both < 0 || ref <= 0 || old <= 0 || decode <= 0 || ref <= decode) {
                std::fprintf(stderr, "record_cpu: %d fps: a recording failed\n", fps);
                failed = true;
                continue;
            }
            const double ours = both - preview;
            const double theirs = ref - decode;
            std::printf("%3d %5d %5.1f  %7.3f  %7.3f  %8.3f  %13.3f  %6.3f  %10.3f  %14.2f  %12.2f  %12.3f  %27s  "
                        "%6.1f\n",
                        fps, round + 1, load, preview, both, ours, decode, ref, theirs, ours / theirs, both / ref, old,
                        "", bytes / 1e6);
            std::fflush(stdout);
            recorder[index].push_back(ours);
            ffmpeg[index].push_back(ref);
            ffmpegOwn[index].push_back(theirs);
            ratio[index].push_back(ours / theirs);
            whole[index].push_back(both / ref);
            plain[index].push_back(old);
            size[index].push_back(bytes / 1e6);
        }
    for (int k = 0; k < 2; ++k)
        std::printf("median %2d fps: recorder's own %.3f, ffmpeg's own (its whole %.3f less reading and decoding) "
                    "%.3f, own ÷ ffmpeg's own %.2f (the whole program ÷ ffmpeg's whole %.2f), ffmpeg plain MP4 %.3f, "
                    "recording %.1f MB/min over %zu rounds\n",
                    fpsList[k], benchmeasure::Median(recorder[k]), benchmeasure::Median(ffmpeg[k]),
                    benchmeasure::Median(ffmpegOwn[k]), benchmeasure::Median(ratio[k]), benchmeasure::Median(whole[k]),
                    benchmeasure::Median(plain[k]),
                    benchmeasure::Median(size[k]), ratio[k].size());
    ovStopPreview(dev);
    ovDeinitDevs();
    return failed ? 2 : 0;
}
