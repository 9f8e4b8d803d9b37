#pragma once
// The demo cameras configured by OV_DEMO_CAMERAS: a count ("2") or a list of
// model id:type entries ("10a4:1,0585:2").
#include "CameraBackend.h"
#include "DemoCamera.h"

#include <memory>
#include <string>
#include <vector>

namespace ov {

class DemoBackend : public CameraBackend {
public:
    struct Entry {
        std::string model;
        int type;
    };
    static constexpr int kMaxCameras = 16;

    // Parses the setting; on error returns false with a message naming the entry.
    static bool parse(const std::string &text, std::vector<Entry> &entries, std::string &error);
    // A malformed setting is refused whole (message on stderr and in the log): no cameras.
    static std::unique_ptr<DemoBackend> fromText(const std::string &text);

    explicit DemoBackend(std::vector<Entry> entries);
    std::vector<std::string> presentKeys() override;
    std::shared_ptr<CameraSource> probe(const std::string &key) override;

    // Serial numbers for cameras added later by tests.
    static int nextSerial();

private:
    std::vector<std::shared_ptr<DemoCamera>> m_cameras;
};

} // namespace ov
