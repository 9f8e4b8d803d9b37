// Finding the cameras, the main camera, previews, hot-plug and device changes.
#include "CameraTestSupport.h"

#include <QSignalSpy>

namespace {

// Adds nothing to the fixture but a suite name of its own. In each test open() must come first,
// since it creates both host and ov; callbacks on the host can be set only after it.
class OvInterfaceDevices : public FacadeFixture
{
};

TEST_F(OvInterfaceDevices, MainCameraByType)
{
    // Each row gives the demo cameras as model:type, in list order. In the row 1234:3,5678:2 the
    // type 3 camera is passed over, so 5678 at index 1 becomes the main camera and 1234 is left as
    // the assistant.
    const struct {
        const char *cameras;
        int mainListIndex;    // -1: none
        int startOutputType;  // the type the preview starts with
        const char *assistId;   // the assistant camera: of type 2 or 3, never the main one
        int assistCount;
    } cases[] = {
        {"1234:2", 0, 2, "", 0}, // a lone camera of an unknown model is the main one only
        {"1234:3", -1, 0, "1234", 1},
        {"1234:2,10a4:1", 1, 2, "1234", 1},
        {"1234:3,5678:2", 1, 2, "1234", 1},
        {"1234:2,5678:2", 0, 2, "5678", 1},
        {"0585:1", 0, 1, "", 0}, // this model always previews YUY2
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cameras);
        open(c.cameras);
        EXPECT_EQ(ov->GetCurDevIndex(), c.mainListIndex);
        EXPECT_EQ(ov->IsMainCameraOpen(), c.mainListIndex >= 0);
        EXPECT_EQ(ov->GetAssistModelId(), QString::fromLatin1(c.assistId));
        EXPECT_EQ(ov->GetAssistDeviceCount(), c.assistCount);
        // The list is dereferenced below, so a null one has to end the test here.
        ASSERT_TRUE(ov->GetDeviceList());
        if (c.mainListIndex >= 0)
            EXPECT_TRUE(ov->IsMainCamera(ov->GetDeviceList()->at(c.mainListIndex)));
        if (c.mainListIndex < 0) {
            // Without a main camera both calls fail, each with its own code, although the list
            // itself still holds the assistant camera.
            EXPECT_EQ(ov->StartPreview(), -1);
            EXPECT_EQ(ov->StopPreview(), -3);
        } else {
            const CamDevice main = ov->GetMainDevice();
            EXPECT_EQ(main, ov->GetDeviceList()->at(c.mainListIndex)->GetHandle());
            ASSERT_EQ(ov->StartPreview(), 0);
            // The logged arguments are the handle, the size index 0 and the output type, which
            // shows that the type was chosen by the interface and not by the test.
            EXPECT_TRUE(logHas("ovStartPreview(" + std::to_string(main) + ", 0, " +
                               std::to_string(c.startOutputType) + ")"))
                << callLog();
        }
        // Ends this row's interface before its host. The next open() replaces the host first,
        // which would leave a living interface attached to a destroyed one. The framework's own
        // call after the last row finds the pointers empty and has nothing to reset.
        TearDown();
    }
}

TEST_F(OvInterfaceDevices, NoCameraAtAll)
{
    open("0");
    EXPECT_EQ(ov->GetDeviceCount(), 0);
    // With no cameras the list pointer is null, not an empty list, so callers must test it before
    // use.
    EXPECT_EQ(ov->GetDeviceList(), nullptr);
    EXPECT_EQ(ov->StartPreview(), -1);
    // -10000 is the answer for a camera that is not there; the unplugging tests below use it to
    // tell a missing camera from a present one.
    EXPECT_EQ(ov->GetVideoProperty(0), -10000);
    EXPECT_EQ(ov->GetResolutionSize(0), QSize(0, 0));
    ov->CaptureToFile(file("x.bmp"), false, {}, false, 0, 1); // returns at once
    EXPECT_EQ(fileCount(), 0);
}

TEST_F(OvInterfaceDevices, MainCameraUnpluggedAndBack)
{
    open("10a4:1,1234:2");
    ov->SetSizeIndex(3);
    // The fake host only records arrivals by default, so the restart of the preview has to be
    // supplied here.
    host->onAdd = [this](const QString &) { ov->StartPreview(); };
    ASSERT_EQ(ov->StartPreview(), 0);

    ASSERT_EQ(ovTestRemoveDemoCamera(0), 0);
    // The removal reaches the interface as a queued event, so events must run before the checks
    // below can hold.
    ASSERT_TRUE(waitUntil([&] { return ov->IsDeviceRemoved(); }));
    EXPECT_EQ(ov->GetMainDevice(), 0u);
    EXPECT_EQ(host->deleted, QStringList{QStringLiteral("10a4")});
    EXPECT_EQ(ov->GetDeviceCount(), 1);
    EXPECT_EQ(ov->GetVideoProperty(0), -10000);
    EXPECT_EQ(ov->GetDevState(), -3);
    EXPECT_TRUE(ov->GetDevDisplayName().isEmpty());

    ASSERT_GE(ovTestAddDemoCamera("10a4", 1), 0);
    ASSERT_TRUE(waitUntil([&] { return !ov->IsDeviceRemoved(); }));
    const CamDevice back = ov->GetMainDevice();
    ASSERT_NE(back, 0u);
    // A returning camera is appended, not put back in its old place: 10a4 was at 0, its removal
    // moved 1234 there, and 10a4 comes back at 1. An index or handle kept from before the removal
    // is therefore stale.
    EXPECT_EQ(ov->GetDeviceList()->last()->GetHandle(), back);
    EXPECT_EQ(ov->GetCurDevIndex(), 1);
    EXPECT_EQ(host->added, QStringList{QStringLiteral("10a4")});
    EXPECT_NE(ov->GetVideoProperty(0), -10000);
    // The host's arrival handler restarted the preview of the returning camera.
    EXPECT_TRUE(waitUntil([&] { return host->frameCount() > 0; }));
    EXPECT_EQ(ovGetDevState(back), 2);
}

// The main camera is pulled out while the interface starts: the library reports the removal
// before the interface has finished listing its cameras. The camera is missing all the same,
// and plugged back in it streams again.
TEST_F(OvInterfaceDevices, MainCameraUnpluggedWhileStartingComesBack)
{
    // Shared by the hook and the thread that reports the removal. The mutex guards reported, which
    // the report sets; pulled becomes true only if the hook saw that report within its bound.
    struct PullOut
    {
        std::mutex mutex;
        std::condition_variable cv;
        bool reported = false;
        bool pulled = false;
    } pull;
    // The main camera's name is read once it is chosen, while the list is being made.
    ASSERT_EQ(ovTestOnCall("ovGetDevFriendlyName",
                           [](void *user) {
                               auto &p = *static_cast<PullOut *>(user);
                               // The hook runs inside open(), when the fixture's ov may not be
                               // assigned yet, so the interface is fetched through the global
                               // accessor.
                               OvInterface *starting = GetOvInterface();
                               // The direct connection runs the lambda on the thread that emits
                               // the signal. A queued one would need this thread's event loop,
                               // which stands still during the wait below.
                               const auto seen = QObject::connect(
                                   starting, &OvInterface::DeleteDevDll, starting,
                                   [&p](int) {
                                       std::lock_guard lock(p.mutex);
                                       p.reported = true;
                                       p.cv.notify_all();
                                   },
                                   Qt::DirectConnection);
                               if (ovTestRemoveDemoCamera(0) == 0) {
                                   // The lock is taken after the removal call, so the report can
                                   // come in during that call without blocking on it. The
                                   // predicate then finds reported already set, and no wake-up is
                                   // missed.
                                   std::unique_lock lock(p.mutex);
                                   p.pulled = p.cv.wait_for(lock, std::chrono::milliseconds(ScaledMs(10000)),
                                                            [&p] { return p.reported; });
                               }
                               // The lambda refers to pull on the test's stack, and the later
                               // steps need no further reports, so the connection ends with the
                               // hook.
                               QObject::disconnect(seen);
                           },
                           &pull),
              0);
    open("10a4:1,1234:2");
    // Takes the hook out again, so that later reads of a camera name do not pull out another
    // camera.
    ovTestOnCall(nullptr, nullptr, nullptr);
    // If the report did not come during the start, the checks below would cover only an ordinary
    // removal.
    ASSERT_TRUE(pull.pulled) << "the camera did not leave while the interface started";
    host->onAdd = [this](const QString &) { ov->StartPreview(); };

    ASSERT_TRUE(waitUntil([&] { return ov->IsDeviceRemoved(); })) << "the removal was lost";
    EXPECT_EQ(ov->GetMainDevice(), 0u);
    EXPECT_EQ(host->deleted, QStringList{QStringLiteral("10a4")});
    EXPECT_EQ(ov->GetDeviceCount(), 1);

    ASSERT_GE(ovTestReturnDemoCamera(), 0);
    // Both conditions are waited for, because the handle is used directly below and must not be 0.
    ASSERT_TRUE(waitUntil([&] { return !ov->IsDeviceRemoved() && ov->GetMainDevice() != 0; }));
    EXPECT_EQ(host->added, QStringList{QStringLiteral("10a4")});
    EXPECT_TRUE(waitUntil([&] { return host->frameCount() > 0; }));
    EXPECT_EQ(ovGetDevState(ov->GetMainDevice()), 2);
}

// A flapping cable queues removals of one camera back to back; telling the user may run the
// event loop (a message box does), and the next removal with it.
TEST_F(OvInterfaceDevices, RemovalIsDoneBeforeTheHostIsTold)
{
    open("10a4:1,1234:2");
    settle(); // the arrivals the library reports for the cameras present at start
    int listed = -1;
    host->onDelete = [&](const QString &) {
        // Reads the count at the moment the host is told, then runs events as a message box would,
        // so that the second removal is handled inside the first one's notice.
        listed = ov->GetDeviceCount();
        QCoreApplication::processEvents();
    };
    ASSERT_EQ(ovTestRemoveDemoCamera(0), 0);
    // The second report for the same camera, made before the event loop has run. Once the first is
    // handled 1234 stands at index 0, and it must not be taken for the camera that left.
    ov->OnDeviceEvent(1, 0, 2);
    ASSERT_TRUE(waitUntil([&] { return !host->deleted.isEmpty(); }));
    // That no second notice comes cannot be waited for as a condition, so events run for a fixed
    // time instead.
    settle();
    EXPECT_EQ(host->deleted, QStringList{QStringLiteral("10a4")});
    EXPECT_EQ(listed, 1) << "the camera was still listed while the host was told";
    ASSERT_EQ(ov->GetDeviceCount(), 1);
    EXPECT_EQ(ov->GetDeviceList()->at(0)->GetModelId(), QStringLiteral("1234"));
    EXPECT_EQ(ov->GetMainDevice(), 0u);
}

TEST_F(OvInterfaceDevices, SecondaryUnpluggedBlocksCapturesUntilBack)
{
    open("10a4:1,1234:2");
    const CamDevice main = ov->GetMainDevice();
    ASSERT_EQ(ovTestRemoveDemoCamera(1), 0);
    ASSERT_TRUE(waitUntil([&] { return ov->IsDeviceRemoved(); }));
    EXPECT_EQ(ov->GetMainDevice(), main);
    EXPECT_EQ(ov->GetVideoProperty(1), -10000);

    const CamImage frame = solidFrame(32, 24, 1, 2, 3);
    ov->RequestCapture(file("a.bmp"), false, {}, false, 0);
    // Feeding the frame straight to the callback leaves no wait for a camera, so the file can be
    // checked at once. With 1234 missing, even a frame of the main camera, which is still open,
    // writes no picture.
    OvInterface::VideoFrameCallback(main, frame, 2);
    EXPECT_FALSE(QFile::exists(file("a.bmp")));

    ASSERT_GE(ovTestAddDemoCamera("1234", 2), 0);
    ASSERT_TRUE(waitUntil([&] { return !ov->IsDeviceRemoved(); }));
    EXPECT_EQ(ov->GetMainDevice(), main);
    ov->RequestCapture(file("b.bmp"), false, {}, false, 0);
    OvInterface::VideoFrameCallback(main, frame, 2);
    EXPECT_TRUE(QFile::exists(file("b.bmp")));
    ovReleaseImage(frame);
}

TEST_F(OvInterfaceDevices, ArrivalWhileNoneIsMissingDoesNothing)
{
    open("10a4:1");
    ASSERT_GE(ovTestAddDemoCamera("1234", 2), 0);
    // First the library itself must list both cameras; otherwise an unchanged count in the
    // interface could just mean that the arrival had not happened yet.
    ASSERT_TRUE(waitUntil([] { return ovGetDevCount(1) == 2; }));
    settle();
    EXPECT_EQ(ov->GetDeviceCount(), 1);
    EXPECT_TRUE(host->added.isEmpty());
}

TEST_F(OvInterfaceDevices, ChangeDeviceOnlyAfterACleanStop)
{
    open("10a4:1,62c0:2");
    QSignalSpy changed(ov.get(), &OvInterface::DeviceChanged);
    const CamDevice first = ov->GetMainDevice();

    // Index 0 is the current camera and 7 lies outside the list of two. Neither may reach the stop
    // call, which the log confirms.
    ov->ChangeDevice(0);
    ov->ChangeDevice(7);
    EXPECT_EQ(callLog().find("ovStopPreview"), std::string::npos) << callLog();

    // A failed stop must leave everything as it was: no signal, the same handle and the same
    // index.
    ovTestForceResult("ovStopPreview", -1);
    ov->ChangeDevice(1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ov->GetMainDevice(), first);
    EXPECT_EQ(ov->GetCurDevIndex(), 0);

    ovTestForceResult(nullptr, 0);
    ov->ChangeDevice(1);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the new list index.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    EXPECT_EQ(ov->GetCurDevIndex(), 1);
    EXPECT_EQ(ov->GetMainDevice(), ov->GetDeviceList()->at(1)->GetHandle());
    // The new camera's model, flags and sizes, not the old one's.
    EXPECT_EQ(ov->GetModelPid(), QStringLiteral("62c0"));
    EXPECT_FALSE(ov->IsPortraitModel());
    EXPECT_EQ(ov->GetResolutionSize(1), QSize(2592, 1944));
    EXPECT_TRUE(logHas("ovSetCameraControl(" + std::to_string(ov->GetMainDevice()) + ", 1, 0, 1)"));
}

TEST_F(OvInterfaceDevices, SetResolution)
{
    open("1234:2");
    ov->SetSizeIndex(2);
    ASSERT_EQ(ov->StartPreview(), 0);
    ovTestClearCallLog();
    // Asking for the current size returns false without a single library call, so false does not
    // by itself mean that a start failed.
    EXPECT_FALSE(ov->SetResolution(2));
    EXPECT_EQ(callLog(), "");

    // A failed start goes back to the previous size and keeps the settings.
    ovTestForceResult("ovStartPreview", -1);
    EXPECT_FALSE(ov->SetResolution(1));
    const std::string main = std::to_string(ov->GetMainDevice());
    const std::string log = callLog();
    const size_t tried = log.find("ovStartPreview(" + main + ", 1, 2)");
    ASSERT_NE(tried, std::string::npos) << log;
    // The search begins at the failed attempt, so the order counts: first size 1, then back to
    // size 2, both with output type 2.
    EXPECT_NE(log.find("ovStartPreview(" + main + ", 2, 2)", tried), std::string::npos) << log;
    EXPECT_EQ(ov->GetSizeIndex(), 2);
    // Still the fake host's initial -1: the host hears of a size only once a preview has started
    // with it.
    EXPECT_EQ(host->videoSize, -1);

    ovTestForceResult(nullptr, 0);
    EXPECT_TRUE(ov->SetResolution(1));
    EXPECT_EQ(ov->GetSizeIndex(), 1);
    EXPECT_EQ(host->videoSize, 1);
    EXPECT_EQ(ovGetDevState(ov->GetMainDevice()), 2);
}

TEST_F(OvInterfaceDevices, SizeCountFollowsOutputTypeAndSize1StartUsesItsArgument)
{
    open("10a4:1");
    // The spy must exist before the output type changes, or the signals of those changes are
    // missed.
    QSignalSpy split(ov.get(), &OvInterface::ChangeRusoluSpliteOnDraw);
    ov->SetOutputType(2);
    EXPECT_EQ(ov->QueryResolutionCount(), 4);
    ov->SetOutputType(1); // YUY2 has three sizes: a stale count would keep four
    EXPECT_EQ(ov->QueryResolutionCount(), 3);
    EXPECT_EQ(host->videoOutPic, 1);
    ASSERT_GE(split.count(), 1);
    // Only the last signal is checked, as earlier ones may carry other counts; it must match the
    // three sizes of type 1.
    EXPECT_EQ(split.last().at(0).toInt(), 3);

    ovTestClearCallLog();
    // Size index 2 is the last of the three sizes, 0 to 2. The log must show it with output type
    // 1, which was set above and is not passed here.
    ASSERT_EQ(ov->StartPreviewSize1(2), 0);
    EXPECT_EQ(ov->GetSizeIndex(), 2);
    EXPECT_TRUE(logHas("ovStartPreview(" + std::to_string(ov->GetMainDevice()) + ", 2, 1)")) << callLog();
}

TEST_F(OvInterfaceDevices, ReopenDeviceKeepsTheListConsistent)
{
    open("10a4:1,1234:2");
    const CamDevice old = ov->GetMainDevice();
    ov->ReopenDevice();
    const CamDevice now = ov->GetMainDevice();
    // Reopening gives the camera a new handle, so code that keeps a handle must read it again. The
    // list entry has to carry the new one at its old index 0, or the list and the main camera
    // would disagree.
    EXPECT_NE(now, old);
    ASSERT_NE(now, 0u);
    EXPECT_EQ(ov->GetDeviceList()->at(0)->GetHandle(), now);
    EXPECT_EQ(ov->GetDeviceList()->at(0)->GetIndex(), 0);
    EXPECT_EQ(ov->StartPreview(), 0);
}

} // namespace
