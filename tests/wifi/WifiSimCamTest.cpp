// The Wi-Fi link with the real camera library against the simulated camera, in this
// process: a size step reaches the camera and comes back as frames of the new size, and a
// recording of those frames plays.
#include "CameraTestSupport.h"
#include "FakeUiServices.h"
#include "SimCam.h"
#include "VideoProbe.h"
#include "WifiDeviceLink.h"
#include "WifiRecordContext.h"

#include <QElapsedTimer>
#include <QJsonObject>

#include <cstdlib>
#include <map>
#include <mutex>

namespace {

QSize cameraSize(SimCam &camera)
{
    const QJsonObject size = camera.state()[QStringLiteral("size")].toObject();
    return QSize(size[QStringLiteral("width")].toInt(), size[QStringLiteral("height")].toInt());
}

class WifiSimCam : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimCamOptions options;
        options.port = 0;
        options.rows = {{320, 240, 10}, {640, 480, 15}}; // the first row is current
        options.applyDelayMs = 100;
        options.rebootMs = 3000; // longer than the link waits for a picture
        camera = std::make_unique<SimCam>(std::move(options));
        camera->setPartObserver([this](qint64 seq, const QByteArray &bytes) {
            std::lock_guard lock(partsMutex);
            parts[seq] = bytes;
        });
        QString error;
        ASSERT_TRUE(camera->start(&error)) << error.toStdString();
        setenv("KAVIX_CAMERA", ("127.0.0.1:" + std::to_string(camera->port())).c_str(), 1);

        host = std::make_unique<FakeOvHost>(dir.path());
        auto made = std::make_unique<WifiDeviceLink>();
        link = made.get();
        ov = std::make_unique<OvInterface>(std::move(made));
        ov->AttachHost(host.get());
        ov->AttachFrameSink(host.get());
        ov->SetRecordContext(&context);
        QObject::connect(ov.get(), &OvInterface::ChangedResolut, &receiver, [this] { ++sizeChanges; },
                         Qt::QueuedConnection);
        QObject::connect(ov.get(), &OvInterface::GetResolutionCount, &receiver, [this](int n) { count = n; },
                         Qt::QueuedConnection);
        QObject::connect(ov.get(), &OvInterface::CaptureRefused, &receiver, [this] { ++refusals; },
                         Qt::QueuedConnection);
    }
    // The newest part the camera has sent so far.
    qint64 newestPart()
    {
        std::lock_guard lock(partsMutex);
        return parts.empty() ? 0 : parts.rbegin()->first;
    }
    // The part a saved picture shows, told by the frame number at its top: the part whose
    // top strip differs least from the picture's.
    qint64 partShownIn(const QImage &saved)
    {
        const QImage picture = saved.convertToFormat(QImage::Format_RGB888);
        const int rows = picture.height() / 8;
        qint64 best = -1;
        double bestDistance = 0;
        std::lock_guard lock(partsMutex);
        for (const auto &[seq, bytes] : parts) {
            const QImage part = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB888);
            if (part.size() != picture.size())
                continue;
            double distance = 0;
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < picture.width() * 3; ++x) {
                    const int d = int(picture.constScanLine(y)[x]) - int(part.constScanLine(y)[x]);
                    distance += double(d) * d;
                }
            if (best < 0 || distance < bestDistance) {
                best = seq;
                bestDistance = distance;
            }
        }
        return best;
    }

    void TearDown() override
    {
        ov.reset();
        host.reset();
        camera.reset();
        unsetenv("KAVIX_CAMERA");
    }

    QTemporaryDir dir;
    FakeUiServices ui;
    WifiRecordContext context;
    std::unique_ptr<SimCam> camera;
    std::unique_ptr<FakeOvHost> host;
    WifiDeviceLink *link = nullptr;
    std::unique_ptr<OvInterface> ov;
    QObject receiver;
    int sizeChanges = 0;
    int count = 0;
    int refusals = 0;
    std::mutex partsMutex;
    std::map<qint64, QByteArray> parts; // every part the camera sent, by sequence number
};

TEST_F(WifiSimCam, ASizeStepReachesTheCameraThenItsFramesArriveAndARecordingOfThemPlays)
{
    ov->StartPreview();
    // The position is found by the first frame after the list.
    ASSERT_TRUE(waitUntil([&] {
        return count == 2 && link->CurrentPosition() != -1 && host->frame().size() == QSize(320, 240);
    })) << "no list or no frame after it: " << count << " rows";
    ASSERT_EQ(link->CurrentPosition(), 1) << "the larger size comes first";

    ASSERT_TRUE(ov->SetResolution(0));
    ASSERT_TRUE(waitUntil([&] { return cameraSize(*camera) == QSize(640, 480); }))
        << "the camera was not told";
    ASSERT_TRUE(waitUntil([&] { return host->frame().size() == QSize(640, 480); }))
        << "no frame of the new size";
    settle(500);
    EXPECT_EQ(sizeChanges, 1);
    EXPECT_EQ(link->CurrentPosition(), 0);

    const QString path = dir.filePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(ov->StartRecord(path));
    EXPECT_EQ(ov->GetRecordSize(), QSize(640, 480));
    QElapsedTimer span;
    span.start();
    settle(3000);
    const double seconds = double(span.elapsed()) / 1000.0;
    ASSERT_TRUE(ov->StopRecord());
    const VideoFacts facts = probeVideo(path.toStdString());
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(facts.width, 640);
    EXPECT_EQ(facts.height, 480);
    EXPECT_NEAR(facts.duration, seconds, 0.1 * seconds);
    EXPECT_NEAR(facts.fps, 15, 0.5) << "the camera's rate at its new size";
}

// The camera restarts and sends nothing for longer than the link waits: a snapshot asked for
// while it is away is refused (at once, or when the picture is found gone), or saved from a
// picture the camera sent before it went (one the link had not taken yet when asked), never from
// the pictures that come back; one asked for after they came back is saved.
TEST_F(WifiSimCam, ASnapshotWhileTheCameraIsAwayIsRefusedAndNotSavedLater)
{
    ov->StartPreview();
    ASSERT_TRUE(waitUntil([&] { return host->frameCount() > 0; })) << "no frame";
    ov->RequestReboot();
    ASSERT_TRUE(waitUntil([&] { return camera->state()[QStringLiteral("rebooting")].toBool(); }));
    // The camera sends nothing more until it is back.
    const qint64 lastBeforeAway = newestPart();
    const QString away = dir.filePath(QStringLiteral("away.jpg"));
    ov->RequestCapture(away, false, {}, false, 0);
    ASSERT_TRUE(camera->state()[QStringLiteral("rebooting")].toBool()) << "asked for after the camera came back";
    ASSERT_TRUE(waitUntil([&] { return refusals == 1 || QFileInfo(away).size() > 0; }))
        << "the snapshot was neither refused nor saved";

    ASSERT_TRUE(waitUntil([&] { return !camera->state()[QStringLiteral("rebooting")].toBool(); }));
    const int before = host->frameCount();
    ASSERT_TRUE(waitUntil([&] { return host->frameCount() > before + 2; })) << "no pictures after the restart";
    const QString back = dir.filePath(QStringLiteral("back.jpg"));
    ov->RequestCapture(back, false, {}, false, 0);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(back).size() > 0; })) << "no snapshot once the camera is back";
    EXPECT_GT(partShownIn(QImage(back)), lastBeforeAway) << "the snapshot after the return is an old picture";
    if (QFile::exists(away)) {
        EXPECT_EQ(refusals, 0);
        EXPECT_LE(partShownIn(QImage(away)), lastBeforeAway) << "saved from a picture that came back";
    } else {
        EXPECT_EQ(refusals, 1);
    }
}

} // namespace
