/*
 * Keeps a table of camera controls with their ranges, defaults and current values, and answers the
 * V4L2 control requests from it. The constructor fills a map ordered by control id; query() walks
 * that order, get() and set() read and change the value, and inactive() works out a flag from the
 * automatic controls. Failures come back as errno numbers, with errno itself left alone. Nothing
 * here locks, so callers have to keep calls apart.
 */
#include "FakeControls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fakev4l2 {

FakeControls::FakeControls()
{
    const uint32_t I = V4L2_CTRL_TYPE_INTEGER, B = V4L2_CTRL_TYPE_BOOLEAN, M = V4L2_CTRL_TYPE_MENU;
    const struct {
        uint32_t id;
        Control c;
    } table[] = {
        {V4L2_CID_BRIGHTNESS, {"Brightness", I, -64, 64, 1, 0, 0, 0}},
        {V4L2_CID_CONTRAST, {"Contrast", I, 0, 64, 1, 32, 0, 0}},
        {V4L2_CID_SATURATION, {"Saturation", I, 0, 128, 1, 64, 0, 0}},
        {V4L2_CID_HUE, {"Hue", I, -40, 40, 1, 0, 0, 0}},
        {V4L2_CID_AUTO_WHITE_BALANCE, {"White Balance, Automatic", B, 0, 1, 1, 1, 0, 0}},
        {V4L2_CID_GAMMA, {"Gamma", I, 72, 500, 1, 100, 0, 0}},
        {V4L2_CID_GAIN, {"Gain", I, 0, 100, 1, 0, 0, 0}},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE, {"White Balance Temperature", I, 2800, 6500, 10, 4600, 0, 0}},
        {V4L2_CID_SHARPNESS, {"Sharpness", I, 0, 6, 1, 3, 0, 0}},
        {V4L2_CID_BACKLIGHT_COMPENSATION, {"Backlight Compensation", I, 0, 2, 1, 1, 0, 0}},
        {V4L2_CID_EXPOSURE_AUTO,
         {"Auto Exposure", M, 0, 3, 1, V4L2_EXPOSURE_APERTURE_PRIORITY,
          (1u << V4L2_EXPOSURE_MANUAL) | (1u << V4L2_EXPOSURE_APERTURE_PRIORITY), 0}},
        {V4L2_CID_EXPOSURE_ABSOLUTE, {"Exposure Time, Absolute", I, 3, 2047, 1, 250, 0, 0}},
        {V4L2_CID_FOCUS_ABSOLUTE, {"Focus, Absolute", I, 0, 250, 5, 0, 0, 0}},
        {V4L2_CID_FOCUS_AUTO, {"Focus, Automatic Continuous", B, 0, 1, 1, 1, 0, 0}},
        {V4L2_CID_ZOOM_ABSOLUTE, {"Zoom, Absolute", I, 100, 500, 1, 100, 0, 0}},
    };
    // A control starts at its default, whatever the last column of the table says.
    for (const auto &t : table) {
        Control c = t.c;
        c.value = c.def;
        m_controls.emplace(t.id, c);
    }
}

std::string FakeControls::name(uint32_t id)
{
    static const FakeControls names;
    auto it = names.m_controls.find(id);
    return it == names.m_controls.end() ? "0x" + std::to_string(id) : it->second.name;
}

// A manual control is inactive while its automatic partner is in charge. The flag only informs:
// set() takes a value all the same. at() needs the partner's id in the table and would throw
// without it.
bool FakeControls::inactive(uint32_t id) const
{
    auto value = [&](uint32_t other) { return m_controls.at(other).value; };
    switch (id) {
    case V4L2_CID_WHITE_BALANCE_TEMPERATURE: return value(V4L2_CID_AUTO_WHITE_BALANCE) != 0;
    case V4L2_CID_EXPOSURE_ABSOLUTE: return value(V4L2_CID_EXPOSURE_AUTO) != V4L2_EXPOSURE_MANUAL;
    case V4L2_CID_FOCUS_ABSOLUTE: return value(V4L2_CID_FOCUS_AUTO) != 0;
    default: return false;
    }
}

int FakeControls::query(v4l2_queryctrl &q) const
{
    auto it = m_controls.end();
    // upper_bound finds the first id above the given one, so a caller that passes each returned id
    // back with the flag walks the whole table and gets EINVAL after the last.
    if (q.id & V4L2_CTRL_FLAG_NEXT_CTRL)
        it = m_controls.upper_bound(q.id & ~V4L2_CTRL_FLAG_NEXT_CTRL);
    else
        it = m_controls.find(q.id);
    if (it == m_controls.end())
        return EINVAL;
    const Control &c = it->second;
    std::memset(&q, 0, sizeof q);
    q.id = it->first;
    q.type = c.type;
    std::strncpy(reinterpret_cast<char *>(q.name), c.name, sizeof q.name - 1);
    q.minimum = c.min;
    q.maximum = c.max;
    q.step = c.step;
    q.default_value = c.def;
    q.flags = inactive(it->first) ? V4L2_CTRL_FLAG_INACTIVE : 0;
    return 0;
}

int FakeControls::menu(v4l2_querymenu &m) const
{
    auto it = m_controls.find(m.id);
    // For auto exposure the mask is (1 << 1) | (1 << 3) = 10: entries 1 and 3 exist, 0 and 2 are
    // refused. The index is limited first because a 32-bit shift by 32 or more is undefined.
    if (it == m_controls.end() || it->second.type != V4L2_CTRL_TYPE_MENU || m.index > 31 ||
        !(it->second.menuMask & (1u << m.index)))
        return EINVAL;
    static const char *exposure[] = {"Auto Mode", "Manual Mode", "Shutter Priority Mode", "Aperture Priority Mode"};
    std::memset(m.name, 0, sizeof m.name);
    std::strncpy(reinterpret_cast<char *>(m.name), m.index < 4 ? exposure[m.index] : "", sizeof m.name - 1);
    return 0;
}

int FakeControls::get(v4l2_control &c) const
{
    auto it = m_controls.find(c.id);
    if (it == m_controls.end())
        return EINVAL;
    c.value = it->second.value;
    return 0;
}

int FakeControls::set(v4l2_control &c)
{
    auto it = m_controls.find(c.id);
    if (it == m_controls.end())
        return EINVAL;
    Control &ctl = it->second;
    int32_t v = c.value;
    switch (ctl.type) {
    case V4L2_CTRL_TYPE_BOOLEAN: v = v ? 1 : 0; break;
    case V4L2_CTRL_TYPE_MENU:
        if (v < 0 || v > 31 || !(ctl.menuMask & (1u << v)))
            return EINVAL;
        break;
    default: {
        // Rounds to the nearest step counted from the minimum. White balance 4604 gives (1804 + 5)
        // / 10 = 180 steps, so 4600; 4605 gives 181 steps, so 4610.
        const int64_t clamped = std::clamp<int64_t>(v, ctl.min, ctl.max);
        const int64_t steps = (clamped - ctl.min + ctl.step / 2) / ctl.step;
        v = int32_t(std::min<int64_t>(ctl.min + steps * ctl.step, ctl.max));
    }
    }
    ctl.value = v;
    // The caller gets the value really set, which may differ from the one asked for.
    c.value = v;
    return 0;
}

} // namespace fakev4l2
