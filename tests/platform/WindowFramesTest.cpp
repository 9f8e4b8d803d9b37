// A hidden window still shows while the window manager's frame around it stays mapped: a
// picture of the screen must wait for the frame, not only for the window.
#include "WindowFrames.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <memory>

namespace {
struct Disconnect {
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};

struct Case {
    const char *name;
    bool clientMapped;
    bool frameMapped;
    bool backAtRoot; // the manager let go of the window
    bool gone;
};

class WindowFramesTest : public ::testing::TestWithParam<Case>
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    static inline std::unique_ptr<XvfbServer> server;
};

TEST_P(WindowFramesTest, AWindowIsGoneOnlyWithItsFrame)
{
    const Case &c = GetParam();
    ASSERT_TRUE(server->Ready());
    std::unique_ptr<xcb_connection_t, Disconnect> x(xcb_connect(server->Display().c_str(), nullptr));
    ASSERT_FALSE(xcb_connection_has_error(x.get()));
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data;

    // A frame as a manager makes one, holding the program's window.
    const xcb_window_t frame = xcb_generate_id(x.get());
    const xcb_window_t client = xcb_generate_id(x.get());
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, frame, screen->root, 10, 10, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, client, frame, 0, 20, 300, 180, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(x.get(), client);
    xcb_map_window(x.get(), frame);
    if (!c.clientMapped)
        xcb_unmap_window(x.get(), client);
    if (!c.frameMapped)
        xcb_unmap_window(x.get(), frame);
    if (c.backAtRoot)
        xcb_reparent_window(x.get(), client, screen->root, 10, 30);
    xcb_flush(x.get());

    EXPECT_EQ(WindowFrames::WaitGone(x.get(), {client}, std::chrono::milliseconds(50)), c.gone);
}

INSTANTIATE_TEST_SUITE_P(
    States, WindowFramesTest,
    ::testing::Values(Case{"Shown", true, true, false, false},
                      Case{"HiddenInAShownFrame", false, true, false, false},
                      Case{"HiddenWithItsFrame", false, false, false, true},
                      Case{"InAnIconifiedFrame", true, false, false, true},
                      Case{"HiddenAndLetGo", false, true, true, true}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
} // namespace
