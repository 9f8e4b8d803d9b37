/*
 * Gives a test a virtual window whose procedure stores the playback messages, and pumps the
 * thread's queue until a condition on them holds. The list has no lock, so the window must be
 * created, pumped and read on one thread. The window keeps the object's address, so the object
 * must not move while the window exists.
 */
#pragma once
#include "vistrel.h"

#include <chrono>
#include <poll.h>
#include <string>
#include <vector>

struct PlaybackMessage {
    unsigned int msg;
    intptr_t w;
    // For a time message this is the address of the text, which must not be followed later; use
    // text instead.
    intptr_t l;
    std::string text;  // the position text of 101, copied while valid
};

// A window on the test's thread that keeps the playback messages.
class PlaybackWindow {
public:
    PlaybackWindow() { hwnd = VistrelHost_CreateWindow(0, 64, 64, &PlaybackWindow::Proc, this); }
    ~PlaybackWindow() { VistrelHost_DestroyWindow(hwnd); }
    static intptr_t Proc(HWND, unsigned int msg, uintptr_t w, intptr_t l, void* user)
    {
        auto* self = static_cast<PlaybackWindow*>(user);
        if (msg == VISTREL_MSG_PLAYBACK_END || msg == VISTREL_MSG_PLAYBACK_TIME || msg == VISTREL_MSG_PICTURE_SIZE)
            self->messages.push_back({msg, static_cast<intptr_t>(w), l,
                                      msg == VISTREL_MSG_PLAYBACK_TIME ? reinterpret_cast<const char*>(l) : ""});
        return 0;
    }
    // Pumps until pred holds, at most limit.
    template <typename Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // limit of 0.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pollfd p{VistrelHost_MessageFd(), POLLIN, 0};
            // Waking after 20 ms at the latest keeps the deadline and notices conditions that
            // change without a message.
            if (::poll(&p, 1, 20) > 0)
                VistrelHost_PumpMessages();
        }
        return true;
    }
    bool Ended() const
    {
        for (const auto& m : messages)
            if (m.msg == VISTREL_MSG_PLAYBACK_END)
                return true;
        return false;
    }
    std::vector<std::string> Times() const
    {
        std::vector<std::string> out;
        for (const auto& m : messages)
            if (m.msg == VISTREL_MSG_PLAYBACK_TIME)
                out.push_back(m.text);
        return out;
    }
    HWND hwnd = 0;
    std::vector<PlaybackMessage> messages;
};
