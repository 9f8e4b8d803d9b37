#pragma once
// Finds V4L2 nodes and their USB identity in sysfs. The sysfs and /dev roots
// are parameters so fixture trees can stand in for the real ones.
#include <string>
#include <vector>

namespace ov {

class V4l2Enumerator {
public:
    struct Node {
        std::string name;        // "video0"
        std::string devPath;     // devRoot + "/video0"
        std::string displayName; // "usb#vid_VVVV&pid_PPPP#<bus>"
        std::string vid, pid;    // lower-case hex, "0000" off USB
        std::string usbDir;      // sysfs directory of the USB device; empty off USB
        std::string sysName;     // sysfs "name" attribute
    };

    V4l2Enumerator(std::string sysRoot, std::string devRoot);

    // Nodes named video<N> under class/video4linux, by number.
    std::vector<Node> nodes() const;
    Node describe(const std::string &name) const;
    // The evdev node of an input device below the same USB device; empty if none.
    std::string evdevNode(const Node &node) const;

private:
    std::string m_sysRoot;
    std::string m_devRoot;
};

} // namespace ov
