// The video page's frozen frame outlives a scan to compare: while frozen the link is
// stopped, so a pane's capture fails at once, and back on the video page the snapshot is
// still the frozen frame.
#include "CommandIds.h"
#include "CompareFakes.h"
#include "WifiPageFixture.h"

#include <optional>

namespace {

// The device as the Wi-Fi link behaves: no picture while the preview is stopped.
class StoppingDevice : public FakeVideoDevice
{
public:
    void StopPreview() override
    {
        FakeVideoDevice::StopPreview();
        stopped = true;
    }
    void StartPreview() override
    {
        FakeVideoDevice::StartPreview();
        stopped = false;
    }
    CaptureOutcome CaptureToFile(const QString &path, bool crop, QRect rect, bool deskew, int angle, int tag) override
    {
        if (stopped) {
            ++failedCaptures;
            return CaptureOutcome::NoPicture;
        }
        return FakeVideoDevice::CaptureToFile(path, crop, rect, deskew, angle, tag);
    }
    bool stopped = false;
    int failedCaptures = 0;
};

// Panes capture through the main window from the one camera.
class LinkCompareHost : public FakeCompareHost
{
public:
    LinkCompareHost(const QString &folder, VideoDevice &device)
        : FakeCompareHost(folder), m_device(device)
    {
    }
    void CaptureToFile(const QString &path, int angle) override
    {
        m_device.CaptureToFile(path, false, QRect(0, 0, 0, 0), false, angle, 0);
    }

private:
    VideoDevice &m_device;
};

class FrozenFrame : public CompareFixture
{
protected:
    void SetUp() override
    {
        CompareFixture::SetUp();
        guard = std::make_unique<BuildTraits::TestGuard>(BuildTraits::wifi());
        rig.emplace(device, dir.path());
        rig->Make(WifiVideoPage::Parts(camera.Readings()), false);
        host = std::make_unique<LinkCompareHost>(dir.path(), device);
        host->bindByPosition = true;
        page = std::make_unique<QVisualizer>(nullptr, host.get());
        page->resize(1024, 768);
    }
    void TearDown() override
    {
        rig.reset();
        CompareFixture::TearDown();
        guard.reset();
    }
    QVideoWidget *video() const { return rig->page.get(); }

    std::unique_ptr<BuildTraits::TestGuard> guard;
    StoppingDevice device;
    FakeCamera camera;
    std::optional<VideoPageRig> rig;
};

TEST_F(FrozenFrame, AFailedScanToCompareLeavesTheFrozenFrameForTheSnapshot)
{
    device.captureImage = QImage(64, 48, QImage::Format_RGB32);
    device.captureImage.fill(Qt::darkGreen);
    QConstrastSigWidget *pane = page->Panes()[0];
    pane->LoadPicture(picture(QStringLiteral("kept.png"), Qt::magenta));
    ASSERT_TRUE(waitFor([pane] { return !pane->IsLoading(); }));

    video()->HandleBtnInd(CommandIds::PausePreview);
    ASSERT_TRUE(rig->host.paused);
    ASSERT_TRUE(device.stopped);

    // The link is stopped: the pane's capture fails at once, and the pane keeps its picture.
    pane->HandleBtnInd(CommandIds::ScanToCompare);
    ASSERT_TRUE(waitFor([pane] { return !pane->IsLoading(); }));
    EXPECT_EQ(device.failedCaptures, 1);
    EXPECT_EQ(boxesSaying("STRING_ImageEmpty"), 1u);
    EXPECT_EQ(pane->GetVideoShow()->CurrentImage().pixelColor(0, 0), QColor(Qt::magenta));

    // Back on the video page, still frozen: the snapshot is the frozen frame.
    device.captureImage.fill(Qt::red); // a capture now would show
    video()->HandleBtnInd(CommandIds::Scan);
    const QImage saved(rig->host.lastName);
    ASSERT_FALSE(saved.isNull()) << "no snapshot of the frozen frame";
    EXPECT_EQ(saved.size(), QSize(64, 48));
    const QColor corner = saved.pixelColor(0, 0); // a JPEG: near the frozen dark green
    EXPECT_TRUE(corner.green() > 100 && corner.red() < 40 && corner.blue() < 40) << corner.name().toStdString();
    EXPECT_EQ(device.failedCaptures, 1) << "the frozen snapshot asked the stopped camera";
}

} // namespace
