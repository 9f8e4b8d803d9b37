// V4L2 side against fixtures: sysfs trees, format and control answers,
// hot-plug rescans, the snapshot key, and the YUYV and MJPEG conversions
// against libswscale and TurboJPEG.
#include "ControlMapper.h"
#include "DemoCamera.h"
#include "DemoScene.h"
#include "DemoEncoder.h"
#include "DeviceManager.h"
#include "DeviceTestSupport.h"
#include "EvdevButton.h"
#include "MjpegDecoder.h"
#include "UdevMonitor.h"
#include "V4l2Backend.h"
#include "V4l2Enumerator.h"
#include "V4l2Formats.h"
#include "YuyvConverter.h"

#include <QTemporaryDir>

#include <linux/input.h>
#include <turbojpeg.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A sysfs and /dev tree in a temporary folder, laid out as the kernel does.
class SysTree {
public:
    // The members are built in the order they are declared, so dir exists before root reads its
    // path, and sys and dev can build on root.
    SysTree() : root(dir.path().toStdString()), sys(root + "/sys"), dev(root + "/dev")
    {
        fs::create_directories(sys + "/class/video4linux");
        fs::create_directories(dev + "/input");
    }
    // Creates missing parent folders first, so callers can write at any depth. The newline after
    // the text matches how sysfs attributes end, so the code reading them has to trim it.
    static void write(const fs::path &p, const std::string &text)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text << "\n";
    }
    // A node under deviceDir (relative to sys/devices); the device link points at it.
    void addNode(const std::string &name, const std::string &deviceDir, const std::string &cardName = "Cam")
    {
        const fs::path devDir = fs::path(sys) / "devices" / deviceDir;
        const fs::path nodeDir = devDir / "video4linux" / name;
        fs::create_directories(nodeDir);
        write(nodeDir / "name", cardName);
        // A relative target is resolved from the folder holding the link, hence fs::relative
        // against nodeDir: from video4linux/video0 the result is "../..", which is the device
        // folder.
        fs::create_directory_symlink(fs::relative(devDir, nodeDir), nodeDir / "device");
        // The node folder must exist by now, as the class entry is just a link into sys/devices,
        // the way the kernel presents it. Walking up from the resolved link is what leads to the
        // USB device.
        fs::create_directory_symlink(fs::relative(nodeDir, fs::path(sys) / "class/video4linux"),
                                     fs::path(sys) / "class/video4linux" / name);
        // An ordinary file takes the place of the character device, so a path can be found here
        // but no V4L2 call would work on it.
        write(fs::path(dev) / name, "");
    }
    // Unplugs a node but leaves the device folder with its idVendor and idProduct, so a later
    // addNode with the same deviceDir brings back the same camera without another usbDevice call.
    void removeNode(const std::string &name)
    {
        const fs::path link = fs::path(sys) / "class/video4linux" / name;
        // The link has to be resolved while it still exists. Deleting the real folder leaves it
        // dangling, and fs::remove then deletes the link itself rather than its target.
        fs::remove_all(fs::canonical(link));
        fs::remove(link);
        fs::remove(fs::path(dev) / name);
    }
    // The two id files are what make a folder count as a USB device. They belong on the device
    // folder (1-2), while nodes hang below its interface folder (1-2:1.0).
    void usbDevice(const std::string &path, const std::string &vid, const std::string &pid)
    {
        write(fs::path(sys) / "devices" / path / "idVendor", vid);
        write(fs::path(sys) / "devices" / path / "idProduct", pid);
    }

    // Must stay the first member, because root is initialised from it. Its destructor deletes the
    // whole tree.
    QTemporaryDir dir;
    std::string root, sys, dev;
};

TEST(V4l2Sysfs, DisplayNamesComeFromTheUsbDeviceAbove)
{
    SysTree t;
    const std::string usb = "pci0000:00/0000:00:14.0/usb1/1-2";
    // The vendor id is written in upper case on purpose: the expected names and vid below are
    // lower case.
    t.usbDevice(usb, "046D", "0825");
    t.addNode("video0", usb + "/1-2:1.0", "Webcam C270");
    // A second node on the same interface, so both share one display name and differ only in name
    // and path.
    t.addNode("video1", usb + "/1-2:1.0");
    // A camera behind a hub: both 3-1 and 3-1.4 carry ids, so the walk upwards has to stop at the
    // nearest one.
    const std::string hub = "pci0000:00/0000:00:14.0/usb3/3-1/3-1.4";
    t.usbDevice("pci0000:00/0000:00:14.0/usb3/3-1", "05e3", "0610");
    t.usbDevice(hub, "1b3f", "10a4");
    t.addNode("video10", hub + "/3-1.4:1.0");
    // No folder above this node has USB ids, so the ids become 0000 and the name ends in the
    // device folder, vivid.0.
    t.addNode("video2", "platform/vivid.0");
    // Ids of the wrong length or with non-hex digits count as no ids. The name then falls back to
    // the node's own device folder, x, and not to the folder with the bad files.
    t.usbDevice("pci0000:00/bad", "12", "zzzz");
    t.addNode("video3", "pci0000:00/bad/x");
    // An entry that is not a video node. The size check below fails if it is listed.
    fs::create_directories(t.sys + "/class/video4linux/v4l-subdev0");

    ov::V4l2Enumerator e(t.sys, t.dev);
    struct Case {
        const char *name, *display, *vid, *pid;
    } expected[] = {
        {"video0", "usb#vid_046d&pid_0825#1-2", "046d", "0825"},
        {"video1", "usb#vid_046d&pid_0825#1-2", "046d", "0825"},
        {"video2", "usb#vid_0000&pid_0000#vivid.0", "0000", "0000"},
        {"video3", "usb#vid_0000&pid_0000#x", "0000", "0000"},
        {"video10", "usb#vid_1b3f&pid_10a4#3-1.4", "1b3f", "10a4"}, // the camera, not its hub
    };
    // The order is by number, not by text: a text sort would put video10 between video1 and
    // video2.
    const auto nodes = e.nodes();
    // Asserted rather than expected, since the loop indexes expected by the position in nodes.
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i].name, expected[i].name);
        EXPECT_EQ(nodes[i].displayName, expected[i].display) << expected[i].name;
        EXPECT_EQ(nodes[i].vid, expected[i].vid);
        EXPECT_EQ(nodes[i].pid, expected[i].pid);
        EXPECT_EQ(nodes[i].devPath, t.dev + "/" + expected[i].name);
    }
    EXPECT_EQ(nodes[0].sysName, "Webcam C270");

    // The snapshot key: an input device below the same USB device.
    EXPECT_EQ(e.evdevNode(nodes[0]), "");
    // The input folder appears after both the enumerator and the node list were made, so evdevNode
    // has to look at the tree when it is called. From input7/event5 it takes the event name and
    // puts it under dev/input.
    fs::create_directories(t.sys + "/devices/" + usb + "/1-2:1.0/input/input7/event5");
    EXPECT_EQ(e.evdevNode(nodes[0]), t.dev + "/input/event5");
    EXPECT_EQ(e.evdevNode(nodes[2]), ""); // off USB
}

// Covers the path from a driver's raw answers to the size list: sizesOf expands one answer,
// sortSizes orders and merges the collected ones, and fpsOf, isCaptureNode and outputType settle
// rate, node and format.
TEST(V4l2Formats, SizeListsSortLargestFirstFromDiscreteAndStepwiseAnswers)
{
    auto discrete = [](uint32_t w, uint32_t h) {
        v4l2_frmsizeenum e{};
        e.type = V4L2_FRMSIZE_TYPE_DISCRETE;
        e.discrete = {w, h};
        return e;
    };
    std::vector<ov::FrameSize> sizes;
    // 1920x1080 comes twice, with 5 and 15 fps, and must end up as one entry with the higher rate.
    // The two sizes 1280 wide check that the taller one goes first.
    for (auto [w, h, fps] : {std::tuple{640, 480, 30}, std::tuple{1920, 1080, 5}, std::tuple{160, 120, 30},
                             std::tuple{1280, 720, 10}, std::tuple{1920, 1080, 15}, std::tuple{1280, 960, 10}})
        for (const auto &s : ov::V4l2Formats::sizesOf(discrete(uint32_t(w), uint32_t(h)), fps))
            sizes.push_back(s);
    ov::sortSizes(sizes);
    EXPECT_EQ(sizes, (std::vector<ov::FrameSize>{{1920, 1080, 15}, {1280, 960, 10}, {1280, 720, 10},
                                                 {640, 480, 30}, {160, 120, 30}}));

    struct Case {
        uint32_t type, minW, maxW, stepW, minH, maxH, stepH;
        std::vector<ov::FrameSize> sizes;
    } cases[] = {
        {V4L2_FRMSIZE_TYPE_STEPWISE, 320, 1920, 16, 240, 1080, 8,
         {{1920, 1080, 0}, {1280, 720, 0}, {1024, 768, 0}, {800, 600, 0}, {640, 480, 0}, {320, 240, 0}}},
        // Steps that leave out the common sizes: only the ends.
        {V4L2_FRMSIZE_TYPE_STEPWISE, 100, 1000, 300, 100, 700, 300, {{1000, 700, 0}, {100, 100, 0}}},
        {V4L2_FRMSIZE_TYPE_CONTINUOUS, 48, 4096, 1, 32, 2160, 1,
         {{4096, 2160, 0}, {3840, 2160, 0}, {2592, 1944, 0}, {1920, 1080, 0}, {1280, 720, 0}, {1024, 768, 0},
          {800, 600, 0}, {640, 480, 0}, {320, 240, 0}, {48, 32, 0}}},
    };
    for (const auto &c : cases) {
        v4l2_frmsizeenum e{};
        // The type tells which member of the union is valid, so it has to agree with the stepwise
        // values filled in next.
        e.type = c.type;
        e.stepwise = {c.minW, c.maxW, c.stepW, c.minH, c.maxH, c.stepH};
        EXPECT_EQ(ov::V4l2Formats::sizesOf(e, 0), c.sizes) << c.maxW;
    }

    v4l2_frmivalenum iv{};
    iv.type = V4L2_FRMIVAL_TYPE_DISCRETE;
    // V4L2 gives the time per frame, not the rate: 30000 / 1001 is 29.97, which must round to 30
    // and not be cut to 29.
    iv.discrete = {1001, 30000};
    EXPECT_EQ(ov::V4l2Formats::fpsOf(iv), 30);
    // A zero numerator would mean a division by zero, so the answer is 0, a rate not known.
    iv.discrete = {0, 30};
    EXPECT_EQ(ov::V4l2Formats::fpsOf(iv), 0);

    // With V4L2_CAP_DEVICE_CAPS set, capabilities covers the whole device and device_caps this one
    // node. The first two cases therefore share their capabilities, yet only the first is a
    // capture node. Without the flag capabilities decides, and a node that offers read/write but
    // no streaming is refused.
    struct CapCase {
        uint32_t caps, deviceCaps;
        bool capture;
    } caps[] = {
        {V4L2_CAP_DEVICE_CAPS | V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING,
         V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, true},
        {V4L2_CAP_DEVICE_CAPS | V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING,
         V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING, false},
        {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING, 0, true},
        {V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE, 0, false},
    };
    for (const auto &c : caps) {
        v4l2_capability cap{};
        cap.capabilities = c.caps;
        cap.device_caps = c.deviceCaps;
        EXPECT_EQ(ov::V4l2Formats::isCaptureNode(cap), c.capture) << std::hex << c.caps << " " << c.deviceCaps;
    }
    EXPECT_EQ(ov::V4l2Formats::outputType(V4L2_PIX_FMT_YUYV), 1);
    EXPECT_EQ(ov::V4l2Formats::outputType(V4L2_PIX_FMT_MJPEG), 2);
    // 0 marks a pixel format that is not offered; YUYV and MJPEG have the numbers 1 and 2.
    EXPECT_EQ(ov::V4l2Formats::outputType(V4L2_PIX_FMT_H264), 0);
}

TEST(V4l2Controls, QueryctrlAnswersMapToMinMaxCurrentOrUnsupported)
{
    // Builds a driver answer with step 1 and the minimum as default, so that each case names just
    // what it is about.
    auto q = [](int32_t min, int32_t max, uint32_t type = V4L2_CTRL_TYPE_INTEGER, uint32_t flags = 0) {
        v4l2_queryctrl c{};
        c.type = type;
        c.minimum = min;
        c.maximum = max;
        c.step = 1;
        c.default_value = min;
        c.flags = flags;
        return c;
    };
    struct Case {
        v4l2_queryctrl ctrl;
        std::optional<int> current;
        // Query 1 asks for the minimum, 2 for the maximum and 4 for the current value. 10001 is
        // the answer when there is nothing to report.
        int query, answer;
    } cases[] = {
        {q(-64, 64), 5, 1, -64},
        {q(-64, 64), 5, 2, 64},
        {q(-64, 64), 5, 4, 5},
        {q(-64, 64), 5, 3, 10001}, // no such query
        {q(0, 1, V4L2_CTRL_TYPE_BOOLEAN), 1, 2, 1},
        {q(0, 3, V4L2_CTRL_TYPE_MENU), 3, 4, 3},
        {q(-64, 64, V4L2_CTRL_TYPE_INTEGER, V4L2_CTRL_FLAG_DISABLED), 5, 2, 10001},
        {q(0, 0, V4L2_CTRL_TYPE_BUTTON), 0, 2, 10001},
        {q(0, 0, V4L2_CTRL_TYPE_CTRL_CLASS), 0, 1, 10001},
        {q(10, 5), 7, 1, 10001}, // a range upside down
        {q(1, 10000), std::nullopt, 4, 10001},
        // Inactive (auto mode on) still answers.
        {q(3, 2047, V4L2_CTRL_TYPE_INTEGER, V4L2_CTRL_FLAG_INACTIVE), 250, 2, 2047},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ov::ControlMapper::answer(ov::V4l2Formats::rangeOf(c.ctrl, false), c.current, c.query), c.answer)
            << c.ctrl.type << " " << c.ctrl.minimum << ".." << c.ctrl.maximum << " q" << c.query;

    // Values are clamped to the range, except that a 0 outside it means "leave as is". For 3..2047
    // at 250, a request of 1 is raised to 3, while 0 keeps 250.
    struct Set {
        int min, max, current, value, written;
    } sets[] = {
        {-64, 64, 0, 100, 64}, {-64, 64, 0, -100, -64}, {-64, 64, 10, 0, 0},  // 0 inside the range is a value
        {3, 2047, 250, 0, 250}, {3, 2047, 250, 1, 3},   {-10, -1, -5, 0, -5}, // 0 outside keeps the current
        {0, 255, 7, 300, 255},
    };
    for (const auto &s : sets)
        EXPECT_EQ(ov::ControlMapper::manualTarget({s.min, s.max, 1, s.min, false}, s.current, s.value), s.written)
            << s.min << ".." << s.max << " " << s.value;

    // The two id spaces overlap: 1 is brightness among the picture controls and exposure among the
    // camera controls, so an id means nothing without its group. Ids with no counterpart give
    // nullopt.
    struct Id {
        int id;
        bool procAmp;
        std::optional<ov::Control> control;
    } ids[] = {{1, true, ov::Control::Brightness}, {2, true, ov::Control::Contrast}, {5, true, ov::Control::Sharpness},
               {6, true, ov::Control::Gamma},      {11, true, std::nullopt},         {14, true, std::nullopt},
               {3, true, std::nullopt},            {1, false, ov::Control::Exposure}, {7, false, ov::Control::Focus},
               {2, false, std::nullopt}};
    for (const auto &i : ids)
        EXPECT_EQ(i.procAmp ? ov::ControlMapper::procAmp(i.id) : ov::ControlMapper::cameraControl(i.id), i.control)
            << i.id << " " << i.procAmp;
}

// A table lists vid:pid pairs separated by commas, with * for any vendor. A match gives type 1,
// anything else type 2. Hex digits compare without regard to case, and both halves of an entry
// must match: 1234:0825 is not covered by "046d:0825, *:0591".
TEST(V4l2Backend, TypesComeFromTheDocumentCameraTable)
{
    struct Case {
        const char *vid, *pid, *table;
        int type;
    } cases[] = {
        {"1b3f", "10a4", ov::V4l2Backend::builtInTable(), 1},
        {"1B3F", "10A4", ov::V4l2Backend::builtInTable(), 1},
        {"046d", "0825", ov::V4l2Backend::builtInTable(), 2},
        {"046d", "0825", "046d:0825", 1},
        {"046d", "0826", "046d:0825", 2},
        {"1234", "0825", "046d:0825, *:0591", 2},
        {"1234", "0591", "046d:0825, *:0591", 1},
        {"0000", "0000", "", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ov::V4l2Backend::typeOf(c.vid, c.pid, c.table), c.type) << c.vid << ":" << c.pid << " in " << c.table;
}

TEST(V4l2Hotplug, UdevEventsGiveAddsAndRemovesWithLowestFreeIndexes)
{
    // Either string may be null, and such an event is ignored. A "change" is ignored too, as it
    // neither adds nor removes a node.
    struct Event {
        const char *subsystem, *action;
        bool relevant;
    } events[] = {{"video4linux", "add", true},   {"video4linux", "remove", true}, {"video4linux", "change", false},
                  {"input", "add", false},        {nullptr, "add", false},         {"video4linux", nullptr, false}};
    for (const auto &e : events)
        EXPECT_EQ(ov::UdevMonitor::relevant(e.subsystem, e.action), e.relevant);

    SysTree t;
    t.usbDevice("usb1/1-1", "1b3f", "10a4");
    t.addNode("video0", "usb1/1-1/1-1:1.0");
    t.addNode("video1", "usb1/1-1/1-1:1.0"); // its metadata node
    t.usbDevice("usb1/1-2", "046d", "0825");
    t.addNode("video2", "usb1/1-2/1-2:1.0");
    std::atomic<int> probes{0};
    // Takes the place of opening and querying the node. Returning null says the node is no camera,
    // so it gets no index and no event: video0 and video2 become devices 0 and 1, with video1
    // skipped.
    auto prober = [&](const ov::V4l2Enumerator::Node &node, int type) -> std::shared_ptr<ov::CameraSource> {
        ++probes;
        if (node.name == "video1" || node.name == "video5")
            return nullptr; // metadata nodes
        ov::CameraInfo info;
        info.key = node.devPath;
        info.displayName = node.displayName;
        info.type = type;
        info.mjpeg = {{640, 480, 30}};
        return std::make_shared<ScriptedCamera>(node.devPath, info);
    };
    // The event log is shared by the whole process, so it is emptied before init; otherwise events
    // of an earlier test would count towards waitFor.
    DeviceEvents::instance().clear();
    ASSERT_EQ(ov::DeviceManager::instance().init(DeviceEvents::callback,
                                                 std::make_unique<ov::V4l2Backend>(t.sys, t.dev, prober)),
              0);
    // Each pair is the device index followed by 1 for added or 2 for removed.
    EXPECT_EQ(DeviceEvents::instance().waitFor(2), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    ASSERT_EQ(ovGetDevCount(1), 2);
    const CamDevice doc = ovCreateDevice(1, 0), web = ovCreateDevice(1, 1);
    EXPECT_EQ(displayName(doc), "usb#vid_1b3f&pid_10a4#1-1");
    EXPECT_EQ(ovGetDevOvardType(doc), 1);
    EXPECT_EQ(ovGetDevOvardType(web), 2);

    // The document camera is unplugged, another camera arrives, it comes back.
    DeviceEvents::instance().clear();
    t.removeNode("video0");
    t.removeNode("video1");
    // This scan must run before the new camera is added, so that the removal is reported first and
    // index 0 is free for the newcomer.
    ov::DeviceManager::instance().rescan();
    t.usbDevice("usb1/1-3", "0c45", "6366");
    t.addNode("video4", "usb1/1-3/1-3:1.0");
    t.addNode("video5", "usb1/1-3/1-3:1.0");
    ov::DeviceManager::instance().rescan();
    ov::DeviceManager::instance().rescan(); // nothing changed: no event
    // The USB id files of 1-1 are still in the tree, so this is the same camera again, with the
    // same display name.
    t.addNode("video0", "usb1/1-1/1-1:1.0");
    ov::DeviceManager::instance().rescan();
    // Index 0 is removed, then given to video4 as the lowest free one. The returning camera finds
    // 0 and 1 taken and gets 2.
    EXPECT_EQ(DeviceEvents::instance().waitFor(3), (std::vector<std::pair<int, int>>{{0, 2}, {0, 1}, {2, 1}}));
    // The old handle stays detached: it adopts neither the new camera at index 0 nor its own
    // camera come back at 2. The camera that stayed keeps index 1 throughout.
    EXPECT_EQ(ovGetDevIndex(doc), -1);
    EXPECT_EQ(ovGetDevIndex(web), 1);
    const CamDevice back = ovCreateDevice(1, 2);
    EXPECT_EQ(displayName(back), "usb#vid_1b3f&pid_10a4#1-1");
    for (CamDevice d : {doc, web, back})
        ovReleaseDevice(d);
    ovDeinitDevs();
    // Waits briefly for a fourth event that must not come: shutting down reports no removals for
    // the devices still present.
    EXPECT_EQ(DeviceEvents::instance().waitFor(4, 100).size(), 3u);
}

TEST(EvdevButtonTest, SnapshotKeyIsReportedAndAnUnreadableNodeGivesNoKey)
{
    {
        ov::EvdevButton none("/nonexistent/input/event99", [] {});
        EXPECT_FALSE(none.watching());
    }
    QTemporaryDir dir;
    const std::string fifo = dir.path().toStdString() + "/event0";
    // A FIFO takes the place of the event node, so the test can feed it raw input_event records
    // without an input device or special rights.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<int> presses{0};
    ov::EvdevButton button(fifo, [&] { ++presses; });
    ASSERT_TRUE(button.watching());
    // Has to come after the button is made: opening a FIFO for writing with O_NONBLOCK fails with
    // ENXIO while no reader has it open.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    auto key = [&](int code, int value) {
        input_event ev{};
        ev.type = EV_KEY;
        ev.code = uint16_t(code);
        ev.value = value;
        // Each event goes out in one write. A record this small is written to a pipe whole, so the
        // reader does not see half an event.
        ASSERT_EQ(::write(fd, &ev, sizeof ev), ssize_t(sizeof ev));
    };
    // Of these four events only the camera key with value 1 is a press: another key, a release (0)
    // and an auto-repeat (2) must not count.
    key(KEY_A, 1);
    key(KEY_CAMERA, 1);
    key(KEY_CAMERA, 0); // release
    key(KEY_CAMERA, 2); // auto-repeat
    EXPECT_TRUE(eventually([&] { return presses.load() == 1; }));
    key(KEY_CAMERA, 1);
    EXPECT_TRUE(eventually([&] { return presses.load() == 2; }));
    ::close(fd);
}

// Y, U, V combinations across the legal range, plus a demo-scene frame.
std::vector<uint8_t> yuyvTestFrame(int w, int h)
{
    // YUYV takes two bytes per pixel: four bytes Y0 U Y1 V for each pair, so w has to be even.
    std::vector<uint8_t> f(size_t(w) * 2 * h);
    int k = 0;
    // The upper h / 2 rows get the synthetic pattern and the remaining h - h / 2 rows the scene,
    // which also covers an odd height.
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; x += 2, ++k) {
            uint8_t *p = f.data() + size_t(y) * w * 2 + size_t(x) * 2;
            // The moduli hold luma to 16..235 and chroma to 16..240. U moves on every 37 pairs and
            // V with each pair, so the combinations vary. For k = 40: Y0 = 16 + 280 % 220 = 76, Y1
            // = 79, U = 16 + 5 = 21 and V = 16 + 40 = 56.
            p[0] = uint8_t(16 + (k * 7) % 220);
            p[2] = uint8_t(16 + (k * 7 + 3) % 220);
            p[1] = uint8_t(16 + (k / 37 * 5) % 225);
            p[3] = uint8_t(16 + (k / 1369 * 11 + k) % 225);
        }
    cv::Mat scene = ov::DemoScene::render(w, h - h / 2, {});
    ov::YuyvConverter::fromBgr(scene.data, int(scene.step), w, h - h / 2, f.data() + size_t(h / 2) * w * 2, w * 2);
    return f;
}

TEST(Conversions, YuyvToBgrIsWithinTwoOfLibswscale)
{
    // 1282 is 80 x 16 + 2, so a row does not divide into blocks of 16 pixels and its last pair is
    // checked as a remainder.
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1282, 10}}) {
        const std::vector<uint8_t> yuyv = yuyvTestFrame(w, h);
        std::vector<uint8_t> ours(size_t(w) * 3 * h), ref(ours.size());
        ov::YuyvConverter::toBgr(yuyv.data(), w * 2, w, h, ours.data(), w * 3);
        // Full-precision colour path, each chroma pair applied to both pixels.
        SwsContext *ctx = sws_getContext(w, h, AV_PIX_FMT_YUYV422, w, h, AV_PIX_FMT_BGR24,
                                         SWS_POINT | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        ASSERT_NE(ctx, nullptr);
        // swscale takes up to four planes. Packed formats use the first one, and the rest stay
        // null with a stride of 0.
        const uint8_t *src[4] = {yuyv.data()};
        const int srcStride[4] = {w * 2};
        uint8_t *dst[4] = {ref.data()};
        const int dstStride[4] = {w * 3};
        sws_scale(ctx, src, srcStride, 0, h, dst, dstStride);
        sws_freeContext(ctx);
        int worst = 0;
        size_t at = 0;
        // Keeps the largest difference and its place, so a failure prints one useful line instead
        // of one per byte. The subtraction is done in int and cannot wrap.
        for (size_t i = 0; i < ours.size(); ++i)
            if (std::abs(ours[i] - ref[i]) > worst) {
                worst = std::abs(ours[i] - ref[i]);
                at = i;
            }
        EXPECT_LE(worst, 2) << w << "x" << h << " at byte " << at << ": " << int(ours[at]) << " vs " << int(ref[at]);
    }
    // Values outside the legal range (cameras send them) clip, never wrap or
    // get pulled to the legal range first.
    struct Case {
        // With the usual BT.601 factors, 0,0,0 gives green 1.164 x -16 + 0.391 x 128 + 0.813 x 128
        // = 136 after rounding. Raising Y to 16 first would give about 154. For 255,255,128 green
        // is 278 - 50 = 229, while blue and red exceed 255 and clip.
        uint8_t y, u, v;
        uint8_t b, g, r;
    } cases[] = {{255, 255, 128, 255, 229, 255}, {0, 0, 0, 0, 136, 0}, {4, 128, 128, 0, 0, 0},
                 {10, 128, 128, 0, 0, 0},      {240, 128, 128, 255, 255, 255}, {16, 128, 128, 0, 0, 0},
                 {235, 128, 128, 255, 255, 255}, {126, 128, 128, 128, 128, 128}};
    for (const auto &c : cases) {
        // 34 pixels: the vector path and the plain one both see the values.
        std::vector<uint8_t> yuyv, bgr(34 * 3);
        // 17 pairs make 34 pixels and 68 bytes, the stride passed below.
        for (int i = 0; i < 17; ++i)
            yuyv.insert(yuyv.end(), {c.y, c.u, c.y, c.v});
        ov::YuyvConverter::toBgr(yuyv.data(), 68, 34, 1, bgr.data(), 34 * 3);
        // A step of 33 visits exactly pixel 0 and pixel 33, the first and the last of the row.
        for (int px = 0; px < 34; px += 33)
            EXPECT_EQ(std::vector<int>(bgr.begin() + px * 3, bgr.begin() + px * 3 + 3),
                      (std::vector<int>{c.b, c.g, c.r}))
                << int(c.y) << "," << int(c.u) << "," << int(c.v) << " pixel " << px;
    }
}

TEST(Conversions, MjpegWithoutHuffmanTablesDecodesLikeTurbojpegAndDamageIsRefused)
{
    const int w = 320, h = 240;
    ov::DemoEncoder encoder(2, w, h);
    std::vector<uint8_t> stripped;
    ASSERT_TRUE(encoder.produce({}, 1, 0, stripped));
    // The test depends on the encoder leaving the Huffman tables out. If it began to write them,
    // both frames would be alike and the case without tables would go unchecked.
    ASSERT_TRUE(ov::MjpegDecoder::needsTables(stripped.data(), stripped.size()));
    const std::vector<uint8_t> full = ov::MjpegDecoder::withTables(stripped.data(), stripped.size());
    ASSERT_FALSE(ov::MjpegDecoder::needsTables(full.data(), full.size()));

    std::vector<uint8_t> ref(size_t(w) * 3 * h);
    tjhandle tj = tjInitDecompress();
    // The reference is made from the completed frame with default flags. The comparison below is
    // byte for byte, so the decoder has to use the same upsampling and DCT choices.
    ASSERT_EQ(tjDecompress2(tj, full.data(), full.size(), ref.data(), w, w * 3, h, TJPF_BGR, 0), 0);
    tjDestroy(tj);

    ov::MjpegDecoder decoder;
    for (const std::vector<uint8_t> *frame : std::vector<const std::vector<uint8_t> *>{&stripped, &full}) {
        // A fresh zeroed buffer for each frame, so that a decode that writes nothing cannot pass
        // on the previous picture.
        std::vector<uint8_t> ours(ref.size(), 0);
        ASSERT_TRUE(decoder.decode(frame->data(), frame->size(), w, h, ours.data(), w * 3)) << decoder.error();
        EXPECT_EQ(ours, ref);
    }

    std::vector<uint8_t> out(ref.size());
    // Two thirds of the frame keeps its start and loses the end of the picture data, 200 bytes is
    // a mere beginning, and the 0x55 bytes have no JPEG start marker at all.
    std::vector<uint8_t> truncated(stripped.begin(), stripped.begin() + long(stripped.size() * 2 / 3));
    std::vector<uint8_t> garbage(4000, 0x55);
    std::vector<uint8_t> headerOnly(stripped.begin(), stripped.begin() + 200);
    // Each damaged frame fails alone: the good frame right after it decodes.
    for (const auto *bad : std::vector<const std::vector<uint8_t> *>{&truncated, &headerOnly, &garbage}) {
        EXPECT_FALSE(decoder.decode(bad->data(), bad->size(), w, h, out.data(), w * 3)) << bad->size();
        EXPECT_TRUE(decoder.decode(stripped.data(), stripped.size(), w, h, out.data(), w * 3)) << decoder.error();
        EXPECT_EQ(out, ref);
    }
    // The frame is 320 wide but 640 is asked for. It must be refused before any pixels are
    // written, as out has room for rows of 320.
    EXPECT_FALSE(decoder.decode(stripped.data(), stripped.size(), w * 2, h, out.data(), w * 3)); // not the set size
    // One byte is less than the two-byte start marker, so the length has to be checked before the
    // data is read.
    EXPECT_FALSE(decoder.decode(stripped.data(), 1, w, h, out.data(), w * 3));
    EXPECT_TRUE(decoder.decode(stripped.data(), stripped.size(), w, h, out.data(), w * 3)); // still works after
}

} // namespace
