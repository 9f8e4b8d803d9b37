/*
 * Lists video nodes from sysfs and works out which USB device each belongs to. nodes() collects
 * and sorts names, then describe() fills a Node for each by climbing from the node's device link
 * to the directory with the USB ids. evdevNode() goes the other way, searching down from that
 * directory for the camera's button. Only sysfs is read: paths under the device root are put
 * together but not opened or checked.
 */
#include "V4l2Enumerator.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace ov {
namespace {

std::string readLine(const fs::path &p)
{
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    return s;
}

// Accepts exactly four hex digits and lowers them in place: 08A1 becomes 08a1, while 8a1 is
// refused and left alone.
bool hexId(std::string &s)
{
    if (s.size() != 4 || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return false;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return true;
}

int nodeNumber(const std::string &name)
{
    return name.size() > 5 ? std::atoi(name.c_str() + 5) : -1;
}

} // namespace

V4l2Enumerator::V4l2Enumerator(std::string sysRoot, std::string devRoot)
    : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot))
{
}

std::vector<V4l2Enumerator::Node> V4l2Enumerator::nodes() const
{
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a missing directory gives an empty list instead of an exception.
    for (const auto &e : fs::directory_iterator(fs::path(m_sysRoot) / "class/video4linux", ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("video", 0) == 0 && n.size() > 5 &&
            std::all_of(n.begin() + 5, n.end(), [](unsigned char c) { return std::isdigit(c); }))
            names.push_back(n);
    }
    // By number, since by text video10 would come before video2.
    std::sort(names.begin(), names.end(),
              [](const std::string &a, const std::string &b) { return nodeNumber(a) < nodeNumber(b); });
    std::vector<Node> out;
    for (const auto &n : names)
        out.push_back(describe(n));
    return out;
}

V4l2Enumerator::Node V4l2Enumerator::describe(const std::string &name) const
{
    Node node;
    node.name = name;
    node.devPath = m_devRoot + "/" + name;
    const fs::path classDir = fs::path(m_sysRoot) / "class/video4linux" / name;
    node.sysName = readLine(classDir / "name");
    node.vid = node.pid = "0000";
    std::error_code ec;
    // Resolves the sysfs link, so parent_path() climbs the real device tree. An unresolved link
    // gives an empty path, and the ids stay 0000.
    fs::path dir = fs::canonical(classDir / "device", ec);
    const fs::path root = fs::canonical(m_sysRoot, ec);
    std::string bus;
    if (!dir.empty())
        bus = dir.filename().string();
    // The USB device is the nearest ancestor holding idVendor and idProduct.
    for (fs::path d = dir; !d.empty() && d != root && d != d.parent_path(); d = d.parent_path()) {
        std::string vid = readLine(d / "idVendor"), pid = readLine(d / "idProduct");
        if (hexId(vid) && hexId(pid)) {
            node.vid = vid;
            node.pid = pid;
            node.usbDir = d.string();
            bus = d.filename().string();
            break;
        }
    }
    // Without a device directory the node's own name stands in: usb#vid_0000&pid_0000#video0.
    if (bus.empty())
        bus = name;
    node.displayName = "usb#vid_" + node.vid + "&pid_" + node.pid + "#" + bus;
    return node;
}

std::string V4l2Enumerator::evdevNode(const Node &node) const
{
    if (node.usbDir.empty())
        return {};
    std::error_code ec;
    // A camera's button shows up as .../input/inputN/eventM below the USB device.
    fs::recursive_directory_iterator it(node.usbDir, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Entries deeper than this are passed over and not entered, which bounds the walk.
        if (it.depth() > 6) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string n = it->path().filename().string();
        // With /dev as the root, input5/event3 gives /dev/input/event3; the first match ends the
        // search.
        if (n.rfind("event", 0) == 0 && it->path().parent_path().filename().string().rfind("input", 0) == 0)
            return m_devRoot + "/input/" + n;
        if (it->is_symlink(ec))
            it.disable_recursion_pending(); // sysfs links point back up the tree
    }
    return {};
}

} // namespace ov
