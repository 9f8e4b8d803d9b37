// Start-up time of a normal start: from spawning the program to its first window, to its main
// window mapped and to the first picture shown in it, on a private X screen (no window manager,
// so the maps are the program's own), for two builds of the program in interleaved rounds, each
// with a home of its own that the first round warms up; or (--mpv) the program against mpv
// opening the same camera full-screen, the peer of the time to the first picture. The camera is
// the scripted V4L2 camera (tools/fake-v4l2, preloaded into both sides: real V4L2 calls, frames
// rendered once and kept in its state folder, as a real camera films rather than draws); mpv
// opens the node through FFmpeg's V4L2 input at the format, size and rate the program chose.
// --demo runs two builds on the built-in demo camera instead. Prints the medians (with the
// spread) of wall time and of the CPU time (user + system) of the process up to the main window
// and up to the first picture, and the load average; for the program, where its start spent the
// time: each stage it reached (its own log's stage lines, on the same monotonic clock), from
// the spawn. --video-size N starts the camera at the program's size N (its settings' videoSize;
// the scripted camera's MJPEG sizes largest first: 0 is 3264x2448, 2 is 1920x1080 at 30 fps).
//   startup_bench [--rounds N] [--video-size N] [--demo] BEFORE_PROGRAM AFTER_PROGRAM
//   startup_bench [--rounds N] [--video-size N] --mpv PROGRAM      (skipped, status 77, without mpv)
//   startup_bench [--rounds N] [--video-size N] --mpv BEFORE_PROGRAM AFTER_PROGRAM
// With two builds against mpv the three take turns in each round; each build is compared with
// mpv and the build after with the one before, as ratios of the medians and as the median of each
// round's own ratio (the two starts of a round met one load).
// MPV_OPTIONS adds options to mpv's command line (words split at spaces).
#include "BenchMeasure.h"
#include "PrivateDisplay.h"
#include "RunDeadline.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/select.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMapBound = std::chrono::seconds(60);
constexpr auto kExitBound = std::chrono::seconds(10);

struct Variant {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    bool peer = false; // mpv: its camera options follow the program's last start
    std::string home;
    std::vector<double> firstMs, wallMs, cpuMs, pictureMs, pictureCpuMs;
    std::map<int, double> pictureByRound; // the first picture's wall time per counted round
    std::string firstWindow; // its size in the last counted round
    // The program's stages in the order first met, with their times from the spawn per round.
    std::vector<std::pair<std::string, std::vector<double>>> stages;
};

struct Sample {
    bool ok = false;
    double firstMs = 0, wallMs = 0, cpuMs = 0; // wall and CPU up to the main window
    double pictureMs = -1, pictureCpuMs = -1; // wall and CPU up to the first picture shown in it
    std::string window;
    std::vector<std::pair<std::string, double>> stages; // the program's, from the spawn
};

std::string logPath(const std::string &home)
{
    return home + "/.local/state/ov/ov.log";
}

// The stages the program's log names ("stage NAME at T ms", T on the monotonic clock that
// steady_clock reads here), each first time, from `start`.
std::vector<std::pair<std::string, double>> readStages(const std::string &home, Clock::time_point start)
{
    const double startMs = std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
    std::vector<std::pair<std::string, double>> out;
    std::ifstream log(logPath(home));
    const std::string key = " stage ", at = " at ";
    for (std::string line; std::getline(log, line);) {
        const size_t k = line.find(key), a = line.rfind(at);
        if (k == std::string::npos || a == std::string::npos || a < k)
            continue;
        const std::string name = line.substr(k + key.size(), a - k - key.size());
        if (std::none_of(out.begin(), out.end(), [&](const auto &s) { return s.first == name; }))
            out.emplace_back(name, std::atof(line.c_str() + a + at.size()) - startMs);
    }
    return out;
}

// The camera both sides read.
struct Camera {
    std::string preload; // the scripted camera's library; empty: the demo camera
    std::string folder;  // its state folder
};

// The format, size and rate of the scripted camera's last start ("STREAMON videoN MJPG 1920x1080
// 30 fps" in its calls.log) as FFmpeg's V4L2 input options, and its node; empty when none.
struct CameraMode {
    std::string node, options;
};

CameraMode lastCameraMode(const std::string &folder)
{
    std::ifstream log(folder + "/calls.log");
    std::string line, last;
    while (std::getline(log, line))
        if (line.rfind("STREAMON ", 0) == 0)
            last = line;
    char node[32] = {}, fourcc[8] = {};
    unsigned width = 0, height = 0, fps = 0;
    if (std::sscanf(last.c_str(), "STREAMON %31s %7s %ux%u %u fps", node, fourcc, &width, &height, &fps) != 5)
        return {};
    const std::string format = std::strcmp(fourcc, "YUYV") == 0 ? "yuyv422" : "mjpeg";
    return {std::string("/dev/") + node, "input_format=" + format + ",video_size=" + std::to_string(width) + "x" +
                                             std::to_string(height) + ",framerate=" + std::to_string(fps)};
}

std::vector<std::string> words(const char *text)
{
    std::vector<std::string> out;
    std::istringstream in(text ? text : "");
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

struct RootArea {
    int x = 0, y = 0, width = 0, height = 0;
};

int IgnoreXErrors(Display *, XErrorEvent *)
{
    return 0; // a window gone meanwhile: that poll sees nothing
}

// Whether the area shows a picture: along five rows across its middle, at least a third of the
// pixels are neither white nor black (an empty live view is white, an empty player black).
bool ShowsPicture(Display *display, const RootArea &area)
{
    int coloured = 0, total = 0;
    for (int k = 3; k <= 7; ++k) {
        XImage *row = XGetImage(display, DefaultRootWindow(display), area.x + area.width / 5,
                                area.y + area.height * k / 10, unsigned(area.width * 3 / 5), 1, AllPlanes, ZPixmap);
        if (!row)
            continue;
        for (int x = 0; x < row->width; x += 4) {
            const unsigned long p = XGetPixel(row, x, 0);
            const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
            const bool white = r > 245 && g > 245 && b > 245, black = r < 10 && g < 10 && b < 10;
            coloured += !white && !black;
            ++total;
        }
        XDestroyImage(row);
    }
    return total > 0 && coloured * 3 >= total;
}

// Polls (bounded) until the area shows a picture; its time, or a default time point.
Clock::time_point waitForPicture(Display *display, const RootArea &area, Clock::time_point until)
{
    while (Clock::now() < until) {
        const auto at = Clock::now();
        if (ShowsPicture(display, area))
            return at;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {};
}

pid_t windowPid(Display *display, Window window)
{
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    pid_t pid = -1;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1)
        pid = pid_t(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

struct Maps {
    Clock::time_point first, main;
    std::string firstSize;
    bool sawFirst = false, sawMain = false;
    RootArea mainArea;
};

// Waits (bounded) until pid has mapped its main window (a top-level of at least half the
// screen each way), noting the first top-level it mapped on the way.
Maps waitForMaps(Display *display, pid_t pid, Clock::time_point until)
{
    Maps maps;
    const int fd = ConnectionNumber(display);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    while (!maps.sawMain && Clock::now() < until) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify)
                continue;
            const auto at = Clock::now();
            const pid_t owner = windowPid(display, event.xmap.window);
            // Qt names its windows' process; only the program runs on this screen.
            if (owner != pid && owner != -1)
                continue;
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, event.xmap.window, &attributes);
            if (!maps.sawFirst) {
                maps.sawFirst = true;
                maps.first = at;
                maps.firstSize = std::to_string(attributes.width) + "x" + std::to_string(attributes.height);
            }
            if (attributes.width * 2 >= screenWidth && attributes.height * 2 >= screenHeight) {
                maps.sawMain = true;
                maps.main = at;
                maps.mainArea = {attributes.x, attributes.y, attributes.width, attributes.height};
                break;
            }
        }
        fd_set read;
        FD_ZERO(&read);
        FD_SET(fd, &read);
        timeval wait{0, 5000};
        if (!maps.sawMain)
            select(fd + 1, &read, nullptr, nullptr, &wait);
    }
    return maps;
}

void stopProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    const auto until = Clock::now() + kExitBound;
    while (Clock::now() < until) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

Sample runOnce(Display *display, const Variant &v, const Camera &camera, const std::string &screen,
                RunDeadline &deadline)
{
    const std::string runtime = v.home + "/run";
    std::vector<std::string> env = {
        "HOME=" + v.home,
        "XDG_RUNTIME_DIR=" + runtime,
        "XDG_CONFIG_HOME=" + v.home + "/.config",
        "XDG_DATA_HOME=" + v.home + "/.local/share",
        "DISPLAY=" + screen,
        // A session bus where a desktop keeps one, and none there: without an address libdbus
        // starts a bus through the private display, which on a loaded machine holds the
        // program's first window (its accessibility bridge asks the bus) for tens of seconds.
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + runtime + "/bus",
        "QT_QPA_PLATFORM=xcb",
        // Its stage lines (and its per-frame ones: a write each) for where the time went.
        "OV_LOG_DEBUG=1",
        "LC_ALL=en_US.UTF-8",
        "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
    };
    if (camera.preload.empty()) {
        env.push_back("OV_DEMO_CAMERAS=1");
    } else {
        env.push_back("LD_PRELOAD=" + camera.preload);
        env.push_back("FAKE_V4L2_DIR=" + camera.folder);
        env.push_back("FAKE_V4L2_KEEP_FRAMES=1");
    }
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = v.program;
    std::vector<std::string> args = v.args;
    if (v.peer) {
        const CameraMode mode = lastCameraMode(camera.folder);
        if (mode.node.empty()) {
            std::fprintf(stderr, "the program started no camera: mpv has no mode to open it in\n");
            return {};
        }
        args.push_back("--demuxer-lavf-o=" + mode.options);
        args.push_back("av://v4l2:" + mode.node);
    }
    std::vector<char *> argv{program.data()};
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Its messages, for a start that shows nothing.
    const std::string messages = v.home + "/messages.txt";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::filesystem::remove(logPath(v.home));
    XSync(display, True); // nothing of an earlier round is taken for this one
    const auto start = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Sample s;
    if (rc != 0)
        return s;
    deadline.AddChild(pid);
    const Maps maps = waitForMaps(display, pid, start + kMapBound);
    s.cpuMs = benchmeasure::ProcessCpuOf(pid) * 1000.0;
    if (maps.sawMain) {
        const auto shown = waitForPicture(display, maps.mainArea, start + kMapBound);
        if (shown != Clock::time_point{}) {
            s.pictureCpuMs = benchmeasure::ProcessCpuOf(pid) * 1000.0;
            s.pictureMs = std::chrono::duration<double, std::milli>(shown - start).count();
        }
    }
    s.ok = maps.sawMain;
    s.firstMs = std::chrono::duration<double, std::milli>(maps.first - start).count();
    s.wallMs = std::chrono::duration<double, std::milli>(maps.main - start).count();
    s.window = maps.firstSize;
    stopProgram(pid);
    if (!v.peer) {
        s.stages = readStages(v.home, start);
        const double mapped[] = {s.firstMs, s.wallMs, s.pictureMs};
        const char *names[] = {"first window mapped (X)", "main window mapped (X)", "picture on the screen (X)"};
        for (size_t i = 0; i < 3; ++i)
            if (mapped[i] >= 0)
                s.stages.emplace_back(names[i], mapped[i]);
    }
    deadline.RemoveChild(pid);
    return s;
}

std::string spread(const std::vector<double> &values)
{
    if (values.empty())
        return "    -";
    char text[64];
    std::snprintf(text, sizeof text, "%6.0f (%.0f-%.0f)", benchmeasure::Median(values),
                  *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
    return text;
}

void report(const Variant &v)
{
    if (v.wallMs.empty()) {
        std::printf("%-7s no start measured\n", v.name.c_str());
        return;
    }
    std::printf("%-7s ms, median (min-max) of %zu rounds: first picture wall %s CPU %s (%zu seen); main window wall "
                "%s CPU %s; first window (%s) %s  %s\n",
                v.name.c_str(), v.wallMs.size(), spread(v.pictureMs).c_str(), spread(v.pictureCpuMs).c_str(),
                v.pictureMs.size(), spread(v.wallMs).c_str(), spread(v.cpuMs).c_str(), v.firstWindow.c_str(),
                spread(v.firstMs).c_str(), v.program.c_str());
    if (v.stages.empty())
        return;
    // In the order of their medians: where the time between two went.
    std::vector<std::pair<double, std::string>> rows;
    for (const auto &[name, times] : v.stages)
        rows.emplace_back(benchmeasure::Median(times), name);
    std::sort(rows.begin(), rows.end());
    std::printf("%-7s stages, ms from the spawn, median (min-max) and the step from the one before:\n", v.name.c_str());
    double before = 0;
    for (const auto &row : rows) {
        const auto &times =
            std::find_if(v.stages.begin(), v.stages.end(), [&](const auto &s) { return s.first == row.second; })->second;
        std::printf("          %-28s %s  +%.0f\n", row.second.c_str(), spread(times).c_str(), row.first - before);
        before = row.first;
    }
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 10, videoSize = -1;
    bool againstMpv = false, demo = false;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--video-size") == 0 && i + 1 < argc)
            videoSize = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--mpv") == 0)
            againstMpv = true;
        else if (std::strcmp(argv[i], "--demo") == 0)
            demo = true;
        else
            programs.emplace_back(argv[i]);
    }
    if (programs.size() < (againstMpv ? 1u : 2u) || programs.size() > 2 || (againstMpv && demo)) {
        std::fprintf(stderr, "usage: startup_bench [--rounds N] [--video-size N] [--demo] BEFORE_PROGRAM AFTER_PROGRAM\n"
                             "       startup_bench [--rounds N] [--video-size N] --mpv PROGRAM [AFTER_PROGRAM]\n");
        return 2;
    }
    if (againstMpv && std::system("command -v mpv > /dev/null") != 0) {
        std::printf("startup_bench: skipped, mpv (the peer of the first picture) is not installed\n");
        return 77;
    }
    Camera camera;
    if (!demo) {
        const char *lib = std::getenv("FAKE_V4L2_LIB");
        const std::filesystem::path beside =
            std::filesystem::absolute(argv[0]).parent_path() / "libfake_v4l2.so";
        camera.preload = lib && *lib ? std::filesystem::absolute(lib).string() : beside.string();
        if (!std::filesystem::exists(camera.preload)) {
            std::printf("startup_bench: skipped, the scripted camera %s is not built (target fake_v4l2)\n",
                        camera.preload.c_str());
            return 77;
        }
    }
    RunDeadline deadline("startup_bench", std::chrono::seconds(60 + 3 * (rounds + 1) * 80));
    PrivateDisplay screen("1920x1080", false);
    if (!screen.Ready()) {
        std::fprintf(stderr, "no private X display\n");
        return 1;
    }
    Display *display = XOpenDisplay(screen.Display().c_str());
    if (!display) {
        std::fprintf(stderr, "cannot open %s\n", screen.Display().c_str());
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSetErrorHandler(IgnoreXErrors);

    char base[] = "/tmp/startup_bench.XXXXXX";
    if (!mkdtemp(base))
        return 1;
    if (!demo)
        camera.folder = std::string(base) + "/camera";
    std::vector<Variant> variants;
    if (againstMpv)
        programs.insert(programs.begin(), "mpv");
    for (size_t i = 0; i < programs.size(); ++i) {
        Variant v;
        // Against mpv with two builds: mpv, the build before and the one after in the same rounds.
        const size_t builds = programs.size() - (againstMpv ? 1 : 0);
        const size_t build = i - (againstMpv ? 1 : 0);
        v.name = againstMpv && i == 0 ? "mpv" : builds == 1 ? "program" : (build == 0 ? "before" : "after");
        v.peer = againstMpv && i == 0;
        v.program = v.peer ? programs[i] : std::filesystem::absolute(programs[i]).string();
        if (v.peer) {
            // The whole screen: without a window manager nobody makes a window full-screen.
            v.args = {"--no-config", "--really-quiet", "--no-audio", "--vo=x11", "--no-border",
                      "--geometry=" + std::to_string(DisplayWidth(display, DefaultScreen(display))) + "x" +
                          std::to_string(DisplayHeight(display, DefaultScreen(display))) + "+0+0"};
            for (const std::string &option : words(std::getenv("MPV_OPTIONS")))
                v.args.push_back(option);
        }
        v.home = std::string(base) + "/" + v.name;
        std::filesystem::create_directories(v.home + "/run");
        chmod((v.home + "/run").c_str(), 0700);
        if (!v.peer && videoSize >= 0) {
            // The size the teacher chose, in the program's own settings.
            std::filesystem::create_directories(v.home + "/.config/Lumaro");
            std::ofstream(v.home + "/.config/Lumaro/Lumaro.ini") << "[system]\nvideoSize=" << videoSize << "\n";
        }
        variants.push_back(v);
    }

    const double loadBefore = benchmeasure::LoadAverage();
    // Round 0 warms each home and the camera's frames up (first-start work: settings, folders) and
    // is not counted; the program goes first in it, so mpv learns the camera mode it chose.
    for (int round = 0; round <= rounds; ++round) {
        for (size_t k = 0; k < variants.size(); ++k) {
            Variant &v = variants[(size_t(round) + k + 1) % variants.size()]; // who goes first turns
            const Sample s = runOnce(display, v, camera, screen.Display(), deadline);
            if (!s.ok) {
                std::fprintf(stderr, "%s: no main window within %lld s (round %d); its messages:\n", v.name.c_str(),
                             static_cast<long long>(kMapBound.count()), round);
                std::ifstream messages(v.home + "/messages.txt");
                std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(messages), {}).c_str());
                if (!camera.folder.empty()) {
                    std::ifstream calls(camera.folder + "/calls.log");
                    std::fprintf(stderr, "the camera's calls:\n%s\n",
                                 std::string(std::istreambuf_iterator<char>(calls), {}).c_str());
                }
                continue;
            }
            if (round > 0) {
                if (s.pictureMs >= 0) {
                    v.pictureByRound[round] = s.pictureMs;
                    v.pictureMs.push_back(s.pictureMs);
                    v.pictureCpuMs.push_back(s.pictureCpuMs);
                }
                v.firstMs.push_back(s.firstMs);
                v.wallMs.push_back(s.wallMs);
                v.cpuMs.push_back(s.cpuMs);
                v.firstWindow = s.window;
                for (const auto &stage : s.stages) {
                    auto it = std::find_if(v.stages.begin(), v.stages.end(),
                                           [&](const auto &e) { return e.first == stage.first; });
                    if (it == v.stages.end())
                        it = v.stages.insert(v.stages.end(), {stage.first, {}});
                    it->second.push_back(stage.second);
                }
            }
        }
    }
    XCloseDisplay(display);
    const std::string mode = demo ? "the demo camera" : "scripted V4L2, " + lastCameraMode(camera.folder).options;
    std::filesystem::remove_all(base);

    std::printf("load average %.1f at the start, %.1f at the end; camera: %s\n", loadBefore,
                benchmeasure::LoadAverage(), mode.c_str());
    for (const Variant &v : variants)
        report(v);
    // Each build against the first variant (mpv, or the build before); with two builds against
    // mpv, the build after against the one before as well.
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 1; i < variants.size(); ++i)
        pairs.emplace_back(i, 0);
    if (variants.size() == 3)
        pairs.emplace_back(2, 1);
    bool complete = true;
    for (const auto &[bi, ai] : pairs) {
        const Variant &a = variants[ai], &b = variants[bi];
        complete = complete && !a.pictureMs.empty() && !b.pictureMs.empty();
        if (!a.pictureMs.empty() && !b.pictureMs.empty()) {
            // The same round's ratio: both started within seconds of each other, at one load.
            std::vector<double> perRound;
            for (const auto &[round, ms] : b.pictureByRound)
                if (const auto it = a.pictureByRound.find(round); it != a.pictureByRound.end() && it->second > 0)
                    perRound.push_back(ms / it->second);
            std::printf("%s/%s: first picture wall %.3f%s, CPU %.3f; the rounds' own ratios %.3f (%.3f-%.3f)\n",
                        b.name.c_str(), a.name.c_str(),
                        benchmeasure::Median(b.pictureMs) / benchmeasure::Median(a.pictureMs),
                        a.peer ? " (goal <= 1.2)" : "",
                        benchmeasure::Median(b.pictureCpuMs) / benchmeasure::Median(a.pictureCpuMs),
                        perRound.empty() ? 0.0 : benchmeasure::Median(perRound),
                        perRound.empty() ? 0.0 : *std::min_element(perRound.begin(), perRound.end()),
                        perRound.empty() ? 0.0 : *std::max_element(perRound.begin(), perRound.end()));
        }
        if (!a.wallMs.empty() && !b.wallMs.empty())
            std::printf("%s/%s: first window %.3f  main window wall %.3f  CPU %.3f\n", b.name.c_str(), a.name.c_str(),
                        benchmeasure::Median(b.firstMs) / benchmeasure::Median(a.firstMs),
                        benchmeasure::Median(b.wallMs) / benchmeasure::Median(a.wallMs),
                        benchmeasure::Median(b.cpuMs) / benchmeasure::Median(a.cpuMs));
    }
    return complete ? 0 : 1;
}
