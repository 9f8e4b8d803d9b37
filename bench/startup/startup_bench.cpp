// Start-up time of a normal start: from spawning the program to its first window and to its
// main window mapped on a private X screen (no window manager, so the maps are the program's
// own), for two builds of the program in interleaved rounds, each with a home of its own that
// the first round warms up. Prints the medians of wall time and of the program's CPU up to
// the main window.
#include "BenchMeasure.h"
#include "PrivateDisplay.h"
#include "RunDeadline.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/select.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMapBound = std::chrono::seconds(60);
constexpr auto kExitBound = std::chrono::seconds(10);

struct Variant {
    std::string name;
    std::string program;
    std::string home;
    std::vector<double> firstMs, wallMs, cpuMs;
    std::string firstWindow; // its size in the last counted round
};

struct Sample {
    bool ok = false;
    double firstMs = 0, wallMs = 0, cpuMs = 0; // wall and CPU up to the main window
    std::string window;
};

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
    char *argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    XSync(display, True); // nothing of an earlier round is taken for this one
    const auto start = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Sample s;
    if (rc != 0)
        return s;
    deadline.AddChild(pid);
    const Maps maps = waitForMaps(display, pid, start + kMapBound);
    s.cpuMs = benchmeasure::ProcessCpuOf(pid) * 1000.0;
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
                "first window (%s) %7.1f ms; rounds %zu  %s\n",
                v.name.c_str(), benchmeasure::Median(v.wallMs), *std::min_element(v.wallMs.begin(), v.wallMs.end()),
                *std::max_element(v.wallMs.begin(), v.wallMs.end()), benchmeasure::Median(v.cpuMs),
                v.firstWindow.c_str(), benchmeasure::Median(v.firstMs), v.wallMs.size(), v.program.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 10;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            programs.emplace_back(argv[i]);
    }
    if (programs.size() != 2) {
        std::fprintf(stderr, "usage: startup_bench [--rounds N] BEFORE_PROGRAM AFTER_PROGRAM\n");
        return 2;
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

    char base[] = "/tmp/startup_bench.XXXXXX";
    if (!mkdtemp(base))
        return 1;
    std::vector<Variant> variants;
    for (size_t i = 0; i < 2; ++i) {
        Variant v;
        v.name = i == 0 ? "before" : "after";
        v.program = std::filesystem::absolute(programs[i]).string();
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
    if (!variants[0].wallMs.empty() && !variants[1].wallMs.empty())
        std::printf("after/before: first window %.3f  main window wall %.3f  CPU %.3f\n",
                    benchmeasure::Median(variants[1].firstMs) / benchmeasure::Median(variants[0].firstMs),
                    benchmeasure::Median(variants[1].wallMs) / benchmeasure::Median(variants[0].wallMs),
                    benchmeasure::Median(variants[1].cpuMs) / benchmeasure::Median(variants[0].cpuMs));
    return 0;
}
