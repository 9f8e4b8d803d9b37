#pragma once
// The picture and camera controls of one camera, as the camera names them.
#include <optional>

namespace ov {

enum class Control { Brightness, Contrast, Sharpness, Gamma, Exposure, Focus };

struct ControlRange {
    int min = 0;
    int max = 0;
    int step = 1;
    int def = 0;
    bool hasAuto = false;
};

class ControlSet {
public:
    virtual ~ControlSet() = default;
    // Empty when the camera lacks the control.
    virtual std::optional<ControlRange> range(Control c) = 0;
    virtual std::optional<int> value(Control c) = 0;
    virtual bool setValue(Control c, int value) = 0;
    virtual bool setAuto(Control c, bool on) = 0;
    virtual bool focusOnce() = 0;
};

} // namespace ov
