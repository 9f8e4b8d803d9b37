/*
 * Serves V4L2 video nodes and camera key nodes inside the calling process, out of socket pairs, a
 * memfd and a folder tree that imitates sysfs and /dev. setUp() makes the instance; its clock()
 * thread fills queued buffers at the frame rate while ioctl() answers the program and command()
 * the control socket. m_mutex guards the cameras and handles, and m_cv wakes both a waiting
 * dequeue and the clock. A buffer goes from User to Queued with QBUF, to Done in deliver() and
 * back to User with DQBUF. Plugging and unplugging raise a camera's generation, which cuts off
 * descriptors opened earlier.
 */
#include "FakeDevices.h"

#include "ControlServer.h"
#include "FakeFormats.h"
#include "FakeUdev.h"
#include "RealCalls.h"

#include <algorithm>
#include <linux/input.h>
#include <linux/videodev2.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fakev4l2 {
namespace {

// Stays null until setUp() has a finished object, so calls made while the constructor runs find no
// active instance.
std::atomic<FakeDevices *> &current()
{
    static std::atomic<FakeDevices *> p{nullptr};
    return p;
}

// The number after prefix when path is exactly prefix<digits>; else -1.
int numberAfter(const char *path, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    if (std::strncmp(path, prefix, n) != 0 || !path[n])
        return -1;
    int v = 0;
    for (const char *p = path + n; *p; ++p) {
        // The limit is tested before the multiplication: v is at most 100000 there, so it ends at
        // 1000009 or less and cannot overflow.
        if (*p < '0' || *p > '9' || v > 100000)
            return -1;
        v = v * 10 + (*p - '0');
    }
    return v;
}

std::string fourcc(uint32_t f)
{
    return f == V4L2_PIX_FMT_MJPEG ? "MJPG" : (f == V4L2_PIX_FMT_YUYV ? "YUYV" : "?");
}

// An empty text still makes a file, holding just a newline; writeTree() creates the entries under
// dev that way.
void writeFile(const fs::path &p, const std::string &text)
{
    std::ofstream(p) << text << "\n";
}

// Relative to the sys folder. The device folders live here, and the entries in class/video4linux
// are links into it.
const char *kPciPath = "devices/pci0000:00/0000:00:14.0/usb1";

} // namespace

FakeDevices *FakeDevices::active()
{
    // The acquire pairs with the release in setUp(): a thread that sees the pointer also sees the
    // object fully built.
    FakeDevices *d = current().load(std::memory_order_acquire);
    // A child of the serving process (fork, vfork, clone) holds copies of its descriptors but
    // none of its threads: a lock another thread held at the fork stays held for ever, and what
    // the child did to the devices' sockets (a frame signal drained) would reach the parent's. It
    // serves nothing: every call, its exit too, passes straight through.
    return d && d->m_pid == ::getpid() ? d : nullptr;
}

void FakeDevices::setUp()
{
    std::string dir;
    bool owns = false;
    // A folder named by the environment is used as it is and stays after the exit. Otherwise a
    // fresh one is made, exported to child processes through the same variable, and removed by
    // tearDown().
    if (const char *d = std::getenv("FAKE_V4L2_DIR"); d && *d) {
        dir = d;
        ::mkdir(dir.c_str(), 0700);
    } else {
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/fake-v4l2-XXXXXX";
        if (!::mkdtemp(tmpl.data()))
            return;
        dir = tmpl;
        owns = true;
        ::setenv("FAKE_V4L2_DIR", dir.c_str(), 1);
    }
    // One serving process per folder: children that inherit the preload pass
    // every call through.
    const int lock = RealCalls::get().open((dir + "/lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    // LOCK_NB makes a second process fail at once instead of waiting. It closes its descriptor and
    // goes on without an instance, leaving the folder to the process that holds the lock.
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (lock >= 0)
            RealCalls::get().close(lock);
        return;
    }
    // Kept for the life of the process: calls may arrive until its very end.
    current().store(new FakeDevices(dir, owns, lock), std::memory_order_release);
}

// Stops both threads before the folder goes, as they use it and the cameras. The object itself is
// not deleted. In a forked child active() gives null, so the child's exit leaves the parent's
// folder alone.
void FakeDevices::tearDown()
{
    FakeDevices *d = active();
    if (!d)
        return;
    d->m_stop.store(true);
    // Wakes the clock early. A notify that falls between its look at m_stop and its wait is lost,
    // which costs no more than the wait's 200 ms limit.
    d->m_cv.notify_all();
    if (d->m_clock.joinable())
        d->m_clock.join();
    // Joins the control thread, so no command can reach the cameras or write to the folder after
    // this.
    d->m_server.reset();
    if (d->m_ownsDir) {
        std::error_code ec;
        fs::remove_all(d->m_dir, ec);
    }
}

FakeDevices::FakeDevices(std::string dir, bool ownsDir, int lockFd)
    : m_dir(std::move(dir)), m_ownsDir(ownsDir), m_lockFd(lockFd), m_pid(::getpid()),
      m_kind(new std::atomic<uint8_t>[kMaxFd])
{
    // One entry per descriptor number: 0 for one not served here, 1 for a video node, 2 for a key
    // node. open() sets them and release() clears them.
    for (int i = 0; i < kMaxFd; ++i)
        m_kind[i].store(0);
    std::error_code ec;
    // A reused folder may hold the trees of an earlier run, whose nodes would show up as cameras.
    // The log is opened for appending and keeps its old lines.
    fs::remove_all(m_dir + "/sys", ec);
    fs::remove_all(m_dir + "/dev", ec);
    fs::create_directories(m_dir + "/sys/class/video4linux", ec);
    fs::create_directories(m_dir + "/dev/input", ec);
    m_log = std::fopen((m_dir + "/calls.log").c_str(), "a");
    // Line buffering puts each entry in the file as soon as it is complete, so it can be followed
    // while the program runs.
    if (m_log)
        std::setvbuf(m_log, nullptr, _IOLBF, 0);
    const char *list = std::getenv("FAKE_V4L2_CAMERAS");
    std::stringstream in(list && *list ? list : "feed:10a4");
    std::string entry;
    // "feed:10a4,1234" makes slot 0 with ids feed and 10a4, and slot 1 with ids 1234 and 0000. A
    // slot is the camera's index in m_cameras. The vector does not grow after this loop, so a
    // Camera reference stays good even while the mutex is released.
    while (std::getline(in, entry, ',')) {
        Camera c;
        c.slot = int(m_cameras.size());
        c.vid = entry.substr(0, entry.find(':'));
        c.pid = entry.find(':') == std::string::npos ? "0000" : entry.substr(entry.find(':') + 1);
        m_cameras.push_back(std::move(c));
    }
    {
        // plug() expects m_mutex to be held, here as in command().
        std::lock_guard lock(m_mutex);
        for (auto &c : m_cameras)
            plug(c);
    }
    // The threads start last because both work on the cameras set up above.
    m_clock = std::thread(&FakeDevices::clock, this);
    m_server = std::make_unique<ControlServer>(m_dir + "/control", [this](const std::string &l) { return command(l); });
}

void FakeDevices::log(const char *format, ...)
{
    if (!m_log)
        return;
    va_list ap;
    va_start(ap, format);
    // The text and its newline are written separately; the callers hold m_mutex, which keeps two
    // threads' lines from mixing.
    std::vfprintf(m_log, format, ap);
    va_end(ap);
    std::fputc('\n', m_log);
}

// Puts the whole path below the state folder: "/dev/video0" becomes m_dir + "/dev/video0", a file
// writeTree() made. nullopt means the path is not one of ours. It needs no lock, as m_dir does not
// change after construction.
std::optional<std::string> FakeDevices::redirect(const char *path) const
{
    if (!path)
        return std::nullopt;
    static const char kClass[] = "/sys/class/video4linux";
    // The next character must end the path or be a slash, or a longer name such as
    // "/sys/class/video4linux2" would match too.
    if (std::strncmp(path, kClass, sizeof kClass - 1) == 0 &&
        (path[sizeof kClass - 1] == 0 || path[sizeof kClass - 1] == '/'))
        return m_dir + path;
    if (numberAfter(path, "/dev/video") >= 0 || numberAfter(path, "/dev/input/event") >= 40)
        return m_dir + path;
    return std::nullopt;
}

// Being plugged is not enough. A handle opened at generation 1 meets generation 2 after an unplug
// and 3 after the next plug, so it stays dead although the camera is back. The caller holds
// m_mutex.
bool FakeDevices::alive(const Handle &h) const
{
    const Camera &c = m_cameras[size_t(h.camera)];
    return c.plugged && c.generation == h.generation;
}

// A camera takes two numbers in a row: node for video and node + 1 for metadata. With node 2, both
// 2 and 3 find it, and 3 sets meta. meta is left as it was when nothing matches.
FakeDevices::Camera *FakeDevices::cameraOfNode(int node, bool &meta)
{
    for (auto &c : m_cameras)
        if (c.plugged && (c.node == node || c.node + 1 == node)) {
            meta = c.node + 1 == node;
            return &c;
        }
    return nullptr;
}

void FakeDevices::writeTree(const Camera &c) const
{
    const fs::path sys = m_dir + "/sys";
    const fs::path usb = sys / kPciPath / c.usbName();
    const fs::path intf = usb / (c.usbName() + ":1.0");
    std::error_code ec;
    fs::create_directories(intf, ec);
    writeFile(usb / "idVendor", c.vid);
    writeFile(usb / "idProduct", c.pid);
    writeFile(usb / "product", "Scripted Document Camera");
    writeFile(usb / "manufacturer", "Fake V4L2");
    for (int k = 0; k < 2; ++k) {
        const std::string name = "video" + std::to_string(c.node + k);
        const fs::path node = intf / "video4linux" / name;
        fs::create_directories(node, ec);
        writeFile(node / "name", "Scripted Document Camera");
        writeFile(node / "index", std::to_string(k));
        writeFile(node / "dev", "81:" + std::to_string(c.node + k));
        // Three levels up from the videoN folder is the USB device's folder, so this link leads to
        // the interface folder that holds the node, and from there a reader can climb to idVendor
        // and idProduct.
        fs::create_directory_symlink("../../../" + c.usbName() + ":1.0", node / "device", ec);
        // A relative link, as in sysfs, so it holds wherever the state folder lies.
        fs::create_directory_symlink(fs::relative(node, sys / "class/video4linux"), sys / "class/video4linux" / name,
                                     ec);
        writeFile(m_dir + "/dev/" + name, "");
    }
    const fs::path input = intf / "input" / ("input" + std::to_string(c.keyEvent()));
    fs::create_directories(input / ("event" + std::to_string(c.keyEvent())), ec);
    // The minor number is 64 plus the event number: event 40 gets "13:104".
    writeFile(input / ("event" + std::to_string(c.keyEvent())) / "dev", "13:" + std::to_string(64 + c.keyEvent()));
    writeFile(m_dir + "/dev/input/event" + std::to_string(c.keyEvent()), "");
}

// Works out the same names as writeTree() from c.node, so it has to run before plug() picks a new
// number.
void FakeDevices::removeTree(const Camera &c) const
{
    const fs::path sys = m_dir + "/sys";
    std::error_code ec;
    for (int k = 0; k < 2; ++k) {
        const std::string name = "video" + std::to_string(c.node + k);
        // Removes the link itself, not the folder it points to; that goes with the device folder
        // at the end.
        fs::remove(sys / "class/video4linux" / name, ec);
        fs::remove(m_dir + "/dev/" + name, ec);
    }
    fs::remove(m_dir + "/dev/input/event" + std::to_string(c.keyEvent()), ec);
    fs::remove_all(sys / kPciPath / c.usbName(), ec);
}

void FakeDevices::plug(Camera &c)
{
    if (c.plugged)
        return;
    // Like the kernel: the lowest free node numbers, a device in its first state.
    int node = 0;
    // Each camera blocks a pair of numbers. On a clash the search moves just past that pair and
    // goes over all cameras again, since one checked earlier may clash with the new number. With
    // cameras on 0 and 2 it tries 0, then 2, then settles on 4; once the first is unplugged, 0 is
    // free again.
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto &o : m_cameras)
            if (o.plugged && (o.node == node || o.node == node + 1 || o.node + 1 == node)) {
                taken = true;
                node = o.node + 2;
            }
    }
    c.node = node;
    c.plugged = true;
    // Descriptors from before the plug stay dead through this new number. The frame sequence and
    // the delivery counters are not reset and run on.
    ++c.generation;
    c.controls = FakeControls();
    c.pixelformat = V4L2_PIX_FMT_MJPEG;
    // The first size and its first rate are the defaults, so neither list may be empty.
    const auto &s = FakeFormats::sizes(c.pixelformat).front();
    c.width = s.width;
    c.height = s.height;
    c.fps = s.rates.front();
    c.frozen = false;
    c.corruptLeft = 0;
    writeTree(c);
    log("plug video%d %s:%s", c.node, c.vid.c_str(), c.pid.c_str());
    // Sent after writeTree(), so a listener that reacts at once finds the files in place.
    for (int k = 0; k < 2; ++k)
        FakeUdev::instance().send("add", "video" + std::to_string(c.node + k),
                                  "/dev/video" + std::to_string(c.node + k));
}

// Ends the camera's streaming and buffers at once, but its handles stay in m_handles until the
// program closes them; until then their calls fail through alive(). The caller holds m_mutex.
void FakeDevices::unplug(Camera &c)
{
    if (!c.plugged)
        return;
    c.plugged = false;
    ++c.generation;
    // Every descriptor on the device now fails; its waits end with an error.
    for (auto &[fd, h] : m_handles)
        if (h.camera == c.slot)
            ::shutdown(h.peer, SHUT_RDWR);
    // Shutting down our end makes the program's end readable with end of file, which wakes a
    // reader blocked on it. The descriptors themselves are closed in release().
    for (int p : c.keyPeers)
        ::shutdown(p, SHUT_RDWR);
    c.streaming = false;
    freeBuffers(c);
    c.owner = -1;
    removeTree(c);
    log("unplug video%d", c.node);
    // A dequeue blocked in videoIoctl() wakes, finds its handle dead and returns ENODEV.
    m_cv.notify_all();
    for (int k = 0; k < 2; ++k)
        FakeUdev::instance().send("remove", "video" + std::to_string(c.node + k),
                                  "/dev/video" + std::to_string(c.node + k));
}

void FakeDevices::freeBuffers(Camera &c)
{
    // The program's own mappings stay valid until it unmaps them, as with the kernel.
    if (c.base)
        ::munmap(c.base, c.bufferSize * c.buffers.size());
    if (c.memfd >= 0)
        closeMade(c.memfd);
    // Everything goes back to the empty state, so a second call does nothing and mmap() refuses
    // until new buffers are requested.
    c.base = nullptr;
    c.memfd = -1;
    c.buffers.clear();
    c.queued.clear();
    c.done.clear();
}

// Takes back all buffers, filled ones included, so the program has to queue them again before
// frames can arrive. The buffers themselves stay allocated.
void FakeDevices::stopStreaming(Camera &c)
{
    c.streaming = false;
    for (auto &b : c.buffers)
        b.state = Buffer::User;
    c.queued.clear();
    c.done.clear();
    if (c.owner >= 0) {
        char drain[64];
        // Throws away the wake-up bytes of frames that were not dequeued; otherwise poll would go
        // on reporting frames that are gone.
        while (::recv(c.owner, drain, sizeof drain, MSG_DONTWAIT) > 0) {
        }
    }
    // A dequeue still waiting sees streaming off and returns EINVAL.
    m_cv.notify_all();
}

// Returns a descriptor, -1 with errno set, or -2 when the path is not one served here and the
// caller has to deal with it.
int FakeDevices::open(const char *path, int flags)
{
    const int node = numberAfter(path, "/dev/video");
    const int event = node < 0 ? numberAfter(path, "/dev/input/event") : -1;
    if (node < 0 && event < 40)
        return -2;
    std::lock_guard lock(m_mutex);
    Camera *cam = nullptr;
    bool meta = false;
    if (node >= 0)
        cam = cameraOfNode(node, meta);
    else
        for (auto &c : m_cameras)
            if (c.plugged && c.keyEvent() == event)
                cam = &c;
    if (!cam) {
        errno = ENOENT;
        return -1;
    }
    // The program gets sv[0] and we keep sv[1]. What is sent into sv[1] makes sv[0] readable, so
    // waiting on the node works with a real kernel descriptor.
    int sv[2];
    const int type = SOCK_STREAM | ((flags & O_CLOEXEC) ? SOCK_CLOEXEC : 0);
    if (::socketpair(AF_UNIX, type, 0, sv) != 0)
        return -1;
    // m_kind has kMaxFd entries, so a higher number could not be recorded.
    if (sv[0] >= kMaxFd) {
        closeMade(sv[0]);
        closeMade(sv[1]);
        errno = EMFILE;
        return -1;
    }
    ::fcntl(sv[1], F_SETFD, FD_CLOEXEC);
    if (flags & O_NONBLOCK)
        ::fcntl(sv[0], F_SETFL, O_NONBLOCK);
    // The handle copies the camera's current generation, the number alive() compares later.
    Handle h{cam->slot, cam->generation, sv[1], meta, (flags & O_NONBLOCK) != 0};
    m_handles[sv[0]] = h;
    if (node >= 0) {
        m_kind[sv[0]].store(1);
        log("open video%d", node);
    } else {
        m_kind[sv[0]].store(2);
        // The key command writes its events to these peers, so each open key node gets its own
        // copy.
        cam->keyPeers.push_back(sv[1]);
    }
    return sv[0];
}

// Forgets a descriptor and closes our end of its pair; fd itself is not closed here. An unknown fd
// is ignored.
void FakeDevices::release(int fd)
{
    std::lock_guard lock(m_mutex);
    auto it = m_handles.find(fd);
    if (it == m_handles.end())
        return;
    m_kind[fd].store(0);
    Camera &c = m_cameras[size_t(it->second.camera)];
    // Closing the descriptor that owns the buffers ends the stream and lets another one request
    // them. For a dead handle unplug() has already done this, and the camera may by now serve a
    // newer owner.
    if (alive(it->second) && c.owner == fd) {
        stopStreaming(c);
        freeBuffers(c);
        c.owner = -1;
    }
    auto &peers = c.keyPeers;
    // Taken off the list before the close, as the number may soon belong to another file and a
    // later key press would be written there.
    peers.erase(std::remove(peers.begin(), peers.end(), it->second.peer), peers.end());
    closeMade(it->second.peer);
    m_handles.erase(it);
}

ssize_t FakeDevices::read(int fd)
{
    std::lock_guard lock(m_mutex);
    auto it = m_handles.find(fd);
    errno = it != m_handles.end() && !alive(it->second) ? ENODEV : EINVAL; // no read() I/O, as UVC
    return -1;
}

void *FakeDevices::mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    std::lock_guard lock(m_mutex);
    auto it = m_handles.find(fd);
    if (it == m_handles.end() || !alive(it->second)) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    const Camera &c = m_cameras[size_t(it->second.camera)];
    // The offset has to be one that QUERYBUF hands out: with a bufferSize of 12288, buffer 2
    // starts at 24576. An offset inside a buffer, one past the last or a length over one buffer is
    // refused.
    if (c.memfd < 0 || c.bufferSize == 0 || offset < 0 || size_t(offset) % c.bufferSize != 0 ||
        size_t(offset) / c.bufferSize >= c.buffers.size() || length > c.bufferSize || !(flags & MAP_SHARED)) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    // Maps the memfd that deliver() writes to through its own mapping, so frames show up in the
    // program without another copy.
    return RealCalls::get().mmap(addr, length, prot, flags, c.memfd, offset);
}

// Corrects what the real poll said about the sockets behind video nodes, then counts again, as an
// entry may have gained or lost its events.
int FakeDevices::adjustPoll(pollfd *fds, unsigned long n, int ready)
{
    if (ready < 0)
        return ready;
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (unsigned long i = 0; i < n; ++i) {
        if (isVideo(fds[i].fd)) {
            auto it = m_handles.find(fds[i].fd);
            if (it != m_handles.end() && !alive(it->second))
                fds[i].revents = POLLERR | POLLHUP;
            else
                fds[i].revents &= short(POLLIN | POLLRDNORM);
        }
        if (fds[i].revents)
            ++count;
    }
    return count;
}

int FakeDevices::ioctl(int fd, unsigned long request, void *arg)
{
    std::unique_lock lock(m_mutex);
    auto it = m_handles.find(fd);
    if (it == m_handles.end()) {
        errno = EBADF;
        return -1;
    }
    if (!alive(it->second)) {
        errno = ENODEV;
        return -1;
    }
    // A copy, because DQBUF and STREAMON let go of the mutex and a close in that time erases the
    // map entry.
    Handle h = it->second;
    Camera &c = m_cameras[size_t(h.camera)];
    // videoIoctl() returns a plain errno number; the usual -1 with errno is made here.
    const int err = videoIoctl(lock, fd, h, c, request, arg);
    if (err) {
        errno = err;
        return -1;
    }
    return 0;
}

// Gets the lock itself so that DQBUF can wait and STREAMON can render with it released. Both check
// the handle again once they hold it.
int FakeDevices::videoIoctl(std::unique_lock<std::mutex> &lock, int fd, Handle &h, Camera &c, unsigned long request,
                            void *arg)
{
    if (request == VIDIOC_QUERYCAP) {
        auto *cap = static_cast<v4l2_capability *>(arg);
        std::memset(cap, 0, sizeof *cap);
        std::strncpy(reinterpret_cast<char *>(cap->driver), "uvcvideo", sizeof cap->driver - 1);
        std::strncpy(reinterpret_cast<char *>(cap->card), "Scripted Document Camera", sizeof cap->card - 1);
        std::snprintf(reinterpret_cast<char *>(cap->bus_info), sizeof cap->bus_info, "usb-0000:00:14.0-%d",
                      c.slot + 1);
        cap->version = 0x060100;
        // capabilities covers the whole device and is the same on both nodes; device_caps tells
        // what the opened node can do.
        cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING |
                            V4L2_CAP_EXT_PIX_FORMAT | V4L2_CAP_DEVICE_CAPS;
        cap->device_caps = (h.meta ? V4L2_CAP_META_CAPTURE : V4L2_CAP_VIDEO_CAPTURE) | V4L2_CAP_STREAMING |
                           V4L2_CAP_EXT_PIX_FORMAT;
        return 0;
    }
    // The metadata node answers QUERYCAP alone; past this line h is a video handle.
    if (h.meta)
        return request == VIDIOC_ENUM_FMT || request == VIDIOC_S_FMT || request == VIDIOC_G_FMT ? EINVAL : ENOTTY;

    switch (request) {
    case VIDIOC_ENUM_FMT: return FakeFormats::enumFormat(*static_cast<v4l2_fmtdesc *>(arg));
    case VIDIOC_ENUM_FRAMESIZES: return FakeFormats::enumSize(*static_cast<v4l2_frmsizeenum *>(arg));
    case VIDIOC_ENUM_FRAMEINTERVALS: return FakeFormats::enumInterval(*static_cast<v4l2_frmivalenum *>(arg));
    case VIDIOC_ENUMINPUT: {
        // One camera input, as the UVC driver lists it.
        auto *in = static_cast<v4l2_input *>(arg);
        if (in->index != 0)
            return EINVAL;
        std::memset(in, 0, sizeof *in);
        std::strncpy(reinterpret_cast<char *>(in->name), "Camera 1", sizeof in->name - 1);
        in->type = V4L2_INPUT_TYPE_CAMERA;
        return 0;
    }
    case VIDIOC_G_INPUT: *static_cast<int *>(arg) = 0; return 0;
    case VIDIOC_S_INPUT: return *static_cast<int *>(arg) == 0 ? 0 : EINVAL;
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT: {
        auto *f = static_cast<v4l2_format *>(arg);
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        // G_FMT answers with these as they are, TRY_FMT with the adjusted values, and only S_FMT
        // stores the adjusted ones.
        uint32_t pf = c.pixelformat, w = c.width, hgt = c.height;
        if (request != VIDIOC_G_FMT) {
            // Buffers are sized for the format at REQBUFS, so it may not change while they exist.
            // They have to be released first, even with the stream off.
            if (request == VIDIOC_S_FMT && (c.streaming || !c.buffers.empty() || (c.owner >= 0 && c.owner != fd))) {
                log("S_FMT video%d refused: busy", c.node);
                return EBUSY;
            }
            // An unknown pixel format gets the first one, as the UVC driver answers.
            pf = FakeFormats::sizes(f->fmt.pix.pixelformat).empty() ? FakeFormats::pixelFormats().front()
                                                                    : f->fmt.pix.pixelformat;
            const auto &s = FakeFormats::nearest(pf, f->fmt.pix.width, f->fmt.pix.height);
            w = s.width;
            hgt = s.height;
            if (request == VIDIOC_S_FMT) {
                c.pixelformat = pf;
                c.width = w;
                c.height = hgt;
                // The rate goes back to the first one of the new size, so a rate has to be set
                // after the format.
                c.fps = s.rates.front();
                log("S_FMT video%d %s %ux%u", c.node, fourcc(pf).c_str(), w, hgt);
            }
        }
        std::memset(&f->fmt.pix, 0, sizeof f->fmt.pix);
        f->fmt.pix.width = w;
        f->fmt.pix.height = hgt;
        f->fmt.pix.pixelformat = pf;
        f->fmt.pix.field = V4L2_FIELD_NONE;
        f->fmt.pix.bytesperline = FakeFormats::bytesPerLine(pf, w);
        f->fmt.pix.sizeimage = FakeFormats::imageSize(pf, w, hgt);
        f->fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
        return 0;
    }
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
        auto *p = static_cast<v4l2_streamparm *>(arg);
        if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        if (request == VIDIOC_S_PARM) {
            if (c.streaming)
                return EBUSY;
            const auto &tpf = p->parm.capture.timeperframe;
            const auto &s = FakeFormats::nearest(c.pixelformat, c.width, c.height);
            // The interval is turned into a rate: 1/30 asks for 30, and 333333/10000000 for about
            // 30.00003, from which nearestRate() picks. A zero in either part selects the first
            // rate.
            c.fps = tpf.numerator && tpf.denominator ? FakeFormats::nearestRate(s, double(tpf.denominator) / tpf.numerator)
                                                     : s.rates.front();
            log("S_PARM video%d %u fps", c.node, c.fps);
        }
        std::memset(&p->parm, 0, sizeof p->parm);
        p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        p->parm.capture.timeperframe = {1, c.fps};
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto *r = static_cast<v4l2_requestbuffers *>(arg);
        if (r->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || r->memory != V4L2_MEMORY_MMAP)
            return EINVAL;
        // The descriptor that requests buffers owns them. Others get EBUSY until it asks for zero
        // buffers, is closed or the camera is unplugged.
        if ((c.owner >= 0 && c.owner != fd) || c.streaming)
            return EBUSY;
        // A new request replaces the old set, so indexes and offsets handed out earlier no longer
        // count.
        freeBuffers(c);
        if (r->count == 0) {
            c.owner = -1;
            return 0;
        }
        // A request for 1 gives 2 and one for 100 gives 32; the caller learns the number from
        // r->count.
        const uint32_t n = std::clamp<uint32_t>(r->count, 2, 32);
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        c.imageSize = FakeFormats::imageSize(c.pixelformat, c.width, c.height);
        // Rounded up to whole pages, because mmap offsets must be page multiples. With 4096-byte
        // pages, 10000 bytes give 14095 / 4096 = 3 pages, so 12288.
        c.bufferSize = (c.imageSize + page - 1) / page * page;
        c.memfd = ::memfd_create("fake-v4l2-buffers", MFD_CLOEXEC);
        if (c.memfd < 0 || ::ftruncate(c.memfd, off_t(c.bufferSize * n)) != 0)
            return ENOMEM;
        void *base = RealCalls::get().mmap(nullptr, c.bufferSize * n, PROT_READ | PROT_WRITE, MAP_SHARED, c.memfd, 0);
        if (base == MAP_FAILED) {
            closeMade(c.memfd);
            c.memfd = -1;
            return ENOMEM;
        }
        c.base = static_cast<uint8_t *>(base);
        c.buffers.assign(n, Buffer{});
        c.owner = fd;
        r->count = n;
        r->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
        return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF:
    case VIDIOC_DQBUF: {
        auto *b = static_cast<v4l2_buffer *>(arg);
        if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->memory != V4L2_MEMORY_MMAP)
            return EINVAL;
        // Any video descriptor may ask about a buffer, but only the owner moves buffers in and
        // out.
        if (request != VIDIOC_QUERYBUF && c.owner != fd)
            return EBUSY;
        uint32_t index = b->index;
        if (request == VIDIOC_DQBUF) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // Looped because m_cv is shared: a wake may come from another camera or another event.
            // The wait releases the mutex, which lets the clock deliver.
            while (c.done.empty()) {
                if (!c.streaming)
                    return EINVAL;
                if (h.nonblock)
                    return EAGAIN;
                // A blocking read waits as the kernel does; bounded so a lost
                // stream cannot hang the program for ever.
                if (m_cv.wait_until(lock, limit) == std::cv_status::timeout)
                    return EIO;
                if (!alive(h))
                    return ENODEV;
            }
            index = c.done.front();
            c.done.pop_front();
            // The oldest frame comes first. One byte is taken from the socket along with it,
            // matching the byte deliver() sent, so the descriptor stays readable while more frames
            // wait.
            c.buffers[index].state = Buffer::User;
            char one;
            ::recv(fd, &one, 1, MSG_DONTWAIT);
        } else if (index >= c.buffers.size()) {
            return EINVAL;
        }
        Buffer &buf = c.buffers[index];
        if (request == VIDIOC_QBUF) {
            // A buffer already queued, or filled and not yet dequeued, cannot be queued again.
            if (buf.state != Buffer::User)
                return EINVAL;
            buf.state = Buffer::Queued;
            c.queued.push_back(index);
        }
        // Clears the caller's index too, which is why it was copied to a local above.
        std::memset(b, 0, sizeof *b);
        b->index = index;
        b->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b->memory = V4L2_MEMORY_MMAP;
        b->field = V4L2_FIELD_NONE;
        b->m.offset = uint32_t(index * c.bufferSize);
        // The image size, not the page-rounded size used for the offsets.
        b->length = uint32_t(c.imageSize);
        b->bytesused = buf.state == Buffer::Queued ? 0 : buf.bytesused;
        b->sequence = buf.sequence;
        b->timestamp = buf.stamp;
        b->flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | (buf.state == Buffer::Queued ? V4L2_BUF_FLAG_QUEUED : 0) |
                   (buf.state == Buffer::Done ? V4L2_BUF_FLAG_DONE : 0);
        return 0;
    }
    case VIDIOC_STREAMON: {
        if (*static_cast<int *>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE || c.buffers.empty())
            return EINVAL;
        if (c.owner != fd)
            return EBUSY;
        // Starting a running stream succeeds and changes nothing.
        if (c.streaming)
            return 0;
        // Copied while the mutex is held, for rendering without it and for the comparison
        // afterwards.
        const uint32_t pf = c.pixelformat, w = c.width, hgt = c.height;
        // Rendering takes a while at large sizes: not under the lock.
        lock.unlock();
        // Kept on disk only when asked: a full-size YUYV set is over a hundred megabytes.
        const char *keep = std::getenv("FAKE_V4L2_KEEP_FRAMES");
        auto frames = FakeScene::frames(pf, int(w), int(hgt), keep && *keep == '1' ? m_dir : std::string());
        lock.lock();
        // While the mutex was free the camera could be unplugged, the buffers released or the
        // format changed; the rendered frames would then not fit.
        if (!alive(h))
            return ENODEV;
        if (c.owner != fd || c.buffers.empty() || pf != c.pixelformat || w != c.width || hgt != c.height)
            return EINVAL;
        c.frames = std::move(frames);
        c.streaming = true;
        // The first frame is due one period after the start, at 30 fps after 33333 microseconds.
        c.next = std::chrono::steady_clock::now() + std::chrono::microseconds(1000000 / c.fps);
        log("STREAMON video%d %s %ux%u %u fps", c.node, fourcc(pf).c_str(), w, hgt, c.fps);
        // The clock may be sleeping for up to 200 ms; this makes it work out its wake time with
        // the new stream.
        m_cv.notify_all();
        return 0;
    }
    case VIDIOC_STREAMOFF: {
        if (*static_cast<int *>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return EINVAL;
        if (c.owner != fd)
            return EBUSY;
        if (c.streaming)
            log("STREAMOFF video%d delivered=%llu dropped=%llu skipped=%llu", c.node,
                static_cast<unsigned long long>(c.delivered), static_cast<unsigned long long>(c.dropped),
                static_cast<unsigned long long>(c.skipped));
        // Runs for a stream that is already off too, so buffers queued before a STREAMON come back
        // to the program.
        stopStreaming(c);
        return 0;
    }
    case VIDIOC_QUERYCTRL: return c.controls.query(*static_cast<v4l2_queryctrl *>(arg));
    case VIDIOC_QUERYMENU: return c.controls.menu(*static_cast<v4l2_querymenu *>(arg));
    case VIDIOC_G_CTRL: return c.controls.get(*static_cast<v4l2_control *>(arg));
    case VIDIOC_S_CTRL: {
        auto *ctl = static_cast<v4l2_control *>(arg);
        // set() overwrites the value, so the asked one is kept to log both, as in "4604 -> 4600".
        const int asked = ctl->value;
        const int err = c.controls.set(*ctl);
        log("S_CTRL video%d %s %d -> %s", c.node, FakeControls::name(ctl->id).c_str(), asked,
            err ? std::strerror(err) : std::to_string(ctl->value).c_str());
        return err;
    }
    default: return ENOTTY;
    }
}

// Hands one frame to the first queued buffer. clock() calls it with m_mutex held and only for a
// streaming camera, which has frames and a mapping.
void FakeDevices::deliver(Camera &c, std::chrono::steady_clock::time_point takenAt)
{
    // Counted for frozen and dropped frames as well, so the program sees a gap: if frame 8 finds
    // no buffer, 7 is followed by 9.
    const uint32_t seq = c.sequence++;
    if (c.frozen)
        return;
    if (c.queued.empty()) {
        ++c.dropped;
        return;
    }
    const uint32_t index = c.queued.front();
    c.queued.pop_front();
    // The rendered frames repeat in a cycle of kFrames, picked by sequence number.
    const auto &frame = (*c.frames)[seq % FakeScene::kFrames];
    std::vector<uint8_t> damaged;
    const std::vector<uint8_t> *data = &frame;
    // Works on a copy, so the rendered frame stays whole for its next turn. The count only goes
    // down on MJPEG frames that are delivered.
    if (c.corruptLeft > 0 && c.pixelformat == V4L2_PIX_FMT_MJPEG) {
        damaged = FakeScene::damaged(frame, c.corruptVariant++);
        data = &damaged;
        --c.corruptLeft;
        ++c.corruptDelivered;
    }
    // Cut to the image size, so a larger frame cannot run into the next buffer.
    const size_t bytes = std::min(data->size(), c.imageSize);
    std::memcpy(c.base + index * c.bufferSize, data->data(), bytes);
    Buffer &b = c.buffers[index];
    b.state = Buffer::Done;
    b.bytesused = uint32_t(bytes);
    b.sequence = seq;
    // The steady clock is the monotonic one the driver stamps with.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(takenAt.time_since_epoch()).count();
    // 1234567 microseconds become 1 second and 234567 microseconds.
    b.stamp = {time_t(us / 1000000), suseconds_t(us % 1000000)};
    c.done.push_back(index);
    ++c.delivered;
    // One byte per frame makes the owner's descriptor readable. MSG_DONTWAIT keeps a full socket
    // from blocking the clock while it holds the mutex.
    const char one = 1;
    for (auto &[fd, h] : m_handles)
        if (fd == c.owner)
            ::send(h.peer, &one, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    m_cv.notify_all();
}

void FakeDevices::clock()
{
    // Named, so a measurement of the program's threads can leave the camera's own work out; by
    // the thread itself, which opens no file (this library stands in for the program's opens).
    prctl(PR_SET_NAME, "fake-v4l2-clock");
    std::unique_lock lock(m_mutex);
    while (!m_stop.load()) {
        auto now = std::chrono::steady_clock::now();
        // At most 200 ms ahead, or earlier when a streaming camera's next frame is due.
        auto wake = now + std::chrono::milliseconds(200);
        for (const auto &c : m_cameras)
            if (c.plugged && c.streaming)
                wake = std::min(wake, c.next);
        // The mutex is free only during this wait. Other events wake it early too, so the loop
        // below checks again which cameras are due.
        m_cv.wait_until(lock, wake);
        now = std::chrono::steady_clock::now();
        for (auto &c : m_cameras) {
            if (!c.plugged || !c.streaming || c.next > now)
                continue;
            const auto period = std::chrono::microseconds(1000000 / c.fps);
            // Stamped when it was due, as a sensor takes its frames on time: a clock thread held up
            // (it runs in the busy program's process) delivers the frames of that time late but with
            // their own times, each into a buffer the program queued or dropped, as a camera does.
            deliver(c, c.next);
            // Counted from the due time, not from now, so delays do not add up. A camera that is
            // behind gets one frame per pass, and the next wait ends at once.
            c.next += period;
            // Far behind (a stalled machine): skip, as a sensor does.
            if (c.next < now - std::chrono::seconds(1)) {
                // Two seconds behind at 30 fps makes 2000000 / 33333 = 60 skipped frames. They
                // take no sequence numbers, and the schedule starts anew one period from now.
                c.skipped += uint64_t((now - c.next) / period);
                c.next = now + period;
            }
        }
    }
}

std::string FakeDevices::stats(const Camera &c) const
{
    std::ostringstream o;
    // The handle count includes descriptors opened before an unplug and not yet closed. The caller
    // holds m_mutex.
    o << "node=video" << c.node << " plugged=" << c.plugged << " vid=" << c.vid << " pid=" << c.pid
      << " streaming=" << c.streaming << " format=" << fourcc(c.pixelformat) << " width=" << c.width
      << " height=" << c.height << " fps=" << c.fps << " delivered=" << c.delivered
      << " corrupt=" << c.corruptDelivered << " dropped=" << c.dropped << " skipped=" << c.skipped
      << " frozen=" << c.frozen
      << " key=/dev/input/event" << c.keyEvent() << " handles="
      << std::count_if(m_handles.begin(), m_handles.end(), [&](const auto &h) { return h.second.camera == c.slot; });
    return o.str();
}

// Runs on the control server's thread. Apart from "dir", commands hold m_mutex to the end, so the
// program's calls see a command's effect whole.
std::string FakeDevices::command(const std::string &line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "dir")
        return "ok " + m_dir;
    std::unique_lock lock(m_mutex);
    if (verb == "list") {
        std::string out = "ok";
        for (const auto &c : m_cameras)
            out += " " + std::to_string(c.slot) + (c.plugged ? ":video" + std::to_string(c.node) : ":unplugged");
        return out;
    }
    // A line that ends after the verb leaves -1 here and is refused below.
    int slot = -1;
    in >> slot;
    if (slot < 0 || size_t(slot) >= m_cameras.size())
        return "error no camera " + std::to_string(slot);
    Camera &c = m_cameras[size_t(slot)];
    if (verb == "stats")
        return "ok " + stats(c);
    if (verb == "unplug") {
        unplug(c);
        return "ok";
    }
    if (verb == "replug") { // out and back in before the program can look
        // Both steps happen under one lock, so no call finds the camera missing; descriptors
        // opened before are still dead through the generation.
        unplug(c);
        plug(c);
        return "ok video" + std::to_string(c.node);
    }
    if (verb == "plug") {
        // Does nothing for a camera that is already in; the answer then names its present node.
        plug(c);
        return "ok video" + std::to_string(c.node);
    }
    if (verb == "ids") {
        std::string vid, pid;
        in >> vid >> pid;
        if (vid.size() != 4 || pid.size() != 4)
            return "error ids need vvvv pppp";
        c.vid = vid;
        c.pid = pid;
        return "ok"; // seen from the next plug on, as with a new device
    }
    if (verb == "key") {
        timeval now;
        ::gettimeofday(&now, nullptr);
        // Press and release, each closed by its own sync event, go out in one send, so a reader
        // gets a complete key press.
        const input_event ev[4] = {{now, EV_KEY, KEY_CAMERA, 1}, {now, EV_SYN, SYN_REPORT, 0},
                                   {now, EV_KEY, KEY_CAMERA, 0}, {now, EV_SYN, SYN_REPORT, 0}};
        int sent = 0;
        // Only full sends count. A reader whose socket is full or shut down is passed over without
        // blocking or raising a signal.
        for (int p : c.keyPeers)
            sent += ::send(p, ev, sizeof ev, MSG_DONTWAIT | MSG_NOSIGNAL) == ssize_t(sizeof ev);
        log("key video%d to %d readers", c.node, sent);
        return "ok " + std::to_string(sent);
    }
    if (verb == "freeze") {
        // "freeze 0" without a further number freezes camera 0; "freeze 0 0" lets it run again.
        int on = 1;
        in >> on;
        c.frozen = on != 0;
        return "ok";
    }
    if (verb == "corrupt") {
        int n = 1;
        in >> n;
        // Replaces a count still running, so 0 or a negative number ends the damage early.
        c.corruptLeft = std::max(0, n);
        return "ok";
    }
    if (verb == "ctrl") {
        // The id is read as a decimal number: brightness, 0x980900, is asked for as 9963776.
        v4l2_control v{0, 0};
        in >> v.id;
        return c.controls.get(v) == 0 ? "ok " + std::to_string(v.value) : "error no control";
    }
    return "error unknown command " + verb;
}

} // namespace fakev4l2
