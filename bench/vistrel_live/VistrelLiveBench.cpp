// Four simultaneous 1080p25 H.264 streams from the loopback server, each shown by the library in one of
// four tiled X11 windows under a private Xvfb, against `ffmpeg -i rtsp://... -f null -` on the same four
// streams and a plain libavformat + libavcodec receive-and-decode loop, all at the same time (the first
// session starts the shared stream; the others join once it shows its first picture).
//   vistrel_live_bench [--seconds N] [--rounds R] [--sizes 480x270,960x540,1920x1080] [--clip clip.mp4]
// Each window size is measured once per round with a server of its own; rounds interleave the sizes.
// CPU: process CPU of the library's session threads per picture shown, alone and with the X server's
// CPU over the same time (its /proc stat before and after), against ffmpeg's per picture.
// Each session also feeds a 192x108 frame tap for the latency; its conversion counts as the library's,
// and is also measured alone (the same presenter on decoded pictures of the clip, thread CPU, in each
// measurement) and taken out in a second ratio: a host's windows have no such tap.
// Pictures: distinct picture numbers each session's tap saw (the loading animation is not counted), and
// the pictures ffmpeg decoded (-fps_mode passthrough: none duplicated or dropped for the output).
// Latency: each picture carries its number as a block code; the server logs when it sends each number,
// the library's frame tap and the plain loop read the number back when the picture is shown/decoded.
// The server logs a number when the picture leaves its demuxer, ahead of its paced sender's queue, so
// both latencies carry the same constant part; the difference is what the library adds.
// The whole run has a deadline; every wait on the server is bounded.

#include "RtspTestServer.h"
#include "XvfbServer.h"
#include "live/LiveSessionRegistry.h"
#include "vistrel.h"
#include "window/Presenter.h"

#include "../common/BenchDecode.h"
#include "../common/BenchSmoke.h"
#include "../common/BenchMeasure.h"
#include "../common/RunDeadline.h"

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
#include <sstream>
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
using benchmeasure::LoadAverage;
using benchmeasure::Median;
using benchmeasure::ProcessCpu;
using benchmeasure::ProcessCpuOf;
using benchmeasure::ThreadCpu;

constexpr int kStreams = 4;
constexpr int kBits = 12;
constexpr int kSkipPictures = 75;

double Now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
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

// Ends a blocking libavformat call once the run stops or its own deadline passes.
struct PlainInterrupt {
    const std::atomic<bool>* stop;
    double deadline;
};

int InterruptPlain(void* opaque)
{
    const auto* interrupt = static_cast<const PlainInterrupt*>(opaque);
    return *interrupt->stop || Now() > interrupt->deadline;
}

// The plain receive-and-decode loop; gives up (with a message) when it cannot open the stream.
void PlainLoop(const std::string& url, double deadline, Shown& shown, double& cpu, std::atomic<bool>& stop)
{
    PlainInterrupt interrupt{&stop, deadline};
    AVFormatContext* format = avformat_alloc_context();
    format->interrupt_callback = {&InterruptPlain, &interrupt};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    av_dict_set(&options, "timeout", "5000000", 0); // socket I/O, in microseconds
    if (avformat_open_input(&format, url.c_str(), nullptr, &options) < 0) {
        av_dict_free(&options);
        std::fprintf(stderr, "plain decode loop: cannot open %s\n", url.c_str());
        cpu = ThreadCpu();
        return;
    }
    av_dict_free(&options);
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (video < 0 || avcodec_parameters_to_context(context, format->streams[video]->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0)
        std::fprintf(stderr, "plain decode loop: no H.264 stream in %s\n", url.c_str());
    else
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

struct Size {
    int width;
    int height;
};

struct Measure {
    Size size{};
    double load = 0;
    double oursCpu = 0;   // the library's threads
    double tapPerPicture = 0; // the bench's frame tap alone, CPU seconds per picture
    double serverCpu = 0; // the X server
    int oursFrames = 0;
    double ffmpegCpu = 0;
    int ffmpegFrames = 0;
    Stats oursLatency, plainLatency;
    bool ok = false;

    double OursPerPicture() const { return oursFrames ? oursCpu / oursFrames : 0; }
    double WithServerPerPicture() const { return oursFrames ? (oursCpu + serverCpu) / oursFrames : 0; }
    double FfmpegPerPicture() const { return ffmpegFrames ? ffmpegCpu / ffmpegFrames : 0; }
    double Ratio() const { return FfmpegPerPicture() > 0 ? OursPerPicture() / FfmpegPerPicture() : 0; }
    double RatioWithServer() const { return FfmpegPerPicture() > 0 ? WithServerPerPicture() / FfmpegPerPicture() : 0; }
    double RatioWithServerLessTap() const
    {
        return FfmpegPerPicture() > 0 ? (WithServerPerPicture() - tapPerPicture) / FfmpegPerPicture() : 0;
    }
};

// Thread CPU per picture of the frame tap's conversion: a virtual 192x108 window's presenter.
double TapCostPerPicture(const std::vector<AVFrame*>& frames)
{
    HWND hwnd = VistrelHost_CreateWindow(0, 192, 108, &Ignore, nullptr);
    // A tap that only takes the picture: a virtual window without one is not drawn.
    VistrelHost_SetFrameTap(
        hwnd, [](HWND, const unsigned char*, int, int, int, void*) {}, nullptr);
    double perPicture = 0;
    if (std::unique_ptr<Presenter> presenter = Presenter::Create(hwnd); presenter && !frames.empty()) {
        presenter->ShowFrame(*frames[0]); // builds the scaler
        const double before = ThreadCpu();
        for (AVFrame* frame : frames)
            presenter->ShowFrame(*frame);
        perPicture = (ThreadCpu() - before) / static_cast<double>(frames.size());
    }
    VistrelHost_DestroyWindow(hwnd);
    return perPicture;
}

// Pumps this thread's windows until done() or until; returns done().
template <typename Done>
bool PumpWindowsUntil(double until, Done done)
{
    while (Now() < until && !done()) {
        pollfd p{VistrelHost_MessageFd(), POLLIN, 0};
        if (poll(&p, 1, 50) > 0)
            VistrelHost_PumpMessages();
    }
    return done();
}

// Until the session behind shown has shown a picture of the clip (bounded). The server logs a picture
// as sent already while it prepares the stream, before its first client plays: that is too early.
bool WaitForFirstPicture(Shown& shown, double until)
{
    return PumpWindowsUntil(until, [&] {
        std::lock_guard lock(shown.mutex);
        return shown.first.upper_bound(0) != shown.first.end(); // 0 is also the loading animation
    });
}

// Four sessions shown in four tiled X11 windows of one size, with four ffmpeg -f null and the plain
// loop on the same shared stream from a server of its own.
Measure MeasureSize(Size size, int seconds, const std::string& clip, const std::vector<AVFrame*>& pictures,
                    const fs::path& work, const XvfbServer& xvfb, RunDeadline& deadline)
{
    Measure m;
    m.size = size;
    m.load = LoadAverage();
    m.tapPerPicture = TapCostPerPicture(pictures);
    const std::string sendLog = (work / "sent.txt").string();
    fs::remove(sendLog);
    RtspTestServer server({"--file", clip, "--shared", "--send-log", sendLog});
    if (!server.Ready()) {
        std::fprintf(stderr, "the RTSP server did not start\n");
        return m;
    }
    deadline.AddChild(server.Pid());
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(server.Port()) + "/stream1";

    Display* display = XOpenDisplay(xvfb.Display().c_str());
    if (!display) {
        std::fprintf(stderr, "cannot connect to Xvfb\n");
        return m;
    }
    std::vector<Window> windows;
    for (int i = 0; i < kStreams; ++i) {
        // Tiled, as a host shows four cameras: every window wholly visible.
        Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), (i % 2) * size.width,
                                       (i / 2) * size.height, static_cast<unsigned>(size.width),
                                       static_cast<unsigned>(size.height), 0, 0, 0);
        XMapWindow(display, w);
        windows.push_back(w);
    }
    XSync(display, False);

    Shown ours[kStreams];
    Shown plain;
    std::vector<HWND> hwnds, taps;
    const double cpuBefore = ProcessCpu();
    const double mainCpuBefore = ThreadCpu();
    const double serverBefore = ProcessCpuOf(xvfb.Pid());
    std::vector<int> handles;
    for (int i = 0; i < kStreams; ++i) {
        hwnds.push_back(VistrelHost_CreateWindow(windows[i], size.width, size.height, &Ignore, nullptr));
        HWND tap = VistrelHost_CreateWindow(0, 192, 108, &Ignore, nullptr);
        VistrelHost_SetFrameTap(tap, &Tap, &ours[i]);
        taps.push_back(tap);
        handles.push_back(SDK_RealPlay("127.0.0.1", static_cast<unsigned short>(server.Port()), nullptr, nullptr, 0,
                                       hwnds.back(), 1));
        // The others join the shared stream once the first session shows its pictures.
        if (i == 0) {
            SDK_SetMulitVideoHwnd(handles[0], taps[0]);
            if (!WaitForFirstPicture(ours[0], Now() + 15))
                std::fprintf(stderr, "%dx%d: the first session showed no picture within 15 s\n", size.width,
                             size.height);
        }
    }
    std::vector<pid_t> ffmpegs;
    std::vector<std::string> ffmpegLogs;
    for (int i = 0; i < kStreams; ++i) {
        ffmpegLogs.push_back((work / ("ffmpeg" + std::to_string(i) + ".txt")).string());
        ffmpegs.push_back(Spawn({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-stats", "-rtsp_transport", "tcp",
                                 "-timeout", "5000000", "-i", url, "-fps_mode", "passthrough", "-f", "null", "-"},
                                ffmpegLogs.back()));
        deadline.AddChild(ffmpegs.back());
    }
    const double until = Now() + seconds + 30;
    std::atomic<bool> stopPlain{false};
    double plainCpu = 0;
    std::thread plainThread([&] { PlainLoop(url, until, plain, plainCpu, stopPlain); });
    for (int i = 1; i < kStreams; ++i)
        SDK_SetMulitVideoHwnd(handles[i], taps[i]);

    // Until every session has ended with the stream (bounded).
    if (!PumpWindowsUntil(until, [] { return LiveSessionRegistry::Instance().RunningThreads() == 0; }))
        std::fprintf(stderr, "%dx%d: the sessions had not ended %d s after the clip's end\n", size.width,
                     size.height, 30);
    const double mainCpu = ThreadCpu() - mainCpuBefore;
    const double serverAfter = ProcessCpuOf(xvfb.Pid());
    stopPlain = true;
    plainThread.join();
    m.oursCpu = ProcessCpu() - cpuBefore - mainCpu - plainCpu;
    m.serverCpu = serverAfter - serverBefore;
    for (int i = 0; i < kStreams; ++i) {
        m.ffmpegCpu += WaitChild(ffmpegs[i], 30);
        deadline.RemoveChild(ffmpegs[i]);
        m.ffmpegFrames += FfmpegFrames(ffmpegLogs[i]);
    }
    for (int handle : handles)
        SDK_StopRealPlay(handle);
    for (HWND h : hwnds)
        VistrelHost_DestroyWindow(h);
    for (HWND h : taps)
        VistrelHost_DestroyWindow(h);
    for (Window w : windows)
        XDestroyWindow(display, w);
    XCloseDisplay(display);
    deadline.RemoveChild(server.Pid());

    std::map<int, double> sent;
    {
        std::ifstream in(sendLog);
        int n;
        double when;
        while (in >> n >> when)
            sent.emplace(n & ((1 << kBits) - 1), when);
    }
    std::vector<Shown*> oursList;
    for (auto& s : ours) {
        // Distinct picture numbers: the loading animation also reaches the tap, as number 0.
        std::lock_guard lock(s.mutex);
        m.oursFrames += static_cast<int>(s.first.size() - s.first.count(0));
        oursList.push_back(&s);
    }
    m.oursLatency = Latency(sent, oursList);
    m.plainLatency = Latency(sent, {&plain});
    // A server that stopped answering leaves few pictures: such a measurement is reported, not used.
    const int expected = kStreams * seconds * 25;
    m.ok = m.oursFrames > expected / 2 && m.ffmpegFrames > expected / 2;
    if (!m.ok)
        std::fprintf(stderr, "%dx%d: too few pictures (library %d, ffmpeg %d of %d sent); not counted\n",
                     size.width, size.height, m.oursFrames, m.ffmpegFrames, expected);
    return m;
}

void PrintMeasure(const Measure& m)
{
    std::printf("%4dx%-4d load %5.2f | library %.3f ms/pic, +X server %.3f ms/pic (X %.2f s), tap %.3f ms/pic | "
                "ffmpeg %.3f ms/pic | ratio %.3f, with X %.3f, with X less tap %.3f | pictures %d/%d | "
                "latency median %.1f ms (plain %.1f)\n",
                m.size.width, m.size.height, m.load, m.OursPerPicture() * 1000, m.WithServerPerPicture() * 1000,
                m.serverCpu, m.tapPerPicture * 1000, m.FfmpegPerPicture() * 1000, m.Ratio(), m.RatioWithServer(),
                m.RatioWithServerLessTap(), m.oursFrames, m.ffmpegFrames, m.oursLatency.median, m.plainLatency.median);
    std::fflush(stdout);
}

std::vector<Size> ParseSizes(const std::string& text)
{
    std::vector<Size> sizes;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        Size s{};
        if (std::sscanf(item.c_str(), "%dx%d", &s.width, &s.height) == 2 && s.width > 0 && s.height > 0 &&
            s.width <= 1920 && s.height <= 1080)
            sizes.push_back(s);
    }
    return sizes;
}
}

int main(int argc, char** argv)
{
    int seconds = 12;
    int rounds = 1;
    std::string clip;
    std::vector<Size> sizes = {{480, 270}, {960, 540}, {1920, 1080}};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(3, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--clip") == 0)
            clip = argv[i + 1];
        else if (std::strcmp(argv[i], "--sizes") == 0)
            sizes = ParseSizes(argv[i + 1]);
    }
    if (sizes.empty()) {
        std::fprintf(stderr, "--sizes: WxH[,WxH...], each at most 1920x1080\n");
        return 1;
    }
    // Clip, then each measurement (and one repeat of it): the clip's length, the sessions' end and the
    // children's waits.
    const auto limit = std::chrono::seconds(300 + 2 * rounds * static_cast<int>(sizes.size()) * (seconds + 100));
    RunDeadline deadline("vistrel_live_bench", limit);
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
        deadline.AddChild(pid);
        WaitChild(pid, 250);
        deadline.RemoveChild(pid);
        if (!fs::exists(clip)) {
            std::fprintf(stderr, "could not make the clip (see %s)\n", log.c_str());
            return 1;
        }
    }

    // Pictures for timing the frame tap alone.
    std::vector<AVFrame*> pictures = benchdecode::DecodeAll(clip, 50);
    if (pictures.empty()) {
        std::fprintf(stderr, "could not decode %s\n", clip.c_str());
        return 1;
    }

    // Room for four tiled 1920x1080 windows.
    XvfbServer xvfb({"-screen", "0", "3840x2160x24"});
    if (!xvfb.Ready()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    deadline.AddChild(xvfb.Pid());
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    SDK_VIDEO_Init();

    std::printf("streams: %d x 1920x1080 at 25 fps, %d s clip, tiled X11 windows under Xvfb, %d round(s); "
                "CPU per picture shown (library, library + X server) against ffmpeg -f null on the same streams\n",
                kStreams, seconds, rounds);
    std::vector<std::vector<Measure>> bySize(sizes.size());
    bool failed = false;
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < sizes.size(); ++k) {
            // Interleaved: each round starts at another size, so load drifts spread over all of them.
            const size_t index = (k + static_cast<size_t>(round)) % sizes.size();
            Measure m = MeasureSize(sizes[index], seconds, clip, pictures, work, xvfb, deadline);
            PrintMeasure(m);
            // The smoke run measures once unless nothing was shown: few pictures there are what
            // a busy machine lets the sessions and ffmpeg decode, a figure and no fault of the bench.
            const auto figure = [](const Measure& measured) { return BenchSmoke() && measured.oursFrames > 0; };
            if (!m.ok && !figure(m)) {
                // A server that still failed the stream's start: once more with a new one.
                std::fprintf(stderr, "%dx%d: measured again with a new server\n", sizes[index].width,
                             sizes[index].height);
                m = MeasureSize(sizes[index], seconds, clip, pictures, work, xvfb, deadline);
                PrintMeasure(m);
            }
            if (m.ok)
                bySize[index].push_back(m);
            else if (figure(m))
                std::printf("%dx%d: fewer pictures than half of those sent, as measured above (smoke run: "
                            "reported, not a failure)\n",
                            sizes[index].width, sizes[index].height);
            else
                failed = true;
        }
    SDK_VIDEO_Cleanup();
    benchdecode::FreeAll(pictures);
    if (rounds > 1) {
        std::printf("median over rounds (load average at each measurement shown above):\n");
        for (size_t k = 0; k < sizes.size(); ++k) {
            std::vector<double> ratio, withServer, lessTap, ours, ffmpeg;
            for (const Measure& m : bySize[k]) {
                ratio.push_back(m.Ratio());
                withServer.push_back(m.RatioWithServer());
                lessTap.push_back(m.RatioWithServerLessTap());
                ours.push_back(m.WithServerPerPicture() * 1000);
                ffmpeg.push_back(m.FfmpegPerPicture() * 1000);
            }
            std::printf("%4dx%-4d ratio %.3f, with X server %.3f, with X server less the tap %.3f (%.3f vs ffmpeg "
                        "%.3f ms/pic) over %zu rounds\n",
                        sizes[k].width, sizes[k].height, Median(ratio), Median(withServer), Median(lessTap),
                        Median(ours), Median(ffmpeg), bySize[k].size());
        }
    }
    fs::remove_all(work);
    if (failed)
        std::fprintf(stderr, "vistrel_live_bench: a size had too few pictures twice (see above): no figure for it\n");
    return failed ? 2 : 0;
}
