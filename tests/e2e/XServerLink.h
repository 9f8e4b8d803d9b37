#pragma once
// A connection of the test's own to a walk's private X server, for what the walks look at many
// times (the screen, the windows, the focus): one request each, where starting a tool for every
// look took much of a walk's CPU on a busy machine.
#include "TestTime.h"

#include <QByteArray>
#include <QString>

#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace e2e {

class XServerLink
{
public:
    explicit XServerLink(const QString &display)
    {
        int screenNumber = 0;
        const QByteArray name = display.toLocal8Bit();
        m_c.reset(xcb_connect(name.constData(), &screenNumber));
        if (xcb_connection_has_error(m_c.get()))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c.get()));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        m_screen = it.rem ? it.data : nullptr;
    }

    bool ok() const { return m_screen != nullptr; }
    xcb_connection_t *c() const { return m_c.get(); }
    const xcb_screen_t &screen() const { return *m_screen; }

    template <typename Reply>
    using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
    template <typename Reply>
    static Owned<Reply> own(Reply *r)
    {
        return Owned<Reply>(r, &std::free);
    }

    xcb_atom_t atom(const char *name) const
    {
        const auto r = own(xcb_intern_atom_reply(
            c(), xcb_intern_atom(c(), 1, uint16_t(std::char_traits<char>::length(name)), name), nullptr));
        return r ? r->atom : XCB_ATOM_NONE;
    }

    // The bytes of a window's property; empty when it has none.
    QByteArray property(xcb_window_t w, xcb_atom_t name) const
    {
        const auto r = own(xcb_get_property_reply(
            c(), xcb_get_property(c(), 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr));
        if (!r || r->type == XCB_ATOM_NONE)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())),
                          xcb_get_property_value_length(r.get()));
    }

    std::vector<xcb_window_t> children(xcb_window_t w, xcb_window_t *parent = nullptr) const
    {
        const auto r = own(xcb_query_tree_reply(c(), xcb_query_tree(c(), w), nullptr));
        if (!r)
            return {};
        if (parent)
            *parent = r->parent;
        const xcb_window_t *list = xcb_query_tree_children(r.get());
        return std::vector<xcb_window_t>(list, list + xcb_query_tree_children_length(r.get()));
    }

    // Whether the X server has answered a request sent after every one before it, within the
    // bound (scaled): then it has taken them all.
    static bool settle(xcb_connection_t *c, std::chrono::milliseconds bound = std::chrono::seconds(5))
    {
        if (!c || xcb_connection_has_error(c))
            return false;
        const unsigned int sequence = xcb_get_input_focus(c).sequence;
        xcb_flush(c);
        const auto deadline = std::chrono::steady_clock::now() + Scaled(bound);
        for (;;) {
            void *reply = nullptr;
            xcb_generic_error_t *error = nullptr;
            if (xcb_poll_for_reply(c, sequence, &reply, &error)) {
                const bool answered = reply || error; // neither when the connection broke
                std::free(reply);
                std::free(error);
                return answered;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (xcb_connection_has_error(c) || left.count() <= 0)
                return false;
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, int(left.count()));
        }
    }

private:
    // The X server drops what a client sent when it notices the hang-up before it read it (a
    // busy server does): a request without a reply, flushed just before, would be lost.
    struct HangUp
    {
        void operator()(xcb_connection_t *c) const
        {
            settle(c);
            xcb_disconnect(c);
        }
    };
    std::unique_ptr<xcb_connection_t, HangUp> m_c;
    const xcb_screen_t *m_screen = nullptr;
};

} // namespace e2e
