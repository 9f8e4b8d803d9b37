// The compositor watch of a running application on a real X server: xcompmgr starting and
// stopping is told once each way, from the display's own selection notices.
#include "Compositor.h"
#include "CompositorWatch.h"
#include "PrivateDisplay.h"
#include "SelectedTests.h"
#include "TestTime.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Points at the display that main owns on its stack; it is set before the tests run and cleared
// once they are done, so only test bodies may use it.
PrivateDisplay *g_display = nullptr;

TEST(CompositorWatch, TellsEachComingAndGoingOnce)
{
    CompositorWatch watch;
    ASSERT_FALSE(watch.Running());
    QSignalSpy changes(&watch, &CompositorWatch::Changed);
    for (bool start : {true, false, true, false}) {
        SCOPED_TRACE(start ? "start" : "stop");
        const qsizetype before = changes.size();
        if (start)
            ASSERT_TRUE(g_display->StartCompositor());
        else
            g_display->StopCompositor();
        // The wait runs the Qt event loop, through which the watch's signal can arrive while the
        // test waits.
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() > before; }, ScaledMs(10000))) << "not told";
        // The wait ends at one or more new signals; this demands exactly one, so a change told
        // twice by then fails.
        ASSERT_EQ(changes.size(), before + 1);
        EXPECT_EQ(changes.last().at(0).toBool(), start);
        EXPECT_EQ(watch.Running(), start);
        EXPECT_EQ(Compositor::IsRunning(), start);
    }
}

// Asking again tells only a change.
TEST(CompositorWatch, RecheckTellsOnlyAChange)
{
    CompositorWatch watch;
    QSignalSpy changes(&watch, &CompositorWatch::Changed);
    const bool now = watch.Running();
    // Starting from now, the four rechecks see same, changed, same, changed: two signals, carrying
    // !now and then now.
    for (bool forced : {now, !now, !now, now}) {
        Compositor::SetOverride(forced);
        watch.Recheck();
    }
    Compositor::SetOverride(std::nullopt);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(0).at(0).toBool(), !now);
    EXPECT_EQ(changes.at(1).at(0).toBool(), now);
}

} // namespace

int main(int argc, char **argv)
{
    PrivateDisplay display("640x480", false);
    if (!display.Ready()) {
        std::fprintf(stderr, "no private X display\n");
        return 1;
    }
    g_display = &display;
    // Qt picks its platform plugin while QGuiApplication is constructed, so this must be set
    // first.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int rc = 0;
    {
        // The inner block destroys the application before the display it is connected to.
        QGuiApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RunSelectedTests();
    }
    g_display = nullptr;
    return rc;
}
