/*
 * Translates numeric control ids and queries into calls on a camera's ControlSet. An id first
 * becomes an optional Control; get and set then ask for its range before anything else, so a
 * control the camera lacks is turned away early. Failed reads give kUnsupported, failed writes -1.
 */
#include "ControlMapper.h"

#include <algorithm>

namespace ov {

std::optional<Control> ControlMapper::procAmp(int id)
{
    switch (id) {
    case 1: return Control::Brightness;
    case 2: return Control::Contrast;
    case 5: return Control::Sharpness;
    case 6: return Control::Gamma;
    default: return std::nullopt;
    }
}

std::optional<Control> ControlMapper::cameraControl(int id)
{
    switch (id) {
    case 1: return Control::Exposure;
    case 7: return Control::Focus;
    default: return std::nullopt;
    }
}

int ControlMapper::answer(const std::optional<ControlRange> &range, const std::optional<int> &current, int query)
{
    if (!range)
        return kUnsupported;
    switch (query) {
    case 1: return range->min;
    case 2: return range->max;
    case 4: return current ? *current : kUnsupported;
    default: return kUnsupported;
    }
}

int ControlMapper::manualTarget(const ControlRange &range, int current, int value)
{
    // With a range of 72..500 and a current value of 100, a 0 leaves 100 while a 20 is clamped to
    // 72.
    if (value == 0 && (range.min > 0 || range.max < 0))
        return current;
    return std::clamp(value, range.min, range.max);
}

int ControlMapper::get(ControlSet &set, std::optional<Control> c, int query)
{
    if (!c)
        return kUnsupported;
    const auto range = set.range(*c);
    return answer(range, range && query == 4 ? set.value(*c) : std::nullopt, query);
}

int ControlMapper::set(ControlSet &set, std::optional<Control> c, int value, int automatic)
{
    if (!c)
        return -1;
    const auto range = set.range(*c);
    if (!range)
        return -1;
    if (automatic > 0)
        return range->hasAuto && set.setAuto(*c, true) ? 0 : -1;
    if (automatic == 0 && range->hasAuto && !set.setAuto(*c, false))
        return -1;
    // An unreadable value counts as the default, so a target equal to the default then returns 0
    // without a write.
    const int current = set.value(*c).value_or(range->def);
    const int target = manualTarget(*range, current, value);
    if (target == current)
        return 0;
    return set.setValue(*c, target) ? 0 : -1;
}

} // namespace ov
