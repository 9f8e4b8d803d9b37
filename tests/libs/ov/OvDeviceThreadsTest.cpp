// Thread behaviour of the previews and callbacks; runs under ThreadSanitizer
// and AddressSanitizer too. Demo cameras at 640 x 480 keep it quick.
#include "DeviceTestSupport.h"
#include "OvTestSupport.h"

#include <atomic>
#include <thread>

namespace {

constexpr int kSmall = 2; // size index of 640 x 480 on the secondary demo camera

// Per-test callback state; the callbacks are plain functions, as in the programs.
struct Probe {
    // Counts entries, not completions: it goes up before the callback does its work, so a test can
    // read 1 while the first call is still asleep.
    std::atomic<int> calls{0};
    // Raised on entry and lowered as the last step of the callback, so 0 means no call is between
    // those two points.
    std::atomic<int> inside{0};
    std::atomic<int> overlap{0};
    std::atomic<int> slowMs{0};
    std::atomic<bool> entered{false};
    std::atomic<bool> stopInside{false};
    // Counts calls that entered after expectQuiet set the stopped flag.
    std::atomic<int> afterStop{0};
    std::atomic<bool> stopped{false};
    // Failures inside the callback are collected here, so that the test thread can assert on them
    // later.
    std::atomic<int> badCalls{0};
    // A plain function pointer carries no state of its own, so callback and tests meet in this one
    // object.
    static Probe &instance()
    {
        static Probe p;
        return p;
    }
    // Each field is cleared separately, not as one atomic step, so no preview may be running while
    // this is called.
    void reset()
    {
        calls = 0;
        inside = 0;
        overlap = 0;
        slowMs = 0;
        entered = false;
        stopInside = false;
        afterStop = 0;
        stopped = false;
        badCalls = 0;
    }
};

void frameCallback(CamDevice dev, CamImage image, int n)
{
    Probe &p = Probe::instance();
    // fetch_add returns the earlier value: 0 for a lone call, 1 if another call is still inside,
    // which counts as an overlap.
    if (p.inside.fetch_add(1) != 0)
        ++p.overlap;
    if (p.stopped.load())
        ++p.afterStop;
    // Set after inside was raised, so a test that sees entered during a slow call can rely on
    // inside being 1.
    p.entered = true;
    ++p.calls;
    // The library may be called from its own callback.
    // The state reads 0 while another thread's stop is under way.
    const int state = ovGetDevState(dev);
    if ((state != 2 && state != 0) || ovGetImageProperty(image, 1) != 640)
        ++p.badCalls;
    Held grey;
    // Results of 0 and -1 from the deskew both pass, because a frame in which no page is found
    // gives -1. The temporary array lives until the whole condition has been evaluated.
    if (ovCvtImageColor(image, 6, grey.out()) != 0 || ovDeskewImage(image, 0, std::array<int, 8>{}.data(), nullptr) < -1)
        ++p.badCalls;
    if (displayName(dev).find("&pid_") == std::string::npos)
        ++p.badCalls;
    // The sleep comes while inside is still raised, which widens the window in which an overlap or
    // an early return from stop would show.
    if (const int ms = p.slowMs.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (p.stopInside.load()) {
        // Stopping from inside does not wait for itself.
        if (ovStopPreview(dev) != 0)
            ++p.badCalls;
    }
    // Must stay last: tests take inside == 0 as proof that the callback body is finished.
    p.inside.fetch_sub(1);
}

class DeviceThreads : public ::testing::Test {
protected:
    // The shared state is cleared before the library starts, so nothing left by the previous test
    // is counted. If an ASSERT fails here, the test body is skipped but TearDown still runs.
    void SetUp() override
    {
        Probe::instance().reset();
        DeviceEvents::instance().clear();
        ASSERT_EQ(ovInitDevs(DeviceEvents::callback, nullptr), 0);
        dev = ovCreateDevice(1, 1);
        ASSERT_NE(dev, 0u);
    }
    // Also ends previews left running when an ASSERT made a test return early.
    void TearDown() override { ovDeinitDevs(); }
    // A default argument cannot name the member dev, so 0 stands for it; SetUp has made sure that
    // a real handle is not 0.
    int start(CamDevice d = 0)
    {
        return ovStartPreview(d ? d : dev, frameCallback, nullptr, nullptr, nullptr, kSmall, 2, 0, 0, 0, 2);
    }
    // After stop returned, no callback runs or starts.
    void expectQuiet(int ms = 100)
    {
        Probe &p = Probe::instance();
        // The flag goes up before inside is read: a call still running from earlier shows in
        // inside, and one that enters later shows in afterStop. It stays set until reset, so this
        // belongs after the last stop of a test.
        p.stopped = true;
        EXPECT_EQ(p.inside.load(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        EXPECT_EQ(p.afterStop.load(), 0);
    }

    // As a member it is built before SetUp calls ovInitDevs and outlives the ovDeinitDevs in
    // TearDown.
    DemoEnv env{"2"};
    CamDevice dev = 0;
};

TEST_F(DeviceThreads, HundredStartStopCyclesLeaveNoCallbackRunning)
{
    Probe &p = Probe::instance();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(start(), 0) << i;
        // Nine cycles in ten stop at once, perhaps before a first frame. The count runs on across
        // cycles: at i = 30 the wait ends when the total exceeds 3.
        if (i % 10 == 0) {
            ASSERT_TRUE(eventually([&] { return p.calls.load() > i / 10; })) << i;
        }
        ASSERT_EQ(ovStopPreview(dev), 0);
        ASSERT_EQ(p.inside.load(), 0) << i;
        ASSERT_EQ(ovGetDevState(dev), 0);
    }
    expectQuiet();
    EXPECT_EQ(p.badCalls.load(), 0);
    EXPECT_EQ(p.overlap.load(), 0);
}

TEST_F(DeviceThreads, StopDuringASlowCallbackReturnsAfterIt)
{
    Probe &p = Probe::instance();
    // A full second leaves the test time to notice the entry and call stop while the callback
    // still sleeps.
    p.slowMs = 1000;
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(eventually([&] { return p.entered.load(); }));
    ASSERT_EQ(p.inside.load(), 1); // still sleeping in the callback
    ASSERT_EQ(ovStopPreview(dev), 0);
    EXPECT_EQ(p.inside.load(), 0); // the callback had ended
    expectQuiet();
}

TEST_F(DeviceThreads, StopFromInsideTheCallbackEndsThePreviewWithoutWaitingForItself)
{
    Probe &p = Probe::instance();
    p.stopInside = true;
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(eventually([&] { return ovGetDevState(dev) == 0; }));
    // The call was counted before it stopped the preview, so this is already 1 here; a further
    // frame would have made it 2.
    EXPECT_EQ(p.calls.load(), 1);
    p.stopInside = false;
    // It starts again, and its first frame counts from 1 again.
    static std::atomic<int> firstN{0};
    // The static lets a lambda without captures, which converts to a plain function pointer, reach
    // the value. It outlives the test, so a repeated run needs this reset.
    firstN = 0;
    ASSERT_EQ(ovStartPreview(dev,
                             [](CamDevice, CamImage, int n) {
                                 int none = 0;
                                 // Stores n just while firstN is 0: frame 1 sets it, and frame 2
                                 // finds 1 and changes nothing. A failed exchange overwrites none,
                                 // hence a fresh one per call.
                                 firstN.compare_exchange_strong(none, n);
                             },
                             nullptr, nullptr, nullptr, kSmall, 2, 0, 0, 0, 2),
              0);
    EXPECT_TRUE(eventually([&] { return firstN.load() != 0; }));
    EXPECT_EQ(firstN.load(), 1);
    EXPECT_EQ(p.badCalls.load(), 0);
}

TEST_F(DeviceThreads, TwoDevicesStreamWhileOneDevicesCallbacksNeverOverlap)
{
    // The second device has its own counters because callbacks of different devices may run at the
    // same time; a shared inside count would report that as an overlap.
    static std::atomic<int> insideOther{0}, overlapOther{0}, callsOther{0};
    insideOther = overlapOther = callsOther = 0;
    const CamDevice other = ovCreateDevice(1, 0);
    ASSERT_EQ(ovStartPreview(other,
                             [](CamDevice, CamImage, int) {
                                 if (insideOther.fetch_add(1) != 0)
                                     ++overlapOther;
                                 ++callsOther;
                                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                 insideOther.fetch_sub(1);
                             },
                             nullptr, nullptr, nullptr, 2, 2, 0, 0, 0, 2),
              0);
    Probe &p = Probe::instance();
    p.slowMs = 5;
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(eventually([&] { return p.calls.load() >= 5 && callsOther.load() >= 5; }));
    EXPECT_EQ(ovStopPreview(other), 0);
    EXPECT_EQ(ovStopPreview(dev), 0);
    EXPECT_EQ(p.overlap.load(), 0);
    EXPECT_EQ(overlapOther.load(), 0);
    EXPECT_EQ(p.badCalls.load(), 0);
    ovReleaseDevice(other);
}

TEST_F(DeviceThreads, ReleaseFromAnotherThreadWaitsForTheCallback)
{
    Probe &p = Probe::instance();
    p.slowMs = 50;
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(eventually([&] { return p.entered.load(); }));
    // Starts at 1 so that 0 can come from the call alone. The join makes the plain int safe to
    // read here.
    int released = 1;
    std::thread t([&] { released = ovReleaseDevice(dev); });
    t.join();
    EXPECT_EQ(released, 0);
    expectQuiet();
    EXPECT_EQ(ovGetDevState(dev), -1);
    EXPECT_EQ(ovReleaseDevice(dev), -1);
}

TEST_F(DeviceThreads, RemovalMidStreamEndsTheCallbacksAndReportsEventTwo)
{
    Probe &p = Probe::instance();
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(eventually([&] { return p.calls.load() >= 2; }));
    // Lets the two earlier events arrive before clearing, since a late one would spoil the exact
    // comparison below.
    DeviceEvents::instance().waitFor(2);
    DeviceEvents::instance().clear();
    std::thread remover([] { ovTestRemoveDemoCamera(1); });
    const auto events = DeviceEvents::instance().waitFor(1);
    // Joined before the ASSERT, because an early return that destroys a joinable thread would
    // terminate the program.
    remover.join();
    ASSERT_EQ(events, (std::vector<std::pair<int, int>>{{1, 2}}));
    // The event comes after the last callback.
    EXPECT_EQ(p.inside.load(), 0);
    // A removed camera keeps a valid handle with state 0, whereas a released one gives -1.
    EXPECT_EQ(ovGetDevState(dev), 0);
    expectQuiet();
}

TEST_F(DeviceThreads, ManualDeliveryGivesExactlyKCallbacks)
{
    Probe &p = Probe::instance();
    // Set before the start, so that no frame arrives unasked and the counts below are exact: 5,
    // then 5 + 3 = 8.
    ASSERT_EQ(ovTestSetManualDelivery(dev, 1), 0);
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(ovTestDeliverFrames(dev, 5, 5000), 5);
    EXPECT_EQ(p.calls.load(), 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(p.calls.load(), 5);
    EXPECT_EQ(ovTestDeliverFrames(dev, 3, 5000), 3);
    EXPECT_EQ(p.calls.load(), 8);
    EXPECT_EQ(ovTestDeliverFrames(dev, 0, 100), 0);
    EXPECT_EQ(p.overlap.load(), 0);
}

TEST_F(DeviceThreads, DeinitStopsEverythingAndLaterReleasesDoNothing)
{
    static std::atomic<int> events{0}, buttons{0};
    static std::atomic<bool> deinitDone{false};
    static std::atomic<int> late{0};
    events = buttons = late = 0;
    deinitDone = false;
    // Each first call holds its callback thread until the tear-down has begun (the devices are
    // gone), so the other four of each kind are still queued then, however the threads run.
    static const auto holdUntilDeinit = [] { eventually([] { return ovGetDevCount(1) == 0; }); };
    const CamDevice other = ovCreateDevice(1, 0);
    ovInitCtrlPanel([](int) {
        if (deinitDone)
            ++late;
        // The increment and the test are one atomic step, so exactly one call holds; any later one
        // would pass straight through and raise the count.
        if (++buttons == 1)
            holdUntilDeinit();
    }, nullptr);
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(ovStartPreview(other, nullptr, nullptr,
                             [] {
                                 if (deinitDone)
                                     ++late;
                                 if (++events == 1)
                                     holdUntilDeinit();
                             },
                             nullptr, 3, 2, 0, 0, 0, 2),
              0);
    Probe &p = Probe::instance();
    ASSERT_TRUE(eventually([&] { return p.calls.load() >= 1; }));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(ovTestPressButton(i), 0);
        ASSERT_EQ(ovTestFireCameraEvent(other), 0);
    }
    // Both holding calls must be running before the tear-down; otherwise the first ones could be
    // dropped with the rest and the counts would be 0.
    ASSERT_TRUE(eventually([&] { return events.load() >= 1 && buttons.load() >= 1; }));
    ASSERT_EQ(ovDeinitDevs(), 0);
    // Set after ovDeinitDevs returned, so late catches calls that start afterwards. One that
    // slipped in during the tear-down shows in the totals of 1 instead.
    deinitDone = true;
    expectQuiet(200);
    EXPECT_EQ(late.load(), 0);
    EXPECT_EQ(events.load(), 1); // queued calls were dropped, not run late
    EXPECT_EQ(buttons.load(), 1);
    EXPECT_EQ(ovReleaseDevice(dev), -1);
    EXPECT_EQ(ovReleaseDevice(other), -1);
    EXPECT_EQ(ovGetDevCount(1), 0);
    EXPECT_EQ(ovDeinitDevs(), -1);
    // Leaves the library running, so that TearDown has something to shut down again.
    ASSERT_EQ(ovInitDevs(nullptr, nullptr), 0); // and it can be set up again
    EXPECT_EQ(ovGetDevCount(1), 2);
}

} // namespace
