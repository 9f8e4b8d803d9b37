// Device calls over the demo cameras and a scripted camera: listing, names,
// sizes, controls, indexes, the scene itself, and the fault cases.
#include "DemoBackend.h"
#include "DemoScene.h"
#include "DeviceManager.h"
#include "DeviceTestSupport.h"
#include "FrameQueue.h"
#include "MjpegDecoder.h"
#include "OvTestSupport.h"
#include "RecordTee.h"
#include "YuyvConverter.h"

#include <ZXing/ReadBarcode.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Frames seen by the frame callback: the last one cloned, its n and a count.
struct Frames {
    // Guards the fields below. The callback fills them while a test sleeps in waitCount, which
    // gives the mutex up during the wait.
    std::mutex mutex;
    std::condition_variable cv;
    int count = 0;
    int lastN = 0;
    std::vector<int> ns;
    Held last;
    static Frames &instance()
    {
        static Frames f;
        return f;
    }
    static void callback(CamDevice, CamImage image, int n)
    {
        auto &f = instance();
        std::lock_guard lock(f.mutex);
        ++f.count;
        f.lastN = n;
        f.ns.push_back(n);
        // Keeping a clone means that what a test reads later does not depend on how long the
        // delivered image lives.
        f.last.reset(ovCloneImage(image));
        f.cv.notify_all();
    }
    void clear()
    {
        std::lock_guard lock(mutex);
        count = 0;
        lastN = 0;
        ns.clear();
        last.reset();
    }
    bool waitCount(int n, int timeoutMs = 5000)
    {
        // Counts from the last clear, so frames that came before the call are included. False
        // means the time ran out; some tests use that, with a short limit, to show that no further
        // frame comes.
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return count >= n; });
    }
    CamImage takeLast()
    {
        std::lock_guard lock(mutex);
        // The caller gets a clone of its own and has to release it, which is why callers put it in
        // a Held. The next frame can then replace the stored picture without touching it.
        return ovCloneImage(last);
    }
};

class DemoDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both logs are emptied before ovInitDevs, because the cameras present at set-up are
        // reported through the callback as arrivals; clearing afterwards could lose them.
        DeviceEvents::instance().clear();
        Frames::instance().clear();
        ASSERT_EQ(ovInitDevs(DeviceEvents::callback, nullptr), 0);
    }
    void TearDown() override
    {
        ovDeinitDevs();
        // A null name withdraws forced results, so one left behind by a test that stopped early
        // does not reach the next test.
        ovTestForceResult(nullptr, 0);
    }
    // As a member it is built before SetUp runs, so the setting is in place when ovInitDevs is
    // called. "2" stands for the built-in cameras de01 and de02, as the table in DemoConfig shows.
    DemoEnv env{"2"};
};

TEST_F(DemoDevices, ListsTwoCamerasWithModelIdsTypesAndSizesLargestFirst)
{
    ASSERT_EQ(ovGetDevCount(1), 2);
    EXPECT_EQ(ovGetDevCount(2), 0);
    // The cameras present at set-up are reported as arrivals.
    EXPECT_EQ(DeviceEvents::instance().waitFor(2), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    const int types[2] = {1, 2}, subtypes[2] = {3, 2};
    for (int i = 0; i < 2; ++i) {
        const CamDevice dev = ovCreateDevice(1, i);
        ASSERT_NE(dev, 0u);
        const std::string name = displayName(dev);
        const size_t pid = name.find("&pid_");
        ASSERT_NE(pid, std::string::npos) << name;
        // The marker "&pid_" is five characters long and the model is the four after it:
        // "usb#vid_1234&pid_abcd#1-1" gives "abcd".
        const std::string model = name.substr(pid + 5, 4);
        // Outside the model tables the programs know.
        for (const char *special : {"10a4", "0585", "0591", "08a1", "10a0", "62c0", "1050", "1510"})
            EXPECT_NE(model, special);
        EXPECT_EQ(ovGetDevOvardType(dev), types[i]);
        EXPECT_EQ(ovGetSubtype(dev), subtypes[i]);
        EXPECT_EQ(ovGetDevIndex(dev), i);
        for (int type = 1; type <= 2; ++type) {
            const int n = ovGetResolutionCountEx(dev, type);
            ASSERT_GT(n, 1);
            // Sizes are ordered by area, and strictly: two neighbours with the same number of
            // pixels would fail too.
            for (int k = 1; k < n; ++k)
                EXPECT_GT(ovGetResolutionWidthEx(dev, type, k - 1) * ovGetResolutionHeightEx(dev, type, k - 1),
                          ovGetResolutionWidthEx(dev, type, k) * ovGetResolutionHeightEx(dev, type, k));
            // Outside the list: 0.
            EXPECT_EQ(ovGetResolutionWidthEx(dev, type, n), 0);
            EXPECT_EQ(ovGetResolutionHeightEx(dev, type, -1), 0);
        }
        ovReleaseDevice(dev);
    }
    // The secondary camera has no YUY2: asking for it gives the MJPG list.
    const CamDevice second = ovCreateDevice(1, 1);
    EXPECT_EQ(ovGetResolutionCountEx(second, 1), ovGetResolutionCountEx(second, 2));
    EXPECT_EQ(ovGetResolutionWidthEx(second, 1, 0), 1920);
    ovReleaseDevice(second);
}

TEST_F(DemoDevices, NamesReportTheirLengthAndNeverPassTheCapacity)
{
    const CamDevice dev = ovCreateDevice(1, 0);
    // With no buffer the call answers the room needed, terminator included: a name of 25
    // characters gives 26.
    const int len = ovGetDevDisplayName(dev, nullptr, 0);
    const std::string full = displayName(dev);
    ASSERT_EQ(len, int(full.size()) + 1);
    struct Case {
        int capacity;
        int result;
        std::string text;
    } cases[] = {{1, 0, ""}, {5, 0, full.substr(0, 4)}, {len, 0, full}, {len + 10, 0, full}, {0, -1, "unchanged"}};
    for (const auto &c : cases) {
        // The buffer is 16 bytes longer than the name needs and filled with X, so a write past the
        // capacity shows. The check below starts at 10 or later because "unchanged" and its
        // terminator take up the first ten bytes.
        std::vector<char> buf(size_t(len + 16), 'X');
        std::strcpy(buf.data(), "unchanged");
        EXPECT_EQ(ovGetDevDisplayName(dev, buf.data(), c.capacity), c.result) << c.capacity;
        EXPECT_EQ(std::string(buf.data()), c.text) << c.capacity;
        // Nothing written past the capacity.
        for (size_t k = size_t(std::max(c.capacity, 10)); k < buf.size(); ++k)
            ASSERT_EQ(buf[k], 'X') << c.capacity;
    }
    EXPECT_GT(ovGetDevFriendlyName(dev, nullptr, 0), 1);
    ovReleaseDevice(dev);
}

TEST_F(DemoDevices, BadHandlesAndIndexesFailWithoutHarm)
{
    const CamDevice stale = ovCreateDevice(1, 0);
    ASSERT_EQ(ovReleaseDevice(stale), 0);
    const CamImage image = ovCreateImage(std::array<int, 2>{4, 4}.data(), 3, nullptr, -1, 0);
    // Three kinds of bad handle: null, one already released, and a live handle that belongs to an
    // image instead of a device.
    for (CamDevice bad : {CamDevice(0), stale, CamDevice(image)}) {
        EXPECT_EQ(ovStartPreview(bad, Frames::callback, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 2), -1);
        EXPECT_EQ(ovStopPreview(bad), -1);
        EXPECT_EQ(ovGetDevState(bad), -1);
        EXPECT_EQ(ovGetDevDisplayName(bad, nullptr, 0), -1);
        EXPECT_EQ(ovGetDevIndex(bad), -1);
        EXPECT_EQ(ovReleaseDevice(bad), -1);
        EXPECT_EQ(ovGetResolutionCountEx(bad, 2), -1);
        EXPECT_EQ(ovGetResolutionWidthEx(bad, 2, 0), 0);
        // Control queries report failure as 10001. A failure value of -1 could be mistaken for a
        // real answer, since the range of control 1 starts at -64.
        EXPECT_EQ(ovGetVideoProcAmp(bad, 1, 2), 10001);
        EXPECT_EQ(ovSetCameraControl(bad, 1, 0, 1), -1);
    }
    EXPECT_EQ(ovGetImageProperty(image, 1), 4); // the image was not touched
    ovReleaseImage(image);
    // With two cameras the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int index : {-1, 2, 100})
        EXPECT_EQ(ovCreateDevice(1, index), 0u) << index;
    EXPECT_EQ(ovCreateDevice(2, 0), 0u);
}

TEST_F(DemoDevices, PreviewStatesFirstFrameCountAndClampedSizeIndex)
{
    const CamDevice dev = ovCreateDevice(1, 0);
    EXPECT_EQ(ovGetDevState(dev), 0);
    struct Case {
        int sizeIndex, type, width;
    } cases[] = {{99, 2, 640}, {-3, 1, 1920}, {1, 1, 1280}, {2, 0, 1280}};
    for (const auto &c : cases) {
        Frames::instance().clear();
        ASSERT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, c.sizeIndex, c.type, 0, 0, 0, 2), 0);
        EXPECT_EQ(ovGetDevState(dev), 2);
        ASSERT_TRUE(Frames::instance().waitCount(2));
        Held img(Frames::instance().takeLast());
        EXPECT_EQ(width(img), c.width) << c.sizeIndex << "/" << c.type;
        EXPECT_EQ(ovStopPreview(dev), 0);
        EXPECT_EQ(ovGetDevState(dev), 0);
        // The lock is needed to read ns directly. Frame numbers start again at 1 with each
        // preview, not with the device handle.
        std::lock_guard lock(Frames::instance().mutex);
        EXPECT_EQ(Frames::instance().ns.front(), 1);
        EXPECT_EQ(Frames::instance().ns[1], 2);
    }
    EXPECT_EQ(ovStopPreview(dev), 0); // a stopped preview stops again
    ASSERT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, 3, 2, 0, 0, 0, 2), 0);
    // A running preview has to be stopped before the next start; a second start is refused.
    EXPECT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, 3, 2, 0, 0, 0, 2), -1);
    EXPECT_EQ(ovPausePreview(dev), 0);
    EXPECT_EQ(ovGetDevState(dev), 3);
    // Unlike a second stop, a second pause fails. The states seen here are 0 stopped, 2 running
    // and 3 paused.
    EXPECT_EQ(ovPausePreview(dev), -1);
    EXPECT_EQ(ovResumePreview(dev), 0);
    EXPECT_EQ(ovGetDevState(dev), 2);
    EXPECT_EQ(ovGetFrameRate(dev), 30);
    ovReleaseDevice(dev);
}

TEST_F(DemoDevices, ControlsAnswerRangesClampAndKeepValueOnManualZero)
{
    const CamDevice doc = ovCreateDevice(1, 0), cam = ovCreateDevice(1, 1);
    // (device, proc-amp or camera control, id, query) -> answer
    struct Query {
        CamDevice dev;
        bool procAmp;
        // Query 1 asks for the low end of the range, 2 for the high end and 4 for the present
        // value. Query 3 gets 10001, and so do controls the camera does not have.
        int id, query, answer;
    } queries[] = {
        {doc, true, 1, 1, -64},     {doc, true, 1, 2, 64},      {doc, true, 1, 4, 0},     {doc, true, 2, 4, 32},
        {doc, true, 5, 2, 100},     {doc, true, 6, 1, 72},      {doc, true, 11, 2, 10001}, {doc, true, 14, 1, 10001},
        {doc, true, 3, 2, 10001},   {doc, true, 1, 3, 10001},   {doc, false, 1, 1, 3},    {doc, false, 7, 2, 1023},
        {cam, false, 7, 2, 10001},  {doc, false, 2, 2, 10001},
    };
    for (const auto &q : queries)
        EXPECT_EQ(q.procAmp ? ovGetVideoProcAmp(q.dev, q.id, q.query) : ovGetCameraControl(q.dev, q.id, q.query),
                  q.answer)
            << q.procAmp << " " << q.id << " " << q.query;

    // Values outside the range are clamped and the call still succeeds: 500 becomes 64, and -5 for
    // control 2 becomes 0. A control the camera lacks, such as 12, fails instead.
    EXPECT_EQ(ovSetVideoProcAmp(doc, 1, 500, 0), 0);
    EXPECT_EQ(ovGetVideoProcAmp(doc, 1, 4), 64);
    EXPECT_EQ(ovSetVideoProcAmp(doc, 2, -5, 0), 0);
    EXPECT_EQ(ovGetVideoProcAmp(doc, 2, 4), 0);
    EXPECT_EQ(ovSetVideoProcAmp(doc, 12, 60, 0), -1);
    // Exposure: manual 0 is below the range and keeps the value; 99999 clamps.
    EXPECT_EQ(ovSetCameraControl(doc, 1, 100, 0), 0);
    EXPECT_EQ(ovSetCameraControl(doc, 1, 0, 0), 0);
    EXPECT_EQ(ovGetCameraControl(doc, 1, 4), 100);
    EXPECT_EQ(ovSetCameraControl(doc, 1, 99999, 0), 0);
    EXPECT_EQ(ovGetCameraControl(doc, 1, 4), 2047);
    EXPECT_EQ(ovSetCameraControl(doc, 1, 0, 1), 0);
    // The second camera has no camera control 7, as the 10001 in the table shows, so both ways of
    // using it fail.
    EXPECT_EQ(ovSetCameraControl(cam, 7, 0, 1), -1);
    EXPECT_EQ(ovSetAfactive(doc), 0);
    EXPECT_EQ(ovSetAfactive(cam), -1);
    ovReleaseDevice(doc);
    ovReleaseDevice(cam);
}

double meanGrey(CamImage img)
{
    Held grey;
    // Conversion 6 gives one grey byte per pixel. Reading through px keeps row padding out of the
    // sum.
    EXPECT_EQ(ovCvtImageColor(img, 6, grey.out()), 0);
    double sum = 0;
    for (int y = 0; y < height(grey); ++y)
        for (int x = 0; x < width(grey); ++x)
            sum += *px(grey, x, y);
    return sum / (double(width(grey)) * height(grey));
}

double greySpread(CamImage img)
{
    Held grey;
    EXPECT_EQ(ovCvtImageColor(img, 6, grey.out()), 0);
    std::vector<int> v;
    // Every third pixel in both directions is sampled. The result is the distance between the 5th
    // and 95th percentiles, so a few extreme pixels cannot set it: of 1000 sorted samples it is
    // v[950] - v[50].
    for (int y = 0; y < height(grey); y += 3)
        for (int x = 0; x < width(grey); x += 3)
            v.push_back(*px(grey, x, y));
    std::sort(v.begin(), v.end());
    return v[v.size() * 95 / 100] - v[v.size() * 5 / 100];
}

TEST_F(DemoDevices, BrightnessAndContrastShowInThePicture)
{
    const CamDevice dev = ovCreateDevice(1, 1);
    // With manual delivery a frame comes when the test asks for it, so a control set between two
    // requests is known to apply to the second.
    ASSERT_EQ(ovTestSetManualDelivery(dev, 1), 0);
    ASSERT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, 2, 2, 0, 0, 0, 2), 0);
    auto frame = [&] {
        EXPECT_EQ(ovTestDeliverFrames(dev, 1, 5000), 1);
        // The picture is taken without waiting: the callback has to have run by the time
        // ovTestDeliverFrames returns.
        return Held(Frames::instance().takeLast());
    };
    const Held base = frame();
    ovSetVideoProcAmp(dev, 1, 50, 0);
    const Held bright = frame();
    // Brightness goes back to 0 first, so that the next frame differs from the base in contrast
    // alone.
    ovSetVideoProcAmp(dev, 1, 0, 0);
    ovSetVideoProcAmp(dev, 2, 10, 0);
    const Held flat = frame();
    EXPECT_GT(meanGrey(bright), meanGrey(base) + 25);
    EXPECT_LT(greySpread(flat), greySpread(base) * 0.5);
    ovReleaseDevice(dev);
}

TEST_F(DemoDevices, FrameShowsAReadableQrCodeAndAPageWithFindableCorners)
{
    const CamDevice dev = ovCreateDevice(1, 0);
    ASSERT_EQ(ovTestSetManualDelivery(dev, 1), 0);
    // YUYV 1920 x 1080 and MJPEG 1280 x 720: both conversions.
    for (auto [type, size] : {std::pair{1, 0}, std::pair{2, 2}}) {
        ASSERT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, size, type, 0, 0, 0, 2), 0);
        ASSERT_EQ(ovTestDeliverFrames(dev, 1, 5000), 1);
        Held img(Frames::instance().takeLast());
        // The preview has to stop before the next round, because starting a running one is
        // refused. The clone in img stays usable afterwards.
        ovStopPreview(dev);
        const int w = width(img), h = height(img);
        Held grey;
        ASSERT_EQ(ovCvtImageColor(img, 6, grey.out()), 0);
        // The view points into the pixels of grey without copying them, so grey has to outlive it.
        // The stride is passed because rows may be padded.
        const ZXing::ImageView view(ovGetImageData(grey), w, h, ZXing::ImageFormat::Lum, stride(grey));
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        const ZXing::Result r = ZXing::ReadBarcode(view, hints);
        ASSERT_TRUE(r.isValid()) << w << "x" << h;
        EXPECT_EQ(r.text(), L"LUMARO DEMO PAGE 1");

        // Four corners as x, y pairs, in the order of DemoScene::pageCorners. Each may be off by
        // 2% of the width: 38.4 pixels at 1920 and 25.6 at 1280.
        int pts[8];
        ASSERT_EQ(ovDeskewImage(img, 0, pts, nullptr), 0);
        const auto expected = ov::DemoScene::pageCorners(w, h, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(std::hypot(pts[2 * i] - expected[size_t(i)].x, pts[2 * i + 1] - expected[size_t(i)].y),
                      0.02 * w)
                << "corner " << i << " at " << w << "x" << h;
    }
    ovReleaseDevice(dev);
}

TEST_F(DemoDevices, TurnedPageMovesThenSettlesOnAnotherPage)
{
    const CamDevice dev = ovCreateDevice(1, 1);
    ASSERT_EQ(ovTestSetManualDelivery(dev, 1), 0);
    ASSERT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, 2, 2, 0, 0, 0, 2), 0);
    // Entries 0 and 1 are taken before the turn, 2 to 11 after it.
    std::vector<Held> seq;
    auto next = [&] {
        EXPECT_EQ(ovTestDeliverFrames(dev, 1, 5000), 1);
        seq.emplace_back(Frames::instance().takeLast());
    };
    next();
    next();
    EXPECT_LT(ovCompareImage(seq[0], seq[1]), 10); // a still page: light noise only
    ovTestTurnPage(dev);
    for (int i = 0; i < 10; ++i)
        next();
    int moving = 0;
    // Four pairs are compared, from frames 1 and 2 to frames 4 and 5, and three of them have to
    // show clear movement.
    for (size_t i = 2; i < 6; ++i)
        moving += ovCompareImage(seq[i - 1], seq[i]) >= 20;
    EXPECT_GE(moving, 3);
    // By now the page has to lie still: the pairs ending in frames 9, 10 and 11 may differ by
    // noise alone. The pairs ending in 6, 7 and 8 are left unchecked, so the exact moment of
    // settling stays open.
    for (size_t i = 9; i < seq.size(); ++i)
        EXPECT_LT(ovCompareImage(seq[i - 1], seq[i]), 10) << i;
    EXPECT_GE(ovCompareImage(seq[0], seq.back()), 10); // another page now lies there
    ovReleaseDevice(dev);
}

TEST_F(DemoDevices, RemovalFreesTheIndexAndArrivalTakesTheLowestFree)
{
    ASSERT_EQ(ovTestAddDemoCamera("0585", 2), 2);
    const CamDevice first = ovCreateDevice(1, 0);
    // The two arrivals from set-up and this one have to be in before the log is cleared, or a late
    // one would mix with the events of the removal.
    DeviceEvents::instance().waitFor(3);
    DeviceEvents::instance().clear();
    ASSERT_EQ(ovTestRemoveDemoCamera(0), 0);
    EXPECT_EQ(DeviceEvents::instance().waitFor(1), (std::vector<std::pair<int, int>>{{0, 2}}));
    // The count reaches up to the highest index in use, not the number of cameras: two are left,
    // yet it is 3. A loop over it can therefore meet an index for which ovCreateDevice gives 0.
    EXPECT_EQ(ovGetDevCount(1), 3); // index 0 is free, 1 and 2 stay
    EXPECT_EQ(ovCreateDevice(1, 0), 0u);
    // A handle made before the removal still has to be released, as happens at the end. Until then
    // it reports index -1 and state 0, and it refuses a preview.
    EXPECT_EQ(ovGetDevIndex(first), -1);
    EXPECT_EQ(ovGetDevState(first), 0);
    EXPECT_EQ(ovStartPreview(first, Frames::callback, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 2), -1);
    const CamDevice third = ovCreateDevice(1, 2);
    EXPECT_NE(displayName(third).find("&pid_0585"), std::string::npos);
    // The freed index 0 is taken first; with 1 and 2 still in use the next camera gets 3. The
    // model may be given in capitals, but the display name carries it in lower case.
    EXPECT_EQ(ovTestAddDemoCamera("10A4", 1), 0);
    EXPECT_EQ(ovTestAddDemoCamera("10A4", 1), 3);
    EXPECT_EQ(DeviceEvents::instance().waitFor(3),
              (std::vector<std::pair<int, int>>{{0, 2}, {0, 1}, {3, 1}}));
    const CamDevice back = ovCreateDevice(1, 0);
    EXPECT_NE(displayName(back).find("&pid_10a4"), std::string::npos);
    EXPECT_EQ(ovGetDevOvardType(back), 1);
    for (CamDevice d : {first, third, back})
        EXPECT_EQ(ovReleaseDevice(d), 0);
    // A model of three characters and a type of 4 are both refused.
    EXPECT_EQ(ovTestAddDemoCamera("10a", 1), -1);
    EXPECT_EQ(ovTestAddDemoCamera("10a4", 4), -1);
}

TEST_F(DemoDevices, ButtonsCameraEventsResizeSizeForcedResultsAndCallLog)
{
    // The callbacks are plain function pointers, so their lambdas cannot capture; static variables
    // can be used without that. They keep their values if the test is repeated in one process,
    // hence the resets. They are atomic because a callback may write while the test polls.
    static std::atomic<int> lastButton{0}, cameraEvents{0};
    lastButton = 0;
    cameraEvents = 0;
    ovInitCtrlPanel([](int b) { lastButton = b; }, nullptr);
    ASSERT_EQ(ovTestPressButton(8), 0);
    EXPECT_TRUE(eventually([] { return lastButton.load() == 8; }));

    const CamDevice dev = ovCreateDevice(1, 0);
    EXPECT_EQ(ovTestFireCameraEvent(dev), -1); // not previewing
    ASSERT_EQ(ovStartPreview(dev, nullptr, nullptr, [] { ++cameraEvents; }, nullptr, 3, 2, 0, 0, 0, 2), 0);
    ASSERT_EQ(ovTestFireCameraEvent(dev), 0);
    EXPECT_TRUE(eventually([] { return cameraEvents.load() == 1; }));

    int w = 0, h = 0;
    // Fails until a size has been set for the device, then answers 0 and fills in both numbers.
    EXPECT_EQ(ovHasResizeResolution(dev, &w, &h), -1);
    ovTestSetResizeResolution(dev, 4208, 3120);
    EXPECT_EQ(ovHasResizeResolution(dev, &w, &h), 0);
    // Width and height are folded into one number, 42083120, so a single check covers both.
    EXPECT_EQ(w * 10000 + h, 4208 * 10000 + 3120);

    ovTestClearCallLog();
    // The forced call returns -1 without stopping the preview, but it still goes into the call
    // log.
    ovTestForceResult("ovStopPreview", -1);
    EXPECT_EQ(ovStopPreview(dev), -1);
    EXPECT_EQ(ovGetDevState(dev), 2); // forced: nothing done
    ovTestForceResult(nullptr, 0);
    EXPECT_EQ(ovStopPreview(dev), 0);
    // As with the names, a call without a buffer answers the room needed, which sizes the vector
    // for the second call.
    std::vector<char> log(size_t(ovTestGetCallLog(nullptr, 0)));
    ASSERT_EQ(ovTestGetCallLog(log.data(), int(log.size())), 0);
    // Three lines are expected: the forced stop, the state query and the real stop. The ovTest
    // calls made in between leave no entry.
    const std::string expected = "ovStopPreview(" + std::to_string(dev) + ")\novGetDevState(" + std::to_string(dev) +
                                 ")\novStopPreview(" + std::to_string(dev) + ")\n";
    EXPECT_EQ(std::string(log.data()), expected);
    ovReleaseDevice(dev);
}

TEST(DemoConfig, MalformedSettingsAreRefusedWholeNamingTheEntry)
{
    struct Case {
        const char *text;
        bool ok;
        std::vector<std::pair<std::string, int>> cameras; // model, type
        const char *named;
    } cases[] = {
        {"2", true, {{"de01", 1}, {"de02", 2}}, ""},
        {" 3 ", true, {{"de01", 1}, {"de02", 2}, {"de03", 2}}, ""},
        {"10a4:1,0585:2", true, {{"10a4", 1}, {"0585", 2}}, ""},
        {"10A4:3", true, {{"10A4", 3}}, ""},
        {"0", false, {}, "\"0\""},
        {"17", false, {}, "\"17\""},
        {"10a4:1,0585:4", false, {}, "0585:4"},
        {"10a4:1,xyz1:2", false, {}, "xyz1:2"},
        {"10a4", false, {}, "10a4"},
        {"10a4:1,,0585:2", false, {}, "\"\""},
        {"", false, {}, "\"\""},
    };
    for (const auto &c : cases) {
        std::vector<ov::DemoBackend::Entry> entries;
        std::string error;
        EXPECT_EQ(ov::DemoBackend::parse(c.text, entries, error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(error.find(c.named), std::string::npos) << c.text << ": " << error;
            continue;
        }
        ASSERT_EQ(entries.size(), c.cameras.size()) << c.text;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].model, c.cameras[i].first);
            EXPECT_EQ(entries[i].type, c.cameras[i].second);
        }
    }
    // Refused whole through the library too: no camera at all.
    DemoEnv env("10a4:1,zz:2");
    // ovInitDevs still returns 0 when the setting is refused, so the message on stderr is what
    // tells the user why there is no camera.
    testing::internal::CaptureStderr();
    ASSERT_EQ(ovInitDevs(nullptr, nullptr), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ovGetDevCount(1), 0);
    EXPECT_NE(err.find("zz:2"), std::string::npos) << err;
    // This test has no fixture, so it closes the library itself.
    ovDeinitDevs();
}

// A scripted camera for the fault cases.
class ScriptedDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library's log goes to this test's own folder.
        ASSERT_TRUE(logDir.isValid());
        // Set before the library is initialised, so that what it logs from then on lands where
        // logLines looks, in ov/ov.log below this folder.
        setenv("XDG_STATE_HOME", logDir.path().toUtf8().constData(), 1);
        ov::CameraInfo info;
        info.displayName = "usb#vid_1234&pid_abcd#1-1";
        info.friendlyName = "Scripted";
        info.type = 1;
        info.mjpeg = {{64, 48, 30}};
        info.yuyv = {{64, 48, 30}};
        // The test shares the camera with the backend, so it can push frames and change its state
        // while the library streams from it.
        cam = std::make_shared<ScriptedCamera>("scripted", info);
        DeviceEvents::instance().clear();
        Frames::instance().clear();
        // Initialising the manager directly lets the test supply its own backend; ovInitDevs takes
        // no such argument.
        ASSERT_EQ(ov::DeviceManager::instance().init(DeviceEvents::callback,
                                                     std::make_unique<FixedBackend>(
                                                         std::vector<std::shared_ptr<ov::CameraSource>>{cam})),
                  0);
        dev = ovCreateDevice(1, 0);
        ASSERT_NE(dev, 0u);
        // The arrival from set-up is awaited and then cleared, so the tests find just the events
        // they cause themselves.
        DeviceEvents::instance().waitFor(1);
        DeviceEvents::instance().clear();
    }
    void TearDown() override
    {
        ovDeinitDevs();
        unsetenv("XDG_STATE_HOME");
    }

    static std::vector<uint8_t> jpeg(uint8_t level)
    {
        std::vector<uint8_t> bgr(64 * 48 * 3, level);
        tjhandle tj = tjInitCompress();
        unsigned char *out = nullptr;
        unsigned long size = 0;
        // With a null output and size 0 TurboJPEG allocates the buffer itself, so it has to be
        // freed with tjFree once the bytes are copied. A flat picture keeps its level closely
        // through the compression.
        tjCompress2(tj, bgr.data(), 64, 64 * 3, 48, TJPF_BGR, &out, &size, TJSAMP_422, 90, 0);
        std::vector<uint8_t> v(out, out + size);
        tjFree(out);
        tjDestroy(tj);
        return v;
    }
    static ScriptedCamera::Step frame(std::vector<uint8_t> bytes, int format = 2)
    {
        ScriptedCamera::Step s;
        // Format 1 is YUYV and 2 MJPEG. The size is the one SetUp lists for the camera, whatever
        // the bytes hold.
        s.format = format;
        s.width = 64;
        s.height = 48;
        s.bytes = std::move(bytes);
        return s;
    }

    int logLines(const std::string &text) const
    {
        // If the log does not exist, the first getline fails and the count is 0.
        std::ifstream in(logDir.path().toStdString() + "/ov/ov.log");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(text) != std::string::npos;
        return n;
    }

    // A new folder for each test, so the line counts start from zero.
    QTemporaryDir logDir;
    std::shared_ptr<ScriptedCamera> cam;
    CamDevice dev = 0;
};

TEST_F(ScriptedDevice, DamagedFramesAreDroppedAndStreamingGoesOn)
{
    ASSERT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 2), 0);
    std::vector<uint8_t> good = jpeg(200), truncated = good, corrupt = good, wrongSize;
    truncated.resize(good.size() / 2);
    // The last two bytes, the end marker, stay in place, so looking at the end of the data does
    // not reveal this damage.
    for (size_t i = good.size() / 2; i < good.size() - 2; i += 7)
        corrupt[i] = 0xFF; // markers in the middle of the scan
    {
        // A whole JPEG of 32 x 32. It would decode on its own, but it does not fit the 64 x 48 of
        // the stream and has to be dropped.
        std::vector<uint8_t> bgr(32 * 32 * 3, 100);
        tjhandle tj = tjInitCompress();
        unsigned char *out = nullptr;
        unsigned long size = 0;
        tjCompress2(tj, bgr.data(), 32, 96, 32, TJPF_BGR, &out, &size, TJSAMP_422, 90, 0);
        wrongSize.assign(out, out + size);
        tjFree(out);
        tjDestroy(tj);
    }
    // Nine frames are pushed and three are whole. Five damaged ones follow the first and one more
    // comes before the last, which makes two bursts and so two log lines, not six.
    cam->push(frame(good));
    cam->push(frame(truncated));
    cam->push(frame(corrupt));
    cam->push(frame(wrongSize));
    cam->push(frame({0xFF, 0xD8}));
    cam->push(frame(std::vector<uint8_t>(100, 0), 1)); // a short YUYV frame
    cam->push(frame(jpeg(60)));
    cam->push(frame(truncated)); // a second burst
    cam->push(frame(jpeg(60)));
    ASSERT_TRUE(Frames::instance().waitCount(3));
    // Waiting in vain for a fourth frame shows that no damaged one slipped through.
    EXPECT_FALSE(Frames::instance().waitCount(4, 200));
    Held last(Frames::instance().takeLast());
    // Only the whole frames came through, in order.
    EXPECT_NEAR(px(last, 10, 10)[0], 60, 3);
    {
        std::lock_guard lock(Frames::instance().mutex);
        // Dropped frames use up no number, so the callback sees 1, 2, 3 without gaps.
        EXPECT_EQ(Frames::instance().ns, (std::vector<int>{1, 2, 3}));
    }
    // One log line per burst of damaged frames.
    EXPECT_EQ(logLines("damaged frame dropped"), 2);
}

TEST_F(ScriptedDevice, UnplugMidStreamEndsThePreviewAndReportsTheRemoval)
{
    ASSERT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 2), 0);
    cam->push(frame(jpeg(100)));
    ASSERT_TRUE(Frames::instance().waitCount(1));
    // This step stands for pulling the plug while the stream runs. The device has to report the
    // removal, event 2 for index 0, and fall back to state 0.
    ScriptedCamera::Step gone;
    gone.kind = ScriptedCamera::Step::Gone;
    cam->push(gone);
    EXPECT_EQ(DeviceEvents::instance().waitFor(1), (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(ovGetDevState(dev), 0);
    // A frame pushed after the removal must not reach the callback.
    cam->push(frame(jpeg(100)));
    EXPECT_FALSE(Frames::instance().waitCount(2, 200));
    EXPECT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 2), -1);
    EXPECT_EQ(ovReleaseDevice(dev), 0);
}

TEST_F(ScriptedDevice, BusyCameraRefusesThePreview)
{
    cam->busy = true;
    EXPECT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 2), -1);
    EXPECT_EQ(logLines("camera busy"), 1);
    EXPECT_EQ(ovGetDevState(dev), 0);
    // The refusal leaves nothing behind: once the camera is free, the same handle can start.
    cam->busy = false;
    EXPECT_EQ(ovStartPreview(dev, Frames::callback, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 2), 0);
}

// A frame callback the test holds up: it records the level of each picture it is given and
// waits in the first until the test lets it go.
struct HeldCallback {
    std::mutex mutex;
    std::condition_variable cv;
    // Set on the first call, so the test knows that the program is now held in its callback.
    bool entered = false;
    bool open = false;
    std::vector<int> levels;
    static HeldCallback &instance()
    {
        static HeldCallback h;
        return h;
    }
    static void callback(CamDevice, CamImage image, int)
    {
        auto &h = instance();
        std::unique_lock lock(h.mutex);
        h.levels.push_back(ovGetImageData(image)[0]);
        h.entered = true;
        h.cv.notify_all();
        // The wait gives the mutex up, so the test can read the levels and set open. Once open is
        // set, later calls pass straight through. The time limit keeps a failed test from hanging
        // here.
        h.cv.wait_for(lock, Scaled(std::chrono::seconds(30)), [&] { return h.open; });
    }
};

// The format of the frames: 1 YUYV, 2 MJPEG.
class HeldProgram : public ScriptedDevice, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ScriptedDevice::SetUp();
        // The instance is shared by the tests in the process, so what the last one left has to go
        // before a preview starts.
        auto &h = HeldCallback::instance();
        std::lock_guard lock(h.mutex);
        h.entered = h.open = false;
        h.levels.clear();
    }
    void TearDown() override
    {
        {
            // The callback has to be let go before the base class closes the library, or a held
            // one could block that. The inner block gives the mutex back first, because the
            // callback needs it to leave its wait.
            auto &h = HeldCallback::instance();
            std::lock_guard lock(h.mutex);
            h.open = true;
            h.cv.notify_all();
        }
        ScriptedDevice::TearDown();
    }
    // Frame i: a flat picture of its own level, taken i frames after start.
    ScriptedCamera::Step numbered(int i, std::chrono::steady_clock::time_point start) const
    {
        // Steps of 12 keep neighbouring frames apart even after lossy compression. Frame 0 has
        // level 20 and frame 16 has 212; from frame 20 on the value would pass 255 and wrap.
        const uint8_t level = uint8_t(20 + 12 * i);
        std::vector<uint8_t> bytes;
        if (GetParam() == 1) {
            bytes.resize(64 * 48 * 2);
            for (size_t b = 0; b < bytes.size(); b += 2) {
                bytes[b] = level;
                // The second byte of each pair is colour; 128 is neutral and makes the picture
                // grey.
                bytes[b + 1] = 128;
            }
        } else {
            bytes = jpeg(level);
        }
        ScriptedCamera::Step s = frame(std::move(bytes), GetParam());
        // About 30 frames a second: frame 16 is stamped 528 ms after the start.
        s.at = start + std::chrono::milliseconds(33 * i);
        return s;
    }
    // The blue of the step's picture as the library converts it.
    static int levelOf(const ScriptedCamera::Step &s)
    {
        // Expected values come from the library's own converters, so the test need not assume how
        // a level maps to blue.
        std::vector<uint8_t> bgr(64 * 48 * 3);
        if (s.format == 1)
            ov::YuyvConverter::toBgr(s.bytes.data(), 64 * 2, 64, 48, bgr.data(), 64 * 3);
        else
            EXPECT_TRUE(ov::MjpegDecoder().decode(s.bytes.data(), s.bytes.size(), 64, 48, bgr.data(), 64 * 3));
        return bgr[0];
    }
};

TEST_P(HeldProgram, TheCameraLosesNoFrameTheRecordingGetsEachAsItCameAndTheViewTheNewest)
{
    // The ring holds four buffers and 17 frames follow, so the run succeeds only if buffers come
    // back while the callback is held.
    cam->buffers = 4;
    auto recording = std::make_shared<ov::FrameQueue>();
    recording->setRecording(true);
    // Attached before the preview starts, so that frame 0 is recorded as well.
    ov::RecordTee::instance().attach(dev, cam, recording);
    ASSERT_EQ(ovStartPreview(dev, HeldCallback::callback, nullptr, nullptr, nullptr, 0, GetParam(), 0, 0, 0, 2), 0);
    const auto start = std::chrono::steady_clock::now();
    constexpr int kFrames = 17;
    ASSERT_TRUE(cam->deliver(numbered(0, start)));
    {
        auto &h = HeldCallback::instance();
        // The test goes on once the callback has been entered; from here until open is set, the
        // view cannot move.
        std::unique_lock lock(h.mutex);
        ASSERT_TRUE(h.cv.wait_for(lock, Scaled(std::chrono::seconds(10)), [&] { return h.entered; }));
    }
    // The program is busy in its callback; the camera goes on taking frames, each once the one
    // before is back in its ring.
    for (int i = 1; i < kFrames; ++i) {
        EXPECT_TRUE(cam->deliver(numbered(i, start))) << "frame " << i;
        ASSERT_TRUE(cam->waitIdle(std::chrono::seconds(10))) << "frame " << i << " was never given back";
    }
    EXPECT_EQ(cam->dropped, 0);
    // The last frame waits for the view with the others (a buffer goes back before its copy is
    // queued): alone, after the ones before were shown, the view would rightly pass it over.
    ASSERT_TRUE(cam->waitReading(std::chrono::seconds(10)));
    std::vector<int> shown;
    const int newest = levelOf(numbered(kFrames - 1, start));
    {
        auto &h = HeldCallback::instance();
        std::unique_lock lock(h.mutex);
        h.open = true;
        h.cv.notify_all();
        // The newest level has to arrive through a later call, since the first one brought frame
        // 0. The levels are copied under the same lock.
        ASSERT_TRUE(h.cv.wait_for(lock, Scaled(std::chrono::seconds(10)),
                                  [&] { return h.levels.size() > 1 && h.levels.back() == newest; }));
        shown = h.levels;
    }
    // Detached before the queue is read out, so nothing is added during the count.
    ov::RecordTee::instance().detach(recording);
    // The recording has every frame as the camera gave it, in order, each with its time.
    int recorded = 0;
    // The window from the clock's zero to an hour after the start covers the time of each frame;
    // the loop ends when take has nothing more to give.
    const auto before = std::chrono::steady_clock::time_point{}, after = start + std::chrono::hours(1);
    while (auto f = recording->take(before, after)) {
        // Built again from the same number and start, the step has the same bytes and time as the
        // one delivered, so no copies need to be kept.
        const ScriptedCamera::Step step = numbered(recorded, start);
        EXPECT_EQ(f->at, step.at) << "frame " << recorded;
        // The queue's buffer may be longer than the frame, so the size is a lower bound and the
        // comparison covers the frame's own bytes.
        EXPECT_TRUE(f->data.size() >= step.bytes.size() &&
                    std::equal(step.bytes.begin(), step.bytes.end(), f->data.begin()))
            << "frame " << recorded;
        recording->release(std::move(f));
        ++recorded;
    }
    EXPECT_EQ(recorded, kFrames);
    // The view gave way: it skipped the frames more than one behind the newest.
    EXPECT_EQ(shown.front(), levelOf(numbered(0, start)));
    EXPECT_EQ(shown.back(), newest);
    // At most four of the 17 frames are shown, while the recording above got all of them.
    EXPECT_LE(shown.size(), 4u);
}

// Names the two runs Yuyv and Mjpeg instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Formats, HeldProgram, ::testing::Values(1, 2),
                         [](const auto &info) { return std::string(info.param == 1 ? "Yuyv" : "Mjpeg"); });

} // namespace
