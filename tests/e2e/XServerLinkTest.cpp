// A walk's own X connection ends only once the X server has taken what was sent on it. A busy X
// server that notices a client's hang-up before it read the client's last requests drops them:
// a window manager request sent just before the link closed never reached the manager, and the
// walk waited in vain for the window to change. A stand-in server, driven by the test, reads the
// link's requests in their order up to the hang-up.
#include "XServerLink.h"

#include "TestTime.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using e2e::XServerLink;

constexpr uint8_t kInternAtom = 16;
constexpr uint8_t kGetInputFocus = 43;

// What the stand-in read from its one client: each request's opcode and whether it answered it.
struct Request
{
    uint8_t opcode;
    bool answered;
};

// An X server of the test's own on a free display number (its abstract socket): it answers the
// connection's set-up and the requests a link waits on, and keeps every request it read until
// the client hung up.
class StandInServer
{
public:
    StandInServer()
    {
        for (int n = 600; n < 700 && m_display.empty(); ++n) {
            ov::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
            std::memcpy(address.sun_path + 1, path.data(), path.size()); // abstract: a leading zero
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), length) == 0
                && ::listen(fd.get(), 1) == 0) {
                m_listening = std::move(fd);
                m_display = ":" + std::to_string(n);
            }
        }
        if (!m_display.empty())
            m_thread = std::thread([this] { Serve(); });
    }
    ~StandInServer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    StandInServer(const StandInServer &) = delete;
    StandInServer &operator=(const StandInServer &) = delete;

    QString Display() const { return QString::fromStdString(m_display); }

    // The requests read until the client hung up (the server's end, bounded).
    std::vector<Request> Read()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_read;
    }
    bool HungUp() const { return m_hungUp; }

private:
    // Waits (bounded, scaled) until fd can be read.
    static bool Readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ScaledMs(10000)) > 0;
    }
    // Reads exactly size bytes; false at the hang-up or when nothing comes.
    static bool ReadAll(int fd, void *to, size_t size)
    {
        auto *at = static_cast<char *>(to);
        while (size > 0) {
            if (!Readable(fd))
                return false;
            const ssize_t n = ::read(fd, at, size);
            if (n <= 0)
                return false;
            at += n;
            size -= size_t(n);
        }
        return true;
    }
    static void Put16(std::vector<uint8_t> &b, size_t at, uint16_t v)
    {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    }
    static void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    }

    void Serve()
    {
        if (!Readable(m_listening.get()))
            return;
        const ov::UniqueFd client(::accept4(m_listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
        // The set-up: byte order, version and the lengths of the authorisation's name and data.
        std::array<uint8_t, 12> hello{};
        if (client.get() < 0 || !ReadAll(client.get(), hello.data(), hello.size()) || hello[0] != 'l')
            return;
        const auto pad = [](size_t n) { return (n + 3) & ~size_t(3); };
        std::vector<uint8_t> auth(pad(hello[6] | hello[7] << 8) + pad(hello[8] | hello[9] << 8));
        if (!auth.empty() && !ReadAll(client.get(), auth.data(), auth.size()))
            return;
        // Accepted: one screen, no vendor, no pixmap formats, no depths.
        std::vector<uint8_t> setup(80, 0);
        setup[0] = 1;
        Put16(setup, 2, 11);
        Put16(setup, 6, uint16_t((setup.size() - 8) / 4));
        Put32(setup, 12, 0x00400000); // resource id base
        Put32(setup, 16, 0x001fffff); // resource id mask
        Put16(setup, 26, 0xffff); // longest request
        setup[28] = 1; // screens
        setup[32] = setup[33] = 32;
        setup[34] = 8;
        setup[35] = 255;
        Put32(setup, 40, 0x100); // the root window
        Put16(setup, 60, 1024);
        Put16(setup, 62, 768);
        setup[78] = 24;
        if (::write(client.get(), setup.data(), setup.size()) != ssize_t(setup.size()))
            return;
        uint16_t sequence = 0;
        for (;;) {
            std::array<uint8_t, 4> head{};
            if (!ReadAll(client.get(), head.data(), head.size())) {
                m_hungUp = true;
                return;
            }
            std::vector<uint8_t> body(size_t(head[2] | head[3] << 8) * 4 - 4);
            if (!body.empty() && !ReadAll(client.get(), body.data(), body.size()))
                return;
            ++sequence;
            const bool answer = head[0] == kInternAtom || head[0] == kGetInputFocus;
            if (answer) {
                std::vector<uint8_t> reply(32, 0);
                reply[0] = 1;
                Put16(reply, 2, sequence);
                Put32(reply, 8, 0x200 + sequence); // the atom, or the focused window
                if (::write(client.get(), reply.data(), reply.size()) != ssize_t(reply.size()))
                    return;
            }
            m_read.push_back({head[0], answer});
        }
    }

    ov::UniqueFd m_listening;
    std::string m_display;
    std::vector<Request> m_read;
    bool m_hungUp = false;
    std::thread m_thread;
};

// The requests without an answer a walk sends on a link of its own just before it ends.
struct Case
{
    const char *name;
    uint8_t opcode;
    std::function<void(const XServerLink &)> send;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class XServerLinkTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(XServerLinkTest, ItsRequestsAreTakenBeforeItHangsUp)
{
    const Case &c = GetParam();
    StandInServer server;
    ASSERT_FALSE(server.Display().isEmpty()) << "no free display number";
    {
        const XServerLink link(server.Display());
        ASSERT_TRUE(link.ok());
        c.send(link);
        xcb_flush(link.c());
    }
    const std::vector<Request> read = server.Read();
    EXPECT_TRUE(server.HungUp());
    const auto sent = std::find_if(read.begin(), read.end(), [&](const Request &r) { return r.opcode == c.opcode; });
    ASSERT_NE(sent, read.end()) << "the request never came";
    // A request the server answered after it, before the hang-up: the link waited for that
    // answer, so the server had read what came before.
    EXPECT_TRUE(std::any_of(sent + 1, read.end(), [](const Request &r) { return r.answered; }))
        << "the link hung up right after its last request, which a busy server drops";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, XServerLinkTest,
    ::testing::Values(
        Case{"AMessageToTheWindowManager", 25,
             [](const XServerLink &x) {
                 xcb_client_message_event_t event{};
                 event.response_type = XCB_CLIENT_MESSAGE;
                 event.format = 32;
                 event.window = 0x00400001;
                 event.type = x.atom("_NET_WM_STATE");
                 xcb_send_event(x.c(), 0, x.screen().root,
                                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                reinterpret_cast<const char *>(&event));
             }},
        Case{"AWindowMoved", 12,
             [](const XServerLink &x) {
                 const uint32_t at[] = {40, 30};
                 xcb_configure_window(x.c(), 0x00400001, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
             }},
        Case{"APropertySet", 18,
             [](const XServerLink &x) {
                 const uint32_t value = 1;
                 xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, x.screen().root, x.atom("_E2E_MARK"),
                                     XCB_ATOM_CARDINAL, 32, 1, &value);
             }}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
