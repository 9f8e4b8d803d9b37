#pragma once
// What the Vistrel benchmarks share: running a program, and making an H.264 test clip with ffmpeg.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace benchclip {

// Runs a program with an argument list (no shell) and waits at most limit; one still running then is
// killed by its pid. quiet: its standard output goes to /dev/null. The exit code, or -1. Polled every
// 2 ms, so runs can be timed around the call.
inline int Run(std::vector<std::string> args, bool quiet = false,
               std::chrono::seconds limit = std::chrono::minutes(10))
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes an Annex B H.264 clip of testsrc2 pictures (size "WxH") encoded by libx264 with the given
// encoder arguments. True when ffmpeg succeeded.
inline bool MakeClip(const std::string& path, const std::string& size, int fps, int seconds,
                     const std::vector<std::string>& encoder)
{
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc2=size=" + size + ":rate=" + std::to_string(fps), "-t",
                                  std::to_string(seconds), "-c:v", "libx264"};
    args.insert(args.end(), encoder.begin(), encoder.end());
    args.insert(args.end(), {"-f", "h264", path});
    return Run(args) == 0;
}

}  // namespace benchclip
