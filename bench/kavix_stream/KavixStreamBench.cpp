// 1920x1080 JPEG parts at 30 fps from the in-process simulated camera for 10 s,
// read by the library (Get_Frame every 50 ms) and by `curl -s -N` to /dev/null
// at the same time.
//   kavix_stream_bench [--seconds N]
// CPU: the library's receiver thread (found by its name) plus the Get_Frame
// thread, against curl's whole process. Delay: the camera notes when each part
// goes out (a digest of its bytes); Get_Frame's copy is looked up by its digest.
#include "SimCam.h"
#include "kavix.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonObject>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Sets up the simulated camera, points the library at it, starts curl on the same stream and then
// polls Get_Frame until the deadline. The camera's observer and the polling loop meet only in a
// map from picture digest to send time, guarded by one mutex. CPU figures come from three sources:
// /proc for the receiver thread, the thread clock for Get_Frame and the child's resource usage for
// curl. Order matters at the end: the receiver's time is read while the library still runs, and
// curl's once it has been reaped.
extern char **environ;

namespace {
using Clock = std::chrono::steady_clock;

// Returns user plus system time of the thread whose comm equals wantedName, or -1 if the task
// folder can't be opened or no thread matches. If several match, the last one listed wins.
double cpuSecondsOfThread(const std::string &wantedName)
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return -1;
    double seconds = -1;
    while (dirent *entry = readdir(tasks)) {
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(dir + "/comm");
        std::string name;
        if (!std::getline(comm, name) || name != wantedName)
            continue;
        std::ifstream statFile(dir + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        // The name field stands in parentheses and may itself hold spaces or ')', so splitting
        // starts after the last ')'. For "812 (kavix-frames) S 1", close + 2 lands on "S".
        const size_t close = stat.rfind(')');
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < stat.size()) {
            const size_t space = stat.find(' ', at);
            // For the last field space is npos; substr then cuts the oversized length to the end
            // of the string.
            fields.push_back(stat.substr(at, space - at));
            if (space == std::string::npos)
                break;
            at = space + 1;
        }
        // utime and stime are fields 14 and 15 of stat; fields[0] is field 3.
        if (fields.size() > 12)
            seconds = double(std::stoll(fields[11]) + std::stoll(fields[12])) / double(sysconf(_SC_CLK_TCK));
    }
    closedir(tasks);
    return seconds;
}

// Counts the calling thread alone, and sleep adds nothing, so both readings of a difference must
// come from the same thread.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Takes a copy, so sorting leaves the caller's order alone. Ten values with p = 0.5 give index 5,
// the sixth smallest; the min keeps p = 1 inside the array.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int seconds = 10;
    // Stopping at argc - 1 guarantees that a value follows the option. Text that isn't a number
    // becomes 0 and is raised to 1 second.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1, std::atoi(argv[i + 1]));

    SimCamOptions options;
    options.port = 0;
    options.format = QStringLiteral("jpeg");
    options.rows = {{1920, 1080, 30}};
    SimCam camera(options);
    std::mutex sentMutex;
    std::map<QByteArray, Clock::time_point> sent;
    camera.setPartObserver([&](qint64, const QByteArray &bytes) {
        // Hashed before the lock and the time stamp, so the digest's cost neither blocks the
        // reader nor counts as delay. Identical bytes sent again overwrite the earlier time.
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
        std::lock_guard lock(sentMutex);
        sent[digest] = Clock::now();
    });
    QString error;
    if (!camera.start(&error)) {
        std::fprintf(stderr, "camera: %s\n", qPrintable(error));
        return 1;
    }
    const std::string address = "127.0.0.1:" + std::to_string(camera.port());
    // Set before the library's start calls, so the address is in place once they run.
    setenv("KAVIX_CAMERA", address.c_str(), 1);
    StartSocket();
    Http_Start();

    const std::string url = "http://" + address + "/stream";
    std::vector<char *> curlArgs = {const_cast<char *>("curl"), const_cast<char *>("-s"), const_cast<char *>("-N"),
                                    const_cast<char *>("-o"), const_cast<char *>("/dev/null"),
                                    const_cast<char *>(url.c_str()), nullptr};
    pid_t curl = 0;
    if (posix_spawnp(&curl, "curl", nullptr, nullptr, curlArgs.data(), environ) != 0) {
        std::fprintf(stderr, "curl could not be started\n");
        return 1;
    }

    std::vector<double> delaysMs;
    int frames = 0;
    double getFrameCpu = 0; // inside Get_Frame only, not the digests below
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        const double cpuBefore = threadCpuSeconds();
        const unsigned char *buffer = Get_Frame();
        // Taken before the digest below, so hashing doesn't lengthen the measured delay.
        const auto now = Clock::now();
        getFrameCpu += threadCpuSeconds() - cpuBefore;
        // Stays 0 when no buffer came back, which skips the round.
        int32_t count = 0;
        if (buffer)
            std::memcpy(&count, buffer + KAVIX_FRAME_COUNT_OFFSET, 4);
        if (count > 0) {
            ++frames;
            const QByteArray digest = QCryptographicHash::hash(
                QByteArrayView(reinterpret_cast<const char *>(buffer), count), QCryptographicHash::Md5);
            std::lock_guard lock(sentMutex);
            const auto it = sent.find(digest);
            // A picture without a matching digest still counts in frames but adds no delay, so the
            // two totals can differ.
            if (it != sent.end())
                delaysMs.push_back(std::chrono::duration<double, std::milli>(now - it->second).count());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The thread's /proc entry lasts only as long as the thread, hence the reading before
    // shutdown.
    const double receiverCpu = cpuSecondsOfThread("kavix-frames");

    kill(curl, SIGTERM);
    int status = 0;
    rusage usage{};
    // Waits for curl to end, reaps it and fills in its total CPU use.
    wait4(curl, &status, 0, &usage);
    const double curlCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const QJsonObject state = camera.state();
    Http_Stop();
    CloseSocket();
    camera.stop();

    const double framesSent = state[QStringLiteral("frames_sent")].toDouble();
    std::printf("seconds %d, parts sent %.0f (%.1f per second), Get_Frame pictures %d\n", seconds, framesSent,
                framesSent / seconds, frames);
    std::printf("CPU: receiver thread %.3f s, Get_Frame thread %.3f s, curl %.3f s; receiver / curl = %.2f, "
                "(receiver + Get_Frame) / curl = %.2f (goal <= 2)\n",
                receiverCpu, getFrameCpu, curlCpu, curlCpu > 0 ? receiverCpu / curlCpu : 0,
                curlCpu > 0 ? (receiverCpu + getFrameCpu) / curlCpu : 0);
    std::printf("delay send -> Get_Frame over %zu pictures: p50 %.1f ms, p95 %.1f ms (goal < 55 ms)\n",
                delaysMs.size(), percentile(delaysMs, 0.5), percentile(delaysMs, 0.95));
    return 0;
}
