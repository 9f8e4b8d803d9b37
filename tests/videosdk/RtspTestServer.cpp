/*
 * Spawns the Python server script with its standard output on a pipe, waits until it has announced
 * its port, and keeps its pid so that it can be frozen, stopped and reaped. A start that fails at
 * any step leaves the port at 0, so Ready() must be asked before the port is used. The pid can be
 * set even then, and the destructor still ends that process.
 */
#include "RtspTestServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

RtspTestServer::RtspTestServer(const std::vector<std::string>& args, const std::string& password)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argStore{"/usr/bin/python3", VISTREL_RTSP_SERVER_SCRIPT};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // These pointers lead into the strings of argStore, so argStore must not change until the
    // spawn is done.
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // An inherited password entry is dropped first, so the child finds exactly one; 19 is the
    // length of the name with its equals sign.
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "RTSP_TEST_PASSWORD=", 19) != 0)
            envStore.emplace_back(*e);
    envStore.push_back("RTSP_TEST_PASSWORD=" + password);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate loses the close-on-exec flag, while both original pipe ends close in the child
    // at exec.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        ::close(out[0]);
        return;
    }

    // The server prints its port, then "ready".
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Text is gathered across reads because the marker may arrive split.
    while (text.find("ready\n") == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[256];
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // A read of 0 means the server exited early; it can be seen because the parent closed its
        // own write end.
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    // atoi stops at the first line break, so "8554\nready\n" gives 8554.
    if (text.find("ready\n") != std::string::npos)
        port_ = std::atoi(text.c_str());
}

RtspTestServer::~RtspTestServer()
{
    // A pid of -1 must never reach kill, where it addresses every process it may signal. SIGCONT
    // goes first below because a frozen server would not act on SIGTERM.
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0); // SIGKILL cannot be ignored
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void RtspTestServer::Freeze()
{
    if (pid_ > 0)
        ::kill(pid_, SIGSTOP);
}
