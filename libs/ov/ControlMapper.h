#pragma once
// The library's control ids and queries over a camera's own controls.
#include "ControlSet.h"

#include <optional>

namespace ov {

class ControlMapper {
public:
    static constexpr int kUnsupported = 10001;

    // Proc-amp 1, 2, 5, 6; camera control 1, 7. Others: none.
    static std::optional<Control> procAmp(int id);
    static std::optional<Control> cameraControl(int id);

    // Query 1 min, 2 max, 4 current; 10001 for a missing control or another query.
    static int answer(const std::optional<ControlRange> &range, const std::optional<int> &current, int query);
    // The value a manual setting writes: clamped to the range, except that 0
    // outside the range keeps the current value.
    static int manualTarget(const ControlRange &range, int current, int value);

    static int get(ControlSet &set, std::optional<Control> c, int query);
    // automatic < 0: a control without an automatic mode (proc-amp).
    static int set(ControlSet &set, std::optional<Control> c, int value, int automatic);
};

} // namespace ov
