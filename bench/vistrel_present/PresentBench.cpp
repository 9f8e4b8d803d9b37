// The cost of showing one decoded 1080p picture in a window, without the decode: the pictures of a
// short clip are decoded once, then shown again and again.
//   vistrel_present_bench [--rounds R] [--pictures N]
// Part 1, the conversion alone: libswscale from the decoded yuv420p picture (or its top-left half) into
// a BGRA buffer, for each filter that could serve, and the presenter's one-pass converter to half
// the size, per picture (thread CPU). The presenter's choices were made by these.
// Part 2, the library's presenter into a mapped X11 window under Xvfb: thread CPU of the presenting
// thread, and that plus the X server's CPU, per picture.
// Part 3, playback's renderer: each access unit of the clip decoded and shown stretched into a mapped
// X11 window or a virtual one (its frame tap does nothing), thread CPU per picture, decode included.
// Rounds interleave every case; medians over the rounds are printed with the load average.

#include "XvfbServer.h"
#include "playback/PlaybackRenderer.h"
#include "vistrel.h"
#include "window/HostWindowRegistry.h"
#include "window/Presenter.h"
#include "window/Yuv420ToBgra.h"

#include "../common/BenchClip.h"
#include "../common/BenchDecode.h"
#include "../common/BenchMeasure.h"
#include "../common/RunDeadline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {
using benchmeasure::LoadAverage;
using benchmeasure::Median;
using benchmeasure::ProcessCpuOf;
using benchmeasure::ThreadCpu;

// The host windows made here need a message callback. Answering 0 to every message without acting
// on it keeps callback work out of the timings.
intptr_t Ignore(HWND, unsigned int, uintptr_t, intptr_t, void*)
{
    return 0;
}

void IgnoreFrame(HWND, const unsigned char*, int, int, int, void*) {}

// The clip's access units, as a recorded node holds them.
std::vector<std::vector<uint8_t>> ReadUnits(const std::string& path)
{
    // A clip that cannot be opened gives an empty list. avformat_open_input frees the context
    // itself on failure, so there is nothing to close on that return.
    std::vector<std::vector<uint8_t>> units;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return units;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // The bytes are copied because the unref on the next line drops the packet's buffer, and
        // the same packet is filled again by the next read. The copies let every playback run feed
        // the clip from memory, with no file reading in the timed loop.
        units.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return units;
}

struct Size {
    int width;
    int height;
};

// One row of the report. The closure in run does its own set-up and tear-down and returns one
// figure per call. The main loop calls it once a round, so both vectors end with one entry per
// round.
struct Case {
    std::string name;
    std::function<double()> run; // ms per picture (, and X server ms per picture through extra)
    std::vector<double> perPicture;
    std::vector<double> withServer;
    // Starts far above any real time per picture, so the first round's figure always replaces it.
    double least = 1e9;
};
}

int main(int argc, char** argv)
{
    int rounds = 5;
    int pictures = 50;
    // Arguments are taken in pairs of flag and value. A last flag without a value ends the loop
    // unread, and a pair with an unknown flag is skipped. Text that is not a number becomes 0
    // through atoi, which the limits raise to 1 round or 5 pictures.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--pictures") == 0)
            pictures = std::clamp(std::atoi(argv[i + 1]), 5, 250);
    }
    // The time allowed grows with the work asked for: the default 5 rounds give 240 + 5 * 60 = 540
    // seconds.
    RunDeadline deadline("vistrel_present_bench", std::chrono::seconds(240 + rounds * 60));
    // The process id in the name keeps two runs at the same time from writing over each other's
    // clip.
    const fs::path work = fs::temp_directory_path() / ("vistrel-present-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    const std::string clip = (work / "clip.h264").string();
    // The length is whole seconds at 25 pictures a second, so 50 pictures ask for 2 seconds, 60
    // also for 2, and 5 are raised to 1. This is why later figures divide by the number of frames
    // or units really held, not by the requested count.
    if (!benchclip::MakeClip(clip, "1920x1080", 25, std::max(1, pictures / 25),
                             {"-preset", "veryfast", "-g", "25", "-bf", "0", "-b:v", "6M", "-pix_fmt", "yuv420p"})) {
        std::fprintf(stderr, "could not make the clip\n");
        return 1;
    }
    std::vector<AVFrame*> frames = benchdecode::DecodeAll(clip);
    if (frames.empty()) {
        std::fprintf(stderr, "could not decode the clip\n");
        return 1;
    }

    XvfbServer xvfb({"-screen", "0", "1920x1080x24"});
    if (!xvfb.Ready()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    deadline.AddChild(xvfb.Pid());
    // Set before any host window is made, so that code in this process that opens the default
    // display reaches this Xvfb and not the desktop of the person running the bench.
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    Display* display = XOpenDisplay(xvfb.Display().c_str());
    if (!display) {
        std::fprintf(stderr, "cannot connect to Xvfb\n");
        return 1;
    }

    const Size sizes[] = {{480, 270}, {640, 360}, {960, 540}, {1920, 1080}};
    const std::pair<const char*, int> filters[] = {
        {"fast_bilinear", SWS_FAST_BILINEAR}, {"bilinear", SWS_BILINEAR}, {"point", SWS_POINT}, {"area", SWS_AREA}};
    // The scaler from the whole picture, and from its top-left half.
    const std::pair<Size, Size> scales[] = {
        {{1920, 1080}, {1920, 1080}}, {{1920, 1080}, {960, 540}}, {{1920, 1080}, {640, 360}},
        {{1920, 1080}, {480, 270}},   {{1920, 1080}, {192, 108}}, {{960, 540}, {640, 360}},
        {{960, 540}, {480, 270}}};
    // Big enough for the largest output, 1920 * 1080 * 4 = 8294400 bytes. All conversion cases
    // write to it in turn, which works because only one case runs at a time.
    std::vector<uint8_t> canvas(1920 * 1080 * 4);
    // The closures stored here hold references to locals of main such as frames, canvas and units,
    // so every run has to happen before those are freed or go out of scope.
    std::vector<Case> cases;
    for (const auto& [from, to] : scales)
        for (const auto& [filterName, flags] : filters) {
            // Plain copies, since C++17 does not let a lambda capture structured bindings, and the
            // closure outlives this loop step anyway.
            const int f = flags;
            const Size in = from, out = to;
            cases.push_back({"sws " + std::string(filterName) + " " + std::to_string(in.width) + "x" +
                                 std::to_string(in.height) + "->" + std::to_string(out.width) + "x" +
                                 std::to_string(out.height),
                             [&frames, &canvas, in, out, f] {
                                 // Made and freed outside the two clock readings, so building the
                                 // filter tables is not charged to the pictures.
                                 SwsContext* sws = sws_getContext(in.width, in.height, AV_PIX_FMT_YUV420P, out.width,
                                                                  out.height, AV_PIX_FMT_BGRA, f, nullptr, nullptr,
                                                                  nullptr);
                                 // BGRA is one packed plane, so only the first pointer and stride
                                 // are set and the others are zero. Rows are packed with no
                                 // padding: a 960 wide output has a stride of 3840 bytes.
                                 uint8_t* dst[4] = {canvas.data()};
                                 int dstStride[4] = {out.width * 4};
                                 const double before = ThreadCpu();
                                 // A smaller source is the top-left part of the picture, read at its strides.
                                 for (AVFrame* frame : frames)
                                     sws_scale(sws, frame->data, frame->linesize, 0, in.height, dst, dstStride);
                                 const double cpu = ThreadCpu() - before;
                                 sws_freeContext(sws);
                                 // From seconds over the whole clip to milliseconds per picture:
                                 // 0.2 s over 50 frames gives 4 ms.
                                 return cpu * 1000 / static_cast<double>(frames.size());
                             },
                             {},
                             {}});
        }
    // A single size, because ConvertHalf only halves and 960x540 is half of the 1920x1080 clip.
    for (const Size size : {Size{960, 540}})
        cases.push_back({"one pass ->" + std::to_string(size.width) + "x" + std::to_string(size.height),
                         [&frames, &canvas, size] {
                             const BgraCanvas out{canvas.data(), size.width, size.height, size.width * 4};
                             const double before = ThreadCpu();
                             for (AVFrame* frame : frames) {
                                 // Only pointers and strides are filled in, so the converter reads
                                 // the decoder's own planes and no copying enters the timing.
                                 Yuv420Planes picture;
                                 for (int i = 0; i < 3; ++i) {
                                     picture.planes[i] = frame->data[i];
                                     picture.strides[i] = frame->linesize[i];
                                 }
                                 picture.width = frame->width;
                                 picture.height = frame->height;
                                 Yuv420ToBgra::ConvertHalf(picture, false, out);
                             }
                             return (ThreadCpu() - before) * 1000 / static_cast<double>(frames.size());
                         },
                         {},
                         {}});
    double serverShare = 0; // X server ms per picture of the last presenter case
    for (const Size size : sizes) {
        cases.push_back(
            {"presenter X11 " + std::to_string(size.width) + "x" + std::to_string(size.height),
             [&frames, &xvfb, &serverShare, display, size] {
                 Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                static_cast<unsigned>(size.width), static_cast<unsigned>(size.height),
                                                0, 0, 0);
                 XMapWindow(display, w);
                 // Waits until the server has handled the create and map requests, so the window
                 // exists before its id is handed to the library.
                 XSync(display, False);
                 HWND hwnd = VistrelHost_CreateWindow(w, size.width, size.height, &Ignore, nullptr);
                 // Stays 0 if no presenter can be created, so a row of 0.000 means that nothing
                 // was shown.
                 double cpu = 0;
                 if (std::unique_ptr<Presenter> presenter = Presenter::Create(hwnd)) {
                     // First picture outside the timing: it makes the image.
                     presenter->ShowFrame(*frames[0]);
                     // Read after the untimed first picture, so the server's share also leaves out
                     // that picture. It encloses the thread's clock readings, which keeps reading
                     // the server's CPU out of the thread's own figure.
                     const double serverBefore = ProcessCpuOf(xvfb.Pid());
                     const double before = ThreadCpu();
                     for (AVFrame* frame : frames)
                         presenter->ShowFrame(*frame);
                     // Taken before the reset, so the thread's figure leaves out the wait for the
                     // last put, while the server's figure below is read after it and includes
                     // that put's work.
                     cpu = ThreadCpu() - before;
                     presenter.reset(); // its last put is waited for here
                     serverShare =
                         (ProcessCpuOf(xvfb.Pid()) - serverBefore) * 1000 / static_cast<double>(frames.size());
                 }
                 // Tear-down runs in reverse: the presenter is already gone, then the host window,
                 // then the X window beneath it. The sync makes the server finish with this window
                 // before the next case starts its clocks.
                 VistrelHost_DestroyWindow(hwnd);
                 XDestroyWindow(display, w);
                 XSync(display, False);
                 return cpu * 1000 / static_cast<double>(frames.size());
             },
             {},
             {}});
    }

    const std::vector<std::vector<uint8_t>> units = ReadUnits(clip);
    for (const bool x11 : {true, false})
        for (const Size size : {Size{960, 540}, Size{1920, 1080}}) {
            cases.push_back(
                {std::string("playback ") + (x11 ? "X11 " : "virtual ") + std::to_string(size.width) + "x" +
                     std::to_string(size.height),
                 [&units, display, size, x11] {
                     // Stays 0 for a virtual window, and the clean-up below uses that to know
                     // there is no X window to destroy.
                     Window w = 0;
                     if (x11) {
                         w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                 static_cast<unsigned>(size.width),
                                                 static_cast<unsigned>(size.height), 0, 0, 0);
                         XMapWindow(display, w);
                         XSync(display, False);
                     }
                     HWND hwnd = VistrelHost_CreateWindow(w, size.width, size.height, &Ignore, nullptr);
                     if (!x11)
                         VistrelHost_SetFrameTap(hwnd, &IgnoreFrame, nullptr);
                     double cpu = 0;
                     {
                         // The enclosing block destroys the renderer before the host window it
                         // draws into is destroyed.
                         PlaybackRenderer renderer(hwnd);
                         if (renderer.Open(PlaybackRenderer::DefaultCodec())) {
                             // The clock starts after Open, so setting up the codec is not
                             // counted. Each run makes a new renderer and feeds the clip from its
                             // first unit, so no decoder state carries over between rounds.
                             const double before = ThreadCpu();
                             for (const auto& unit : units)
                                 renderer.DecodeAndShow(unit.data(), unit.size());
                             cpu = ThreadCpu() - before;
                         }
                     }
                     VistrelHost_DestroyWindow(hwnd);
                     if (w) {
                         XDestroyWindow(display, w);
                         XSync(display, False);
                     }
                     return cpu * 1000 / static_cast<double>(units.size());
                 },
                 {},
                 {}});
        }

    std::printf("%zu decoded 1920x1080 yuv420p pictures shown per case, %d interleaved round(s)\n", frames.size(),
                rounds);
    std::vector<double> loads;
    for (int round = 0; round < rounds; ++round) {
        loads.push_back(LoadAverage());
        for (size_t k = 0; k < cases.size(); ++k) {
            // Each round starts one case later and wraps round, so every case still runs once but
            // not always in the same place. With 37 cases, round 0 runs 0 to 36, and round 1 runs
            // 1 to 36 and then 0.
            Case& c = cases[(k + static_cast<size_t>(round)) % cases.size()];
            // Only the presenter cases write this. Without the reset, the case after one would be
            // charged with its server time.
            serverShare = 0;
            const double ms = c.run();
            c.perPicture.push_back(ms);
            c.least = std::min(c.least, ms);
            // Has to follow the run, which sets serverShare as a side effect: 1.2 ms of thread
            // time and 0.8 ms in the server are stored as 2.0.
            c.withServer.push_back(ms + serverShare);
        }
    }
    std::printf("load average at each round's start:");
    for (double l : loads)
        std::printf(" %.1f", l);
    std::printf("\nmedian ms per picture (thread CPU; for the presenter also with the X server's CPU):\n");
    for (const Case& c : cases) {
        // A search allowed to match only at position 0, so it tests for a prefix. The name decides
        // which rows get the server column, so renaming the presenter cases would drop it.
        if (c.name.rfind("presenter", 0) == 0)
            std::printf("  %-36s %7.3f (least %7.3f)  with X server %7.3f\n", c.name.c_str(), Median(c.perPicture),
                        c.least, Median(c.withServer));
        else
            std::printf("  %-36s %7.3f (least %7.3f)\n", c.name.c_str(), Median(c.perPicture), c.least);
    }
    // The connection is closed while the server is still there, as the xvfb object lives until
    // main returns. The frames can go now that no case will run again.
    XCloseDisplay(display);
    benchdecode::FreeAll(frames);
    fs::remove_all(work);
    return 0;
}
