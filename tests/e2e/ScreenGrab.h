#pragma once
// The screen of a walk's private display, read straight from its X server: starting a grab
// program and writing and reading back a PNG for every look took most of a walk's CPU.
#include "XServerLink.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace e2e {

// The root window of `display` (":N") as it shows, composited where a compositing manager runs;
// null when the server cannot be reached or keeps its pixels in another layout than 32-bit BGRX.
inline QImage GrabScreen(const QString &display)
{
    const XServerLink x(display);
    if (!x.ok())
        return {};
    const xcb_setup_t *setup = xcb_get_setup(x.c());
    bool fourBytes = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        fourBytes |= f.data->depth == 24 && f.data->bits_per_pixel == 32;
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || !fourBytes || x.screen().root_depth != 24)
        return {};
    const int w = x.screen().width_in_pixels;
    const int h = x.screen().height_in_pixels;
    const auto reply = XServerLink::own(xcb_get_image_reply(
        x.c(), xcb_get_image(x.c(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.screen().root, 0, 0, uint16_t(w), uint16_t(h), ~0u),
        nullptr));
    if (!reply || xcb_get_image_data_length(reply.get()) < w * h * 4)
        return {};
    QImage shot = QImage(xcb_get_image_data(reply.get()), w, h, w * 4, QImage::Format_RGB32).copy();
    // The server leaves the pad byte at 0; Format_RGB32 holds it at 0xff.
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(shot.scanLine(y));
        for (int x0 = 0; x0 < w; ++x0)
            line[x0] |= 0xff000000u;
    }
    return shot;
}

} // namespace e2e
