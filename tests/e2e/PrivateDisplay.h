#pragma once
// A private Xvfb of a given size on a display number it picks itself (-displayfd),
// optionally with a window manager (openbox) and xcompmgr for translucent windows; all
// stopped by their pids.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SelectedTests.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

// Polls (bounded) until a tool's report on an X display contains a word: the managers announce
// themselves on the root window.
inline bool WaitForDisplayReport(const std::string &display, const std::string &command, const std::string &word)
{
    const std::string line = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    const auto deadline = std::chrono::steady_clock::now() + Scaled(std::chrono::seconds(30));
    while (std::chrono::steady_clock::now() < deadline) {
        std::string out;
        if (FILE *f = popen(line.c_str(), "r")) {
            char buffer[512];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
                out.append(buffer, n);
            pclose(f);
        }
        if (out.find(word) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class PrivateDisplay
{
public:
    // Tests start displays side by side: a screen whose number another server took in the
    // same instant cannot be used, so a start that leaves the screen unusable is tried again.
    PrivateDisplay(const std::string &size, bool compositor, bool windowManager = false)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (start(size, compositor, windowManager))
                return;
            stopAll();
        }
    }
    ~PrivateDisplay() { stopAll(); }
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

    bool Ready() const { return !m_display.empty() && m_compositor != -1 && m_windowManager != -1; }
    const std::string &Display() const { return m_display; }
    // The compositing manager goes; the desktop goes on without one.
    void StopCompositor()
    {
        stop(m_compositor);
        m_compositor = -2;
    }
    // A compositing manager comes (again) to the running desktop; false when it did not.
    bool StartCompositor()
    {
        return startHelper(m_compositor, {"xcompmgr"}, "xwininfo -root -children", "\"xcompmgr\"");
    }
    // The window manager goes; the windows stay where they are, undecorated.
    void StopWindowManager()
    {
        stop(m_windowManager);
        m_windowManager = -2;
    }
    // A window manager comes (again) and takes the windows already shown; false when it did not.
    bool StartWindowManager()
    {
        return startHelper(m_windowManager, {"openbox", "--sm-disable"}, "xprop -root _NET_SUPPORTING_WM_CHECK",
                           "window id");
    }
    // The X server ends (as at a logout or a crash of the server); its clients lose the connection.
    void EndServer()
    {
        stop(m_xvfb);
        m_xvfb = -1;
    }

private:
    bool start(const std::string &size, bool compositor, bool windowManager)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        m_xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size + "x24", "-nolisten", "tcp",
                        // Without it the server resets when its last client leaves (xdpyinfo
                        // below, a program between runs) and refuses who connects meanwhile.
                        "-noreset"},
                       &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (m_xvfb > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return false;
        m_display = ":" + number;
        setenv("DISPLAY", m_display.c_str(), 1);
        if (!WaitForReport("xdpyinfo", "dimensions"))
            return false;
        if (windowManager) {
            m_windowManager = spawn({"openbox", "--sm-disable"}, nullptr);
            if (m_windowManager > 0 && !WaitForReport("xprop -root _NET_SUPPORTING_WM_CHECK", "window id"))
                m_windowManager = -1;
        }
        if (compositor) {
            m_compositor = spawn({"xcompmgr"}, nullptr);
            // xcompmgr names the window that holds its selection after itself.
            if (m_compositor > 0 && !WaitForReport("xwininfo -root -children", "\"xcompmgr\""))
                m_compositor = -1;
        }
        return Ready();
    }
    void stopAll()
    {
        stop(m_compositor);
        stop(m_windowManager);
        stop(m_xvfb);
        m_compositor = m_compositor == -2 ? -2 : -1;
        m_windowManager = m_windowManager == -2 ? -2 : -1;
        m_xvfb = -1;
        m_display.clear();
    }
    // Starts a desktop helper (again) unless it runs, and waits until command reports word.
    bool startHelper(pid_t &pid, const std::vector<std::string> &argv, const std::string &command,
                     const std::string &word)
    {
        if (pid > 0)
            return true;
        pid = spawn(argv, nullptr);
        if (pid > 0 && WaitForReport(command, word))
            return true;
        stop(pid);
        pid = -2;
        return false;
    }
    bool WaitForReport(const std::string &command, const std::string &word) const
    {
        return WaitForDisplayReport(m_display, command, word);
    }
    static pid_t spawn(const std::vector<std::string> &argv, posix_spawn_file_actions_t *actions)
    {
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = -1;
        return posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) == 0 ? pid : -1;
    }
    static void stop(pid_t pid)
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    pid_t m_xvfb = -1;
    pid_t m_compositor = -2; // -2: none asked for
    pid_t m_windowManager = -2;
    std::string m_display;
};

// main() of a test binary whose tests run in-process on a private display: the display is
// made before the application object and outlives it.
template <class Application>
int RunOnPrivateDisplay(int argc, char **argv, const std::string &size, bool compositor)
{
    PrivateDisplay display(size, compositor);
    if (!display.Ready()) {
        std::fprintf(stderr, compositor ? "no private X display with a compositor\n" : "no private X display\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int rc = 0;
    {
        Application app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RunSelectedTests();
    }
    return rc;
}
