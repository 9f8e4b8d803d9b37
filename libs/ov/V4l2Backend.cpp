/*
 * Turns sysfs video nodes into camera objects and reports when the set of nodes changes.
 * presentKeys() gives device paths, and each is a key that probe() describes, classifies and
 * opens. The udev thread notes removed nodes in m_removed, which the next presentKeys() consumes.
 * The note is made before changed() runs, so a scan it triggers already sees the removal.
 */
#include "V4l2Backend.h"

#include "V4l2Camera.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace ov {

V4l2Backend::V4l2Backend(std::string sysRoot, std::string devRoot, Prober prober)
    : m_enumerator(std::move(sysRoot), std::move(devRoot)), m_prober(std::move(prober))
{
    const char *table = std::getenv("OV_DOCUMENT_CAMERAS");
    m_table = table ? table : builtInTable();
}

V4l2Backend::~V4l2Backend()
{
    // The monitor's thread locks m_removedMutex, which member order would destroy before
    // m_monitor, so the thread has to end here.
    stopWatching();
}

const char *V4l2Backend::builtInTable()
{
    // The document camera models the programs know, from any vendor.
    return "*:0591,*:08a1,*:08a2,*:10a0,*:10a1,*:10a4,*:05a5,*:05a0,*:0550,*:62c0,*:050c,*:1050,*:1051,*:1510,"
           "*:0585";
}

// Entries are compared without case or spaces: "*: 08A1" matches pid 08a1 of any vendor. An entry
// without a colon is skipped.
int V4l2Backend::typeOf(const std::string &vid, const std::string &pid, const std::string &table)
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
        return s;
    };
    const std::string v = lower(vid), p = lower(pid);
    std::stringstream in(table);
    std::string entry;
    while (std::getline(in, entry, ',')) {
        entry = lower(entry);
        const size_t colon = entry.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string ev = entry.substr(0, colon), ep = entry.substr(colon + 1);
        if ((ev == "*" || ev == v) && ep == p)
            return 1;
    }
    return 2;
}

std::vector<std::string> V4l2Backend::presentKeys()
{
    std::set<std::string> removed;
    {
        std::lock_guard lock(m_removedMutex);
        // Taking the whole set reports each removal once: a replugged /dev/video0 is missing from
        // this scan and back in the next. A removal that arrives during the listing waits for the
        // next call.
        removed.swap(m_removed);
    }
    std::vector<std::string> keys;
    for (const auto &n : m_enumerator.nodes())
        if (!removed.count(n.devPath))
            keys.push_back(n.devPath);
    return keys;
}

std::shared_ptr<CameraSource> V4l2Backend::probe(const std::string &key)
{
    const std::string name = key.substr(key.find_last_of('/') + 1);
    const V4l2Enumerator::Node node = m_enumerator.describe(name);
    const int type = typeOf(node.vid, node.pid, m_table);
    if (m_prober)
        return m_prober(node, type);
    auto cam = V4l2Camera::probe(node, type);
    if (cam) {
        // A plain pointer, as a shared one would make the camera keep itself alive through its own
        // button handler.
        const CameraSource *raw = cam.get();
        // The handler is copied: the camera may outlive this backend briefly.
        cam->watchButton(m_enumerator.evdevNode(node), [event = cameraEvent, raw] {
            if (event)
                event(raw);
        });
    }
    return cam;
}

void V4l2Backend::startWatching(std::function<void()> changed)
{
    m_monitor = std::make_unique<UdevMonitor>(std::move(changed), [this](const std::string &devnode) {
        std::lock_guard lock(m_removedMutex);
        m_removed.insert(devnode);
    });
}

void V4l2Backend::stopWatching()
{
    m_monitor.reset();
}

} // namespace ov
