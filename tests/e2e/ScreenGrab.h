#pragma once
// The screen of a walk's private display, read straight from its X server: one request per look,
// where starting a grab program and writing and reading back a PNG took most of a walk's CPU.
#include <QImage>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace e2e {

// The root window of `display` (":N") as it shows, composited where a compositing manager runs;
// null when the server cannot be reached or keeps its pixels in another layout than 32-bit BGRX.
inline QImage GrabScreen(const QString &display)
{
    int screenNumber = 0;
    const QByteArray name = display.toLocal8Bit();
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(
        xcb_connect(name.constData(), &screenNumber), &xcb_disconnect);
    if (xcb_connection_has_error(c.get()))
        return {};
    const xcb_setup_t *setup = xcb_get_setup(c.get());
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return {};
    bool fourBytes = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        fourBytes |= f.data->depth == 24 && f.data->bits_per_pixel == 32;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem || !fourBytes || it.data->root_depth != 24)
        return {};
    const int w = it.data->width_in_pixels;
    const int h = it.data->height_in_pixels;
    const xcb_get_image_cookie_t cookie
        = xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, it.data->root, 0, 0, uint16_t(w), uint16_t(h), ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(c.get(), cookie, nullptr), &std::free);
    if (!reply || xcb_get_image_data_length(reply.get()) < w * h * 4)
        return {};
    QImage shot = QImage(xcb_get_image_data(reply.get()), w, h, w * 4, QImage::Format_RGB32).copy();
    // The server leaves the pad byte at 0; Format_RGB32 holds it at 0xff.
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<uint32_t *>(shot.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] |= 0xff000000u;
    }
    return shot;
}

} // namespace e2e
