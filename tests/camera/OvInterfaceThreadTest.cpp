// The facade under its camera threads: start/stop cycles and overlapping requests.
#include "CameraTestSupport.h"
#include "HandleTable.h"

#include <atomic>
#include <thread>

namespace {

class OvInterfaceThreads : public FacadeFixture
{
};

TEST_F(OvInterfaceThreads, StartStopCycles)
{
    open("1234:2");
    ov->SetSizeIndex(2);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(ov->StartPreview(), 0) << i;
        if (i % 25 == 0)
            ASSERT_TRUE(waitUntil([&] { return host->frameCount() > i / 25; })) << i;
        ASSERT_EQ(ov->StopPreview(), 0) << i;
        QCoreApplication::processEvents();
    }
    const int frames = host->frameCount();
    settle(100);
    EXPECT_EQ(host->frameCount(), frames); // nothing after the last stop
}

TEST_F(OvInterfaceThreads, OverlappingRequestsEachFileOnce)
{
    const size_t handlesBefore = ov::HandleTable::instance().size();
    open("1234:2");
    std::atomic<int> pending{0}, sync{0}, ocrDone{0};
    QObject::connect(ov.get(), &OvInterface::ScanFinished, ov.get(), [&] { ++pending; }, Qt::DirectConnection);
    QObject::connect(ov.get(), &OvInterface::ScanTempFinished, ov.get(), [&](int) { ++sync; }, Qt::DirectConnection);
    QObject::connect(ov.get(), &OvInterface::OnSaveOcrFished, ov.get(), [&](int) { ++ocrDone; },
                     Qt::DirectConnection);
    ov->SetSizeIndex(2);
    ov->SetAutoScan(true);
    ASSERT_EQ(ov->StartPreview(), 0);
    const CamDevice main = ov->GetMainDevice();

    std::atomic<bool> stop{false};
    std::thread requests([&] {
        for (int i = 0; i < 20 && !stop; ++i) {
            ov->RequestCapture(host->NewSaveFileName(), i % 2 == 0, QRect(10, 10, 100, 80), false, i % 4 * 90);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    });
    std::thread pages([&] {
        for (int i = 0; i < 3 && !stop; ++i) {
            ovTestTurnPage(main);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    std::thread settings([&] {
        for (int i = 0; i < 200 && !stop; ++i) {
            ov->SetCornerDetection(i % 3 == 0);
            ov->SetThresholdOn(i % 5 == 0);
            i % 2 ? ov->SetColorModeGray() : ov->SetColorModeColor();
            (void)ov->GetDocumentCorners();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    // The picture recognised beside the frames.
    const QString page = dir.filePath(QStringLiteral("page.bmp"));
    const CamImage pageImage = solidFrame(64, 64, 255, 255, 255);
    ASSERT_EQ(ovSaveImage(pageImage, QFile::encodeName(page).constData(), 0), 0);
    ovReleaseImage(pageImage);
    int ocrStarted = 0;
    for (int i = 0; i < 5; ++i) {
        // Under the checker on a busy machine a frame can come later than the capture's own
        // bound; then nothing is saved and the capture is simply asked for again.
        for (int attempt = 0; attempt < 10 && sync.load() == i; ++attempt)
            ov->CaptureToFile(host->NewSaveFileName(), true, QRect(0, 0, 64, 64), false, 90, i);
        if (!ov->IsOcrRunning()) {
            ov->RecognizeFile(dir.filePath(QStringLiteral("ocr.txt")), page, true, QRect(0, 0, 48, 24));
            ++ocrStarted;
        }
    }
    requests.join();
    pages.join();
    settings.join();
    EXPECT_EQ(sync.load(), 5);
    EXPECT_TRUE(waitUntil([&] { return !ov->IsOcrRunning(); }, 30000));
    ASSERT_EQ(ov->StopPreview(), 0);
    EXPECT_GE(ocrDone.load(), 1);
    EXPECT_GE(pending.load(), 1);

    // Every capture signalled once wrote its own file; none was written twice.
    const int snapshots = int(QDir(dir.path()).entryList({QStringLiteral("snap*.bmp")}, QDir::Files).size());
    EXPECT_EQ(snapshots, pending.load() + sync.load());

    TearDown();
    EXPECT_EQ(ov::HandleTable::instance().size(), handlesBefore); // no image left behind
}

TEST_F(OvInterfaceThreads, DelayedCaptureSavesOneSecondLaterUnlessStopped)
{
    open("1234:2");
    std::atomic<int> saved{0};
    QObject::connect(ov.get(), &OvInterface::ScanFinished, ov.get(), [&] { ++saved; }, Qt::DirectConnection);
    ov->SetSizeIndex(2);
    ASSERT_EQ(ov->StartPreview(), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(ovTestFireCameraEvent(ov->GetMainDevice()), 0);
    ASSERT_TRUE(waitUntil([&] { return saved.load() == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(fileCount(), 1);

    ASSERT_EQ(ovTestFireCameraEvent(ov->GetMainDevice()), 0);
    ASSERT_TRUE(waitUntil([&] { return ov->IsDelayedCaptureWaiting(); })) << "no delayed capture";
    // The stop ends the delayed capture's wait: it asks for no file name. (Were the wait left
    // to run out, the stop would wait for it, and the capture would then ask for its name.)
    const int names = host->namesGiven();
    ASSERT_EQ(ov->StopPreview(), 0);
    EXPECT_EQ(host->namesGiven(), names) << "the delayed capture outlived the stop";
    ASSERT_EQ(ov->StartPreview(), 0);
    settle(1200);
    EXPECT_EQ(fileCount(), 1);
    EXPECT_EQ(ov->StopPreview(), 0);
}

TEST_F(OvInterfaceThreads, DestroyedWhileFramesAndDelayedCaptureRun)
{
    open("1234:2");
    ov->SetSizeIndex(2);
    ASSERT_EQ(ov->StartPreview(), 0);
    ASSERT_TRUE(waitUntil([&] { return host->frameCount() > 0; }));
    ASSERT_EQ(ovTestFireCameraEvent(ov->GetMainDevice()), 0);
    ASSERT_TRUE(waitUntil([&] { return ov->IsDelayedCaptureWaiting(); })) << "no delayed capture";
    // The delayed capture's wait ends with the object (its waking is timed by the stop case
    // above; a destruction's own time under a loaded sanitizer run says nothing).
    ov.reset();
    const int frames = host->frameCount();
    settle(100);
    EXPECT_EQ(host->frameCount(), frames);
    EXPECT_EQ(fileCount(), 0);
}

// A host that stays a while in each frame.
class SlowHost : public FakeOvHost
{
public:
    using FakeOvHost::FakeOvHost;
    void DispatchVideoFrame(const QImage &image, const QString &modelId) override
    {
        inside.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        FakeOvHost::DispatchVideoFrame(image, modelId);
        inside.store(false);
    }
    std::atomic<bool> inside{false};
};

TEST_F(OvInterfaceThreads, DetachWaitsForTheCallbackInTheHost)
{
    open("1234:2");
    SlowHost slow(dir.path());
    ov->AttachHost(&slow);
    ov->AttachFrameSink(&slow);
    ov->SetSizeIndex(2);
    ASSERT_EQ(ov->StartPreview(), 0);
    ASSERT_TRUE(waitUntil([&] { return slow.inside.load(); }));
    ov->DetachHost();
    EXPECT_FALSE(slow.inside.load());
    const int frames = slow.frameCount();
    settle(100);
    EXPECT_EQ(slow.frameCount(), frames);
    EXPECT_EQ(ov->StopPreview(), 0);
}

} // namespace
