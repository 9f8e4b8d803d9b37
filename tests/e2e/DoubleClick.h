#pragma once
// Double clicks for the walks, given through the X server's XTest extension.
#include "XServerLink.h"

#include <QPoint>
#include <QProcessEnvironment>

#include <xcb/xtest.h>

#include <cstdint>

namespace e2e {

// A double click at `at` that the X server times itself: the move and both clicks go in one
// batch through XTest, so the presses carry the server's own, close times. Two clicks sent one
// by one from a tool that a loaded machine suspends between them can reach the server further
// apart than the toolkit's double-click interval and count as two single clicks. False when
// the server has no XTest or the batch was not taken.
inline bool DoubleClick(QPoint at, const QProcessEnvironment &env, uint8_t button = 1)
{
    const XServerLink x(env.value(QStringLiteral("DISPLAY")));
    if (!x.ok())
        return false;
    xcb_connection_t *c = x.c();
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xtest || !xtest->present)
        return false;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.screen().root, int16_t(at.x()), int16_t(at.y()),
                        0);
    for (int click = 0; click < 2; ++click) {
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // Its reply comes once the server has handled every request before it.
    return bool(XServerLink::own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)));
}

} // namespace e2e
