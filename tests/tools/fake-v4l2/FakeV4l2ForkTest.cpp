// A process served by the scripted cameras forks: the child holds copies of the parent's
// descriptors on the cameras but none of its threads (a library starting a helper program does
// this, closing every descriptor before exec). Whatever the child calls passes straight
// through: it never waits on a lock a thread of the parent held at the fork, and never touches
// what the parent's stream waits on.
#include "FakeV4l2Client.h"
#include "TestTime.h"

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fakev4l2::Client &camera()
{
    static const fakev4l2::Client c;
    return c;
}

// Ends the child within `until` or kills it: its exit status, or -1 when it had to be killed.
int endOf(pid_t child, Clock::time_point until)
{
    int status = 0;
    // The child's pid descriptor turns readable when it ends: waited on, not polled for.
    const int ended = int(::syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            if (ended >= 0)
                ::close(ended);
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || ended < 0)
            break;
        pollfd p{ended, POLLIN, 0};
        ::poll(&p, 1, int(std::min<long long>(left, 60000)));
    }
    if (ended >= 0)
        ::close(ended);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

// Forks a child that runs `call` and ends; its pid.
pid_t forkRunning(const std::function<void()> &call)
{
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t child = ::fork();
    if (child == 0) {
        call();
        ::_exit(0);
    }
    return child;
}

std::string readText(const fs::path &path)
{
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// The camera's control thread stopped inside a command that holds the devices' lock: camera 1
// plugged in while the first file its device writes is a full pipe. Released (the pipe read,
// the command answered, the camera's files written anew) at the end of the scope.
class HeldDevicesLock {
public:
    HeldDevicesLock()
    {
        EXPECT_TRUE(camera().ok("unplug 1"));
        const fs::path usb = fs::path(camera().dir()) / "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
        fs::create_directories(usb);
        const fs::path pipe = usb / "idVendor";
        EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        m_reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(m_reader, 0);
        EXPECT_GE(writer, 0);
        ::fcntl(writer, F_SETPIPE_SZ, 4096);
        const char byte = 0;
        while (::write(writer, &byte, 1) == 1) {
        }
        ::close(writer);
        m_plug = std::thread([this] {
            m_answer = camera().send("plug 1", 60000);
            m_answered = true;
        });
    }
    ~HeldDevicesLock()
    {
        char buf[4096];
        waitByClock([&] {
            (void)!::read(m_reader, buf, sizeof buf);
            return m_answered.load();
        });
        m_plug.join();
        ::close(m_reader);
        EXPECT_EQ(m_answer.rfind("ok", 0), 0u) << m_answer;
        EXPECT_TRUE(camera().ok("replug 1"));
    }
    HeldDevicesLock(const HeldDevicesLock &) = delete;
    HeldDevicesLock &operator=(const HeldDevicesLock &) = delete;

    // Whether the control thread waits in its write to the pipe, the lock held.
    bool held() const
    {
        for (const auto &task : fs::directory_iterator("/proc/self/task"))
            if (readText(task.path() / "comm") == "fake-v4l2-ctl")
                return readText(task.path() / "syscall").rfind(std::to_string(SYS_write) + " ", 0) == 0;
        return false;
    }

private:
    int m_reader = -1;
    std::string m_answer;
    std::atomic<bool> m_answered{false};
    std::thread m_plug;
};

// What a stream needs of its descriptor: a format, buffers queued, the stream on.
int startStream(int buffers)
{
    const int fd = ::open("/dev/video0", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = 640;
    f.fmt.pix.height = 480;
    f.fmt.pix.pixelformat = V4L2_PIX_FMT_MJPEG;
    v4l2_requestbuffers req{};
    req.count = uint32_t(buffers);
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (fd < 0 || ::ioctl(fd, VIDIOC_S_FMT, &f) != 0 || ::ioctl(fd, VIDIOC_REQBUFS, &req) != 0 ||
        req.count != uint32_t(buffers))
        return -1;
    for (int i = 0; i < buffers; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = uint32_t(i);
        if (::ioctl(fd, VIDIOC_QBUF, &b) != 0)
            return -1;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return ::ioctl(fd, VIDIOC_STREAMON, &type) == 0 ? fd : -1;
}

TEST(FakeV4l2Fork, AChildClosingTheStreamLeavesTheParentsFramesReady)
{
    ASSERT_FALSE(camera().dir().empty()) << "the scripted camera is not preloaded (LD_PRELOAD)";
    const int buffers = 2;
    const int fd = startStream(buffers);
    ASSERT_GE(fd, 0);
    // Every buffer filled and none queued: the program has yet to take its first frames.
    ASSERT_TRUE(waitByClock([] { return camera().stat(0, "dropped") > 0; }, std::chrono::seconds(20)))
        << camera().log();
    ASSERT_EQ(camera().stat(0, "delivered"), buffers);

    const pid_t child = forkRunning([fd] { ::close(fd); });
    ASSERT_EQ(endOf(child, Clock::now() + Scaled(std::chrono::seconds(10))), 0);

    // The parent's wait still sees its frames, and takes them.
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, ScaledMs(5000)), 1) << "the child took the parent's frame signals";
    for (int i = 0; i < buffers; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        EXPECT_EQ(::ioctl(fd, VIDIOC_DQBUF, &b), 0) << "buffer " << i;
        EXPECT_GT(b.bytesused, 0u);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    EXPECT_EQ(::ioctl(fd, VIDIOC_STREAMOFF, &type), 0);
    ::close(fd);
}

TEST(FakeV4l2Fork, AChildPassesEveryCallStraightThroughWhileTheParentHoldsTheLock)
{
    ASSERT_FALSE(camera().dir().empty()) << "the scripted camera is not preloaded (LD_PRELOAD)";
    const int video = ::open("/dev/video0", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(video, 0);
    const int key = ::open("/dev/input/event40", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(key, 0);

    const struct Case {
        const char *call;
        std::function<void()> run;
    } cases[] = {
        {"close of a video node", [&] { ::close(video); }},
        {"close of the snapshot key", [&] { ::close(key); }},
        {"open of a video node", [] { ::close(::open("/dev/video0", O_RDWR)); }},
        {"ioctl", [&] {
             v4l2_capability cap{};
             ::ioctl(video, VIDIOC_QUERYCAP, &cap);
         }},
        {"read", [&] {
             char byte;
             (void)!::read(video, &byte, 1);
         }},
        {"poll", [&] {
             pollfd p{video, POLLIN, 0};
             ::poll(&p, 1, 0);
         }},
        {"ppoll", [&] {
             pollfd p{video, POLLIN, 0};
             const timespec now{0, 0};
             ::ppoll(&p, 1, &now, nullptr);
         }},
        {"mmap", [&] { ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, video, 0); }},
        // The process's exit handlers, the library's own tear-down among them: the parent's state
        // folder and control socket stay.
        {"exit", [] { std::exit(0); }},
    };
    {
        HeldDevicesLock lock;
        ASSERT_TRUE(waitByClock([&] { return lock.held(); }, std::chrono::seconds(10)))
            << "the control thread never waited with the lock held";
        std::vector<pid_t> children;
        for (const Case &c : cases)
            children.push_back(forkRunning(c.run));
        // A passing child ends at once; the bound only costs time on a failure.
        const auto until = Clock::now() + Scaled(std::chrono::seconds(10));
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ(endOf(children[i], until), 0) << "the child hung in its " << cases[i].call << " (killed)";
        EXPECT_TRUE(lock.held()) << "the lock went while the children ran";
    }

    // The parent's cameras are as they were.
    v4l2_capability cap{};
    EXPECT_EQ(::ioctl(video, VIDIOC_QUERYCAP, &cap), 0);
    EXPECT_EQ(camera().send("key 0"), "ok 1");
    EXPECT_EQ(camera().stat(0, "handles"), 2);
    ::close(key);
    ::close(video);
}

} // namespace
