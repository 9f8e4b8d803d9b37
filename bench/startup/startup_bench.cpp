// Start-up time of a normal start: from spawning the program to its first window, to its main
// window mapped and to the first picture shown in it, on a private X screen (no window manager,
// so the maps are the program's own), for two builds of the program in interleaved rounds, each
// with a home of its own that the first round warms up; or (--mpv) the program against mpv
// starting on a 1080p clip, the peer of the time to the first picture. Prints the medians of wall
// time and of the program's CPU up to the main window.
//   startup_bench [--rounds N] BEFORE_PROGRAM AFTER_PROGRAM
//   startup_bench [--rounds N] --mpv PROGRAM      (skipped, status 77, without mpv)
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
    std::string home;
    std::vector<double> firstMs, wallMs, cpuMs, pictureMs;
    std::string firstWindow; // its size in the last counted round
};

struct Sample {
    bool ok = false;
    double firstMs = 0, wallMs = 0, cpuMs = 0; // wall and CPU up to the main window
    double pictureMs = -1; // to the first picture shown in it
    std::string window;
};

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

Sample runOnce(Display *display, const Variant &v, const std::string &screen, RunDeadline &deadline)
{
    const std::string runtime = v.home + "/run";
    std::vector<std::string> env = {
        "HOME=" + v.home,
        "XDG_RUNTIME_DIR=" + runtime,
        "XDG_CONFIG_HOME=" + v.home + "/.config",
        "XDG_DATA_HOME=" + v.home + "/.local/share",
        "DISPLAY=" + screen,
        "QT_QPA_PLATFORM=xcb",
        "LC_ALL=en_US.UTF-8",
        "OV_DEMO_CAMERAS=1",
        "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
    };
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = v.program;
    std::vector<std::string> args = v.args;
    std::vector<char *> argv{program.data()};
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
        if (shown != Clock::time_point{})
            s.pictureMs = std::chrono::duration<double, std::milli>(shown - start).count();
    }
    s.ok = maps.sawMain;
    s.firstMs = std::chrono::duration<double, std::milli>(maps.first - start).count();
    s.wallMs = std::chrono::duration<double, std::milli>(maps.main - start).count();
    s.window = maps.firstSize;
    stopProgram(pid);
    deadline.RemoveChild(pid);
    return s;
}

void report(const Variant &v)
{
    if (v.wallMs.empty()) {
        std::printf("%-7s no start measured\n", v.name.c_str());
        return;
    }
    std::printf("%-7s main window: wall median %7.1f ms (min %7.1f, max %7.1f), CPU median %7.1f ms; "
                "first window (%s) %7.1f ms; first picture %7.1f ms (%zu seen); rounds %zu  %s\n",
                v.name.c_str(), benchmeasure::Median(v.wallMs), *std::min_element(v.wallMs.begin(), v.wallMs.end()),
                *std::max_element(v.wallMs.begin(), v.wallMs.end()), benchmeasure::Median(v.cpuMs),
                v.firstWindow.c_str(), benchmeasure::Median(v.firstMs),
                v.pictureMs.empty() ? -1.0 : benchmeasure::Median(v.pictureMs), v.pictureMs.size(), v.wallMs.size(),
                v.program.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 10;
    bool againstMpv = false;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--mpv") == 0)
            againstMpv = true;
        else
            programs.emplace_back(argv[i]);
    }
    if (programs.size() != (againstMpv ? 1u : 2u)) {
        std::fprintf(stderr, "usage: startup_bench [--rounds N] BEFORE_PROGRAM AFTER_PROGRAM\n"
                             "       startup_bench [--rounds N] --mpv PROGRAM\n");
        return 2;
    }
    if (againstMpv && std::system("command -v mpv > /dev/null && command -v ffmpeg > /dev/null") != 0) {
        std::printf("startup_bench: skipped, mpv (the peer of the first picture) or ffmpeg is not installed\n");
        return 77;
    }
    RunDeadline deadline("startup_bench", std::chrono::seconds(60 + 2 * (rounds + 1) * 80));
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
    std::vector<Variant> variants;
    const std::string clip = std::string(base) + "/clip.mkv";
    if (againstMpv) {
        // A colourful 1080p MJPEG clip, as a camera gives: the player's first picture.
        const std::string make = "ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 -t 5 -c:v mjpeg "
                                 "-q:v 3 '" + clip + "'";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "no clip for mpv\n");
            return 1;
        }
        programs.insert(programs.begin(), "mpv");
    }
    for (size_t i = 0; i < 2; ++i) {
        Variant v;
        v.name = againstMpv ? (i == 0 ? "mpv" : "program") : (i == 0 ? "before" : "after");
        v.program = againstMpv && i == 0 ? programs[i] : std::filesystem::absolute(programs[i]).string();
        if (againstMpv && i == 0)
            v.args = {"--no-config", "--really-quiet", "--no-audio", "--vo=x11", "--fs", clip};
        v.home = std::string(base) + "/" + v.name;
        std::filesystem::create_directories(v.home + "/run");
        chmod((v.home + "/run").c_str(), 0700);
        variants.push_back(v);
    }

    const double loadBefore = benchmeasure::LoadAverage();
    // Round 0 warms each home up (first-start work: settings, folders) and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        for (size_t k = 0; k < 2; ++k) {
            Variant &v = variants[(size_t(round) + k) % 2]; // who goes first alternates
            const Sample s = runOnce(display, v, screen.Display(), deadline);
            if (!s.ok) {
                std::fprintf(stderr, "%s: no main window within %lld s (round %d)\n", v.name.c_str(),
                             static_cast<long long>(kMapBound.count()), round);
                continue;
            }
            if (round > 0) {
                if (s.pictureMs >= 0)
                    v.pictureMs.push_back(s.pictureMs);
                v.firstMs.push_back(s.firstMs);
                v.wallMs.push_back(s.wallMs);
                v.cpuMs.push_back(s.cpuMs);
                v.firstWindow = s.window;
            }
        }
    }
    XCloseDisplay(display);
    std::filesystem::remove_all(base);

    std::printf("load average %.1f at the start, %.1f at the end\n", loadBefore, benchmeasure::LoadAverage());
    for (const Variant &v : variants)
        report(v);
    if (!variants[0].pictureMs.empty() && !variants[1].pictureMs.empty())
        std::printf("%s/%s: first picture %.3f%s\n", variants[1].name.c_str(), variants[0].name.c_str(),
                    benchmeasure::Median(variants[1].pictureMs) / benchmeasure::Median(variants[0].pictureMs),
                    againstMpv ? " (goal <= 1.2)" : "");
    if (!variants[0].wallMs.empty() && !variants[1].wallMs.empty())
        std::printf("%s/%s: first window %.3f  main window wall %.3f  CPU %.3f\n", variants[1].name.c_str(),
                    variants[0].name.c_str(),
                    benchmeasure::Median(variants[1].firstMs) / benchmeasure::Median(variants[0].firstMs),
                    benchmeasure::Median(variants[1].wallMs) / benchmeasure::Median(variants[0].wallMs),
                    benchmeasure::Median(variants[1].cpuMs) / benchmeasure::Median(variants[0].cpuMs));
    return 0;
}
