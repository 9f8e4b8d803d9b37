// Four simultaneous 1080p25 H.264 streams from the loopback server, each shown by the library in an
// X11 window under a private Xvfb, against `ffmpeg -i rtsp://... -f null -` on the same four streams
// and a plain libavformat + libavcodec receive-and-decode loop, all in the same run.
//   vistrel_live_bench [--seconds N] [--clip clip.mp4]
// CPU: process CPU of the library's session threads per decoded picture, against ffmpeg's per picture.
// Latency: each picture carries its number as a block code; the server logs when it sends each number,
// the library's frame tap and the plain loop read the number back when the picture is shown/decoded.
// The server logs a number when the picture leaves its demuxer, ahead of its paced sender's queue, so
// both latencies carry the same constant part; the difference is what the library adds.

#include "livesessionregistry.h"
#include "rtsptestserver.h"
#include "vistrel.h"
#include "xvfbserver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <X11/Xlib.h>

extern char** environ;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr int kStreams = 4;
constexpr int kBits = 12;
constexpr int kSkipPictures = 75;

double Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ThreadCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ProcessCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& errorFile)
{
    std::vector<char*> argv;
    std::vector<std::string> store = args;
    for (auto& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for pid with a bound; kills it when the bound passes. CPU seconds of the child.
double WaitChild(pid_t pid, double limitSeconds)
{
    const double deadline = Now() + limitSeconds;
    rusage usage{};
    int status = 0;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Frames ffmpeg reported in its last progress line.
int FfmpegFrames(const std::string& errorFile)
{
    std::ifstream in(errorFile);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.rfind("frame=");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 6);
}

// The picture number from luma-like samples: bit k is a white block centred at (90 + 150 k, 60) at 1080p.
template <typename Sample>
int ReadCode(Sample sample, double scale)
{
    int n = 0;
    for (int k = 0; k < kBits; ++k)
        if (sample(static_cast<int>((90 + 150 * k) * scale), static_cast<int>(60 * scale)) > 128)
            n |= 1 << k;
    return n;
}

struct Shown {
    std::mutex mutex;
    std::map<int, double> first; // picture number -> when first shown
    std::atomic<int> pictures{0};
};

void Tap(HWND, const unsigned char* bgra, int width, int, int stride, void* user)
{
    const double now = Now();
    auto* shown = static_cast<Shown*>(user);
    const double scale = width / 1920.0;
    const int n = ReadCode([&](int x, int y) { return bgra[static_cast<size_t>(y) * stride + x * 4 + 1]; }, scale);
    ++shown->pictures;
    std::lock_guard lock(shown->mutex);
    shown->first.emplace(n, now);
}

intptr_t Ignore(HWND, unsigned int, uintptr_t, intptr_t, void*)
{
    return 0;
}

// The plain receive-and-decode loop.
void PlainLoop(const std::string& url, Shown& shown, double& cpu, std::atomic<bool>& stop)
{
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    if (avformat_open_input(&format, url.c_str(), nullptr, &options) < 0) {
        av_dict_free(&options);
        return;
    }
    av_dict_free(&options);
    int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[video]->codecpar);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (!stop && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video && avcodec_send_packet(context, packet) >= 0)
            while (avcodec_receive_frame(context, frame) == 0) {
                const double now = Now();
                const double scale = frame->width / 1920.0;
                const int n = ReadCode(
                    [&](int x, int y) { return frame->data[0][static_cast<size_t>(y) * frame->linesize[0] + x]; },
                    scale);
                ++shown.pictures;
                std::lock_guard lock(shown.mutex);
                shown.first.emplace(n, now);
            }
        av_packet_unref(packet);
    }
    cpu = ThreadCpu();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
}

struct Stats {
    double median = 0;
    double p95 = 0;
    size_t count = 0;
};

Stats Latency(const std::map<int, double>& sent, const std::vector<Shown*>& shown)
{
    std::vector<double> values;
    for (Shown* s : shown) {
        std::lock_guard lock(s->mutex);
        for (auto [n, when] : s->first) {
            if (n < kSkipPictures)
                continue; // start-up: the shared stream is prepared before its clients play
            auto it = sent.find(n);
            if (it != sent.end() && when >= it->second)
                values.push_back((when - it->second) * 1000.0);
        }
    }
    Stats stats;
    stats.count = values.size();
    if (values.empty())
        return stats;
    std::sort(values.begin(), values.end());
    stats.median = values[values.size() / 2];
    stats.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
    return stats;
}
}

int main(int argc, char** argv)
{
    int seconds = 12;
    std::string clip;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(3, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--clip") == 0)
            clip = argv[i + 1];
    }
    const fs::path work = fs::temp_directory_path() / ("vistrel-live-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    if (clip.empty()) {
        // 1080p25 test picture with its number as twelve white blocks along the top.
        std::string filter = "testsrc2=size=1920x1080:rate=25,drawbox=x=0:y=0:w=1920:h=120:color=black:t=fill";
        for (int k = 0; k < kBits; ++k)
            filter += ",drawbox=x=" + std::to_string(40 + 150 * k) + ":y=10:w=100:h=100:color=white:t=fill:enable='gt(bitand(n\\," +
                      std::to_string(1 << k) + ")\\,0)'";
        clip = (work / "clip.mp4").string();
        const std::string log = (work / "encode.txt").string();
        pid_t pid = Spawn({"/usr/bin/ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", filter, "-t",
                           std::to_string(seconds), "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency",
                           "-g", "25", "-bf", "0", "-b:v", "6M", "-pix_fmt", "yuv420p", clip},
                          log);
        WaitChild(pid, 300);
        if (!fs::exists(clip)) {
            std::fprintf(stderr, "could not make the clip (see %s)\n", log.c_str());
            return 1;
        }
    }

    XvfbServer xvfb;
    if (!xvfb.Ready()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    const std::string sendLog = (work / "sent.txt").string();
    RtspTestServer server({"--file", clip, "--shared", "--send-log", sendLog});
    if (!server.Ready()) {
        std::fprintf(stderr, "the RTSP server did not start\n");
        return 1;
    }
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/stream1";

    Display* display = XOpenDisplay(xvfb.Display().c_str());
    std::vector<Window> windows;
    for (int i = 0; i < kStreams; ++i) {
        Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), (i % 2) * 500, (i / 2) * 290, 480, 270, 0,
                                       0, 0);
        XMapWindow(display, w);
        windows.push_back(w);
    }
    XSync(display, False);

    SDK_VIDEO_Init();
    Shown ours[kStreams];
    Shown plain;
    std::vector<HWND> hwnds, taps;
    const double cpuBefore = ProcessCpu();
    const double mainCpuBefore = ThreadCpu();
    std::vector<int> handles;
    for (int i = 0; i < kStreams; ++i) {
        hwnds.push_back(VistrelHost_CreateWindow(windows[i], 480, 270, &Ignore, nullptr));
        HWND tap = VistrelHost_CreateWindow(0, 192, 108, &Ignore, nullptr);
        VistrelHost_SetFrameTap(tap, &Tap, &ours[i]);
        taps.push_back(tap);
        handles.push_back(SDK_RealPlay("127.0.0.1", static_cast<unsigned short>(server.Port()), nullptr, nullptr, 0,
                                       hwnds.back(), 1));
    }
    std::vector<pid_t> ffmpegs;
    std::vector<std::string> ffmpegLogs;
    for (int i = 0; i < kStreams; ++i) {
        ffmpegLogs.push_back((work / ("ffmpeg" + std::to_string(i) + ".txt")).string());
        ffmpegs.push_back(Spawn({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-stats", "-rtsp_transport", "tcp",
                                 "-i", url, "-f", "null", "-"},
                                ffmpegLogs.back()));
    }
    std::atomic<bool> stopPlain{false};
    double plainCpu = 0;
    std::thread plainThread([&] { PlainLoop(url, plain, plainCpu, stopPlain); });
    for (int i = 0; i < kStreams; ++i)
        SDK_SetMulitVideoHwnd(handles[i], taps[i]);

    // Until every session has ended with the stream (bounded), pumping this thread's windows.
    const double deadline = Now() + seconds + 30;
    while (Now() < deadline && LiveSessionRegistry::Instance().RunningThreads() > 0) {
        pollfd p{VistrelHost_MessageFd(), POLLIN, 0};
        if (poll(&p, 1, 50) > 0)
            VistrelHost_PumpMessages();
    }
    const double mainCpu = ThreadCpu() - mainCpuBefore;
    stopPlain = true;
    plainThread.join();
    const double oursCpu = ProcessCpu() - cpuBefore - mainCpu - plainCpu;
    double ffmpegCpu = 0;
    int ffmpegFrames = 0;
    for (int i = 0; i < kStreams; ++i) {
        ffmpegCpu += WaitChild(ffmpegs[i], 30);
        ffmpegFrames += FfmpegFrames(ffmpegLogs[i]);
    }
    for (int handle : handles)
        SDK_StopRealPlay(handle);
    SDK_VIDEO_Cleanup();

    std::map<int, double> sent;
    {
        std::ifstream in(sendLog);
        int n;
        double when;
        while (in >> n >> when)
            sent.emplace(n & ((1 << kBits) - 1), when);
    }
    int oursFrames = 0;
    std::vector<Shown*> oursList;
    for (auto& s : ours) {
        oursFrames += s.pictures;
        oursList.push_back(&s);
    }
    const Stats oursLatency = Latency(sent, oursList);
    const Stats plainLatency = Latency(sent, {&plain});

    std::printf("streams: %d x 1920x1080 at 25 fps, %d s clip, X11 windows 480x270 under Xvfb\n", kStreams, seconds);
    std::printf("CPU  library (receive, decode, present): %.2f s for %d pictures = %.3f ms/picture, %.2f s/stream\n",
                oursCpu, oursFrames, oursFrames ? oursCpu * 1000 / oursFrames : 0.0, oursCpu / kStreams);
    std::printf("CPU  ffmpeg -f null:                    %.2f s for %d pictures = %.3f ms/picture, %.2f s/stream\n",
                ffmpegCpu, ffmpegFrames, ffmpegFrames ? ffmpegCpu * 1000 / ffmpegFrames : 0.0, ffmpegCpu / kStreams);
    if (oursFrames && ffmpegFrames)
        std::printf("CPU ratio per picture (library / ffmpeg): %.3f\n",
                    (oursCpu / oursFrames) / (ffmpegCpu / ffmpegFrames));
    std::printf("latency library (send -> frame tap): median %.1f ms, p95 %.1f ms over %zu pictures\n",
                oursLatency.median, oursLatency.p95, oursLatency.count);
    std::printf("latency plain decode loop:           median %.1f ms, p95 %.1f ms over %zu pictures\n",
                plainLatency.median, plainLatency.p95, plainLatency.count);
    if (plainLatency.count && plainLatency.median > 0 && plainLatency.p95 > 0)
        std::printf("latency ratio (library / plain): median %.2f, p95 %.2f; added by the library: median %+.1f ms, "
                    "p95 %+.1f ms\n",
                    oursLatency.median / plainLatency.median, oursLatency.p95 / plainLatency.p95,
                    oursLatency.median - plainLatency.median, oursLatency.p95 - plainLatency.p95);
    XCloseDisplay(display);
    fs::remove_all(work);
    return 0;
}
