#pragma once
// USB cameras through V4L2: capture nodes from sysfs, udev hot-plug, the
// snapshot key through evdev.
//
// Threads: m_removedMutex guards the removed nodes between the udev monitor's
// thread and the scan; nothing else is taken while it is held.
#include "CameraBackend.h"
#include "UdevMonitor.h"
#include "V4l2Enumerator.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ov {

class V4l2Backend : public CameraBackend {
public:
    // Opens a node into a camera; replaced in fixture tests.
    using Prober = std::function<std::shared_ptr<CameraSource>(const V4l2Enumerator::Node &, int type)>;

    // Roots default to "/sys" and "/dev". The document-camera table comes from
    // OV_DOCUMENT_CAMERAS ("vvvv:pppp,*:pppp") or the built-in one.
    explicit V4l2Backend(std::string sysRoot = "/sys", std::string devRoot = "/dev", Prober prober = {});
    ~V4l2Backend() override;

    // Leaves out the nodes removed since the last call.
    std::vector<std::string> presentKeys() override;
    std::shared_ptr<CameraSource> probe(const std::string &key) override;
    void startWatching(std::function<void()> changed) override;
    void stopWatching() override;

    // 1 when vid:pid is in the table of document cameras, else 2.
    static int typeOf(const std::string &vid, const std::string &pid, const std::string &table);
    static const char *builtInTable();

private:
    V4l2Enumerator m_enumerator;
    Prober m_prober;
    std::string m_table;
    std::unique_ptr<UdevMonitor> m_monitor;
    // Nodes removed since the last scan: a camera unplugged and plugged back
    // before the scan finds its node again, yet must leave and return.
    std::mutex m_removedMutex;
    std::set<std::string> m_removed;
};

} // namespace ov
