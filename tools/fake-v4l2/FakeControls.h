#pragma once
// The camera's controls as the UVC driver exposes them: integer values are
// clamped into range and rounded to the step, menus accept only the entries
// the camera offers, unknown ids are EINVAL.
#include <linux/videodev2.h>

#include <cstdint>
#include <map>
#include <string>

namespace fakev4l2 {

class FakeControls {
public:
    FakeControls();
    // VIDIOC_QUERYCTRL (V4L2_CTRL_FLAG_NEXT_CTRL included), VIDIOC_QUERYMENU,
    // VIDIOC_G_CTRL, VIDIOC_S_CTRL: 0 or an errno.
    int query(v4l2_queryctrl &q) const;
    int menu(v4l2_querymenu &m) const;
    int get(v4l2_control &c) const;
    int set(v4l2_control &c);
    static std::string name(uint32_t id);

private:
    struct Control {
        const char *name;
        uint32_t type;
        int32_t min, max, step, def;
        uint32_t menuMask; // allowed menu entries
        int32_t value;
    };
    bool inactive(uint32_t id) const;
    std::map<uint32_t, Control> m_controls;
};

} // namespace fakev4l2
