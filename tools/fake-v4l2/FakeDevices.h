#pragma once
// The scripted cameras of this process: their sysfs and /dev entries under a
// state folder, the descriptors opened on their nodes, buffers shared with the
// program through memfd mappings, frame timing, and the commands of the
// control channel.
//
// Threads: every call comes from the program's threads, the frame clock's
// thread or the control channel's thread; m_mutex guards all camera and
// descriptor state and is never held while rendering frames.
#include "FakeControls.h"
#include "FakeScene.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/time.h>
#include <sys/types.h>
#include <thread>
#include <vector>

struct pollfd;

namespace fakev4l2 {

class ControlServer;

class FakeDevices {
public:
    // Null until the library is set up, and in a process that does not serve
    // (a child of the serving one, also one forked without exec).
    static FakeDevices *active();
    static void setUp();
    static void tearDown();

    // The state-folder path standing for a sysfs or /dev path the fake serves.
    std::optional<std::string> redirect(const char *path) const;
    // -2: not a node of ours; else the new descriptor or -1 with errno.
    int open(const char *path, int flags);
    bool isVideo(int fd) const { return fd >= 0 && fd < kMaxFd && m_kind[fd].load() == 1; }
    bool isOurs(int fd) const { return fd >= 0 && fd < kMaxFd && m_kind[fd].load() != 0; }
    void release(int fd);
    int ioctl(int fd, unsigned long request, void *arg);
    void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset);
    ssize_t read(int fd);
    // Rewrites what poll found for our nodes; returns the new ready count.
    int adjustPoll(pollfd *fds, unsigned long n, int ready);

    std::string command(const std::string &line);

private:
    static constexpr int kMaxFd = 65536;
    struct Buffer {
        enum State { User, Queued, Done } state = User;
        uint32_t bytesused = 0, sequence = 0;
        timeval stamp{};
    };
    struct Camera {
        int slot = 0;
        std::string vid, pid;
        bool plugged = false;
        int node = -1; // capture node number; the metadata node is node + 1
        uint64_t generation = 0;
        FakeControls controls;
        uint32_t pixelformat = 0, width = 0, height = 0, fps = 0;
        int owner = -1;
        bool streaming = false;
        std::vector<Buffer> buffers;
        size_t bufferSize = 0, imageSize = 0;
        int memfd = -1;
        uint8_t *base = nullptr;
        std::deque<uint32_t> queued, done;
        std::shared_ptr<const FakeScene::Frames> frames;
        uint32_t sequence = 0;
        std::chrono::steady_clock::time_point next;
        bool frozen = false;
        int corruptLeft = 0;
        unsigned corruptVariant = 0;
        uint64_t delivered = 0, corruptDelivered = 0, dropped = 0;
        // Frames its clock passed over while the clock's thread was held up (a stalled machine).
        uint64_t skipped = 0;
        std::vector<int> keyPeers;
        int keyEvent() const { return 40 + slot; }
        std::string usbName() const { return "1-" + std::to_string(slot + 1); }
    };
    struct Handle {
        int camera = 0;
        uint64_t generation = 0;
        int peer = -1;
        bool meta = false;
        bool nonblock = false;
    };

    FakeDevices(std::string dir, bool ownsDir, int lockFd);
    bool alive(const Handle &h) const;
    Camera *cameraOfNode(int node, bool &meta);
    void plug(Camera &c);
    void unplug(Camera &c);
    void writeTree(const Camera &c) const;
    void removeTree(const Camera &c) const;
    void freeBuffers(Camera &c);
    void stopStreaming(Camera &c);
    // The frame the camera took at takenAt (its time stamp).
    void deliver(Camera &c, std::chrono::steady_clock::time_point takenAt);
    void clock();
    int videoIoctl(std::unique_lock<std::mutex> &lock, int fd, Handle &h, Camera &c, unsigned long request, void *arg);
    void log(const char *format, ...);
    std::string stats(const Camera &c) const;

    const std::string m_dir;
    const bool m_ownsDir;
    int m_lockFd;
    const pid_t m_pid; // the serving process
    std::unique_ptr<std::atomic<uint8_t>[]> m_kind; // 1 video node, 2 key node
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Camera> m_cameras;
    std::map<int, Handle> m_handles;
    FILE *m_log = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_clock;
    std::unique_ptr<ControlServer> m_server;
};

} // namespace fakev4l2
