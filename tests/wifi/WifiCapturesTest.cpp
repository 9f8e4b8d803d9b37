// Captures and recording over the Wi-Fi link, with the real camera and imaging library:
// the shared request code with the Wi-Fi link's forms (deskew alone, pushed frames).
#include "WifiLinkFixture.h"

#include "CamImageConvert.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "OvVideoDevice.h"
#include "QSnapWidget.h"
#include "TempFolder.h"
#include "VideoProbe.h"
#include "WifiRecordContext.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>

namespace {

// 64x40 with a red corner at the top left, so a turn either way shows.
QImage markedPicture()
{
    QImage image = patternImage(64, 40);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

QImage viaLibrary(const QImage &picture, const std::function<void(CamImage)> &op)
{
    const CamImage image = QImageToCamImage(picture);
    op(image);
    QImage out;
    CamImageToQImage(image, out);
    ovReleaseImage(image);
    return out.convertToFormat(QImage::Format_RGB888);
}

QImage savedPicture(const QString &path)
{
    const CamImage image = ovLoadImage(QFile::encodeName(path).constData(), 0);
    QImage out;
    if (image) {
        CamImageToQImage(image, out);
        ovReleaseImage(image);
    }
    return out.convertToFormat(QImage::Format_RGB888);
}

class WifiCaptures : public WifiLinkFixture
{
protected:
    void startStreaming()
    {
        open();
        QObject::connect(ov.get(), &OvInterface::ScanFinished, &receiver, [this] { ++scans; }, Qt::QueuedConnection);
        ov->StartPreview();
    }
    // The camera's picture is there: a frame has been shown.
    void showAFrame()
    {
        const int seen = frames();
        KavixFake::queueFrame(png);
        ASSERT_TRUE(waitUntil([&] { return frames() > seen; }));
    }
    // Serves a queued capture from the next frames and waits for its file.
    void capture(const QString &path, bool crop, QRect rect, bool deskew, int angle)
    {
        showAFrame();
        ov->RequestCapture(path, crop, rect, deskew, angle);
        for (int i = 0; i < 3; ++i)
            KavixFake::queueFrame(png);
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); })) << path.toStdString();
    }

    std::vector<unsigned char> png = encoded(markedPicture());
    int scans = 0;
};

TEST_F(WifiCaptures, ShapesOfAQueuedCapture)
{
    startStreaming();
    const QImage picture = markedPicture();
    const struct {
        const char *name;
        bool crop;
        QRect rect;
        bool deskew;
        int angle;
        std::function<void(CamImage)> expected;
    } cases[] = {
        {"crop16", true, QRect(4, 4, 16, 16), false, 0,
         [](CamImage i) { const int r[4] = {4, 4, 16, 16}; ovCropImage(i, r, nullptr); }},
        {"crop15", true, QRect(4, 4, 15, 200), false, 0, [](CamImage) {}},
        {"turn90", false, {}, false, 90, [](CamImage i) { ovRotateImage(i, -90.f, 1, nullptr, 0); }},
        {"deskew", true, QRect(4, 4, 16, 16), true, 90, [](CamImage i) { ovDeskewImage(i, 0, nullptr, nullptr); }},
    };
    int saves = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".bmp"));
        capture(path, c.crop, c.rect, c.deskew, c.angle);
        EXPECT_EQ(savedPicture(path), viaLibrary(picture, c.expected));
        ++saves;
        ASSERT_TRUE(waitUntil([&] { return scans >= saves; }));
    }
    EXPECT_NE(viaLibrary(picture, [](CamImage i) { ovRotateImage(i, 90.f, 1, nullptr, 0); }),
              viaLibrary(picture, [](CamImage i) { ovRotateImage(i, -90.f, 1, nullptr, 0); }));
    settle(300);
    EXPECT_EQ(scans, saves) << "one ScanFinished per saved capture";
}

TEST_F(WifiCaptures, RecordingSizeFollowsThePositionFittedIntoFullHd)
{
    openWithList({{2592, 1944, 15}, {1920, 1200, 20}, {1280, 720, 25}});
    const QSize expected[] = {{1440, 1080}, {1728, 1080}, {1280, 720}};
    for (int position = 0; position < 3; ++position) {
        SCOPED_TRACE(position);
        if (link->CurrentPosition() != position) {
            const int before = sizeChanges;
            ASSERT_TRUE(ov->SetResolution(position));
            ASSERT_TRUE(waitUntil([&] { return sizeChanges == before + 1; }));
        }
        ov->UpdateRecordSize();
        EXPECT_EQ(ov->GetRecordSize(), expected[position]);
    }
}

TEST_F(WifiCaptures, RecordingBeforeTheListPushesFramesAtTheFirstFrameSize)
{
    FakeUiServices ui;
    WifiRecordContext context;
    KavixFake::setTable(std::nullopt);
    open();
    ov->SetRecordContext(&context);
    const auto frame = encoded(patternImage(320, 240));
    KavixFake::queueFrame(frame);
    ov->StartPreview();
    ASSERT_TRUE(waitUntil([&] { return frames() == 1; }));

    const QString longPath = dir.filePath(QString(260, QLatin1Char('v')) + QStringLiteral(".mp4"));
    EXPECT_FALSE(ov->StartRecord(longPath));
    ASSERT_EQ(host->notices.size(), 1u);
    EXPECT_EQ(host->notices[0].kind, FakeOvHost::Notice::CannotStart);
    EXPECT_EQ(host->notices[0].path, longPath);
    EXPECT_FALSE(QFile::exists(longPath));

    const QString path = dir.filePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(ov->StartRecord(path));
    EXPECT_EQ(ov->GetRecordSize(), QSize(320, 240));
    for (int i = 0; i < 20; ++i)
        KavixFake::queueFrame(frame);
    ASSERT_TRUE(waitUntil([&] { return frames() >= 21; }));
    ASSERT_TRUE(ov->StopRecord());
    // The Wi-Fi program says nothing when a recording stops.
    EXPECT_EQ(host->notices.size(), 1u);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    const VideoFacts facts = probeVideo(path.toStdString());
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(facts.width, 320);
    EXPECT_EQ(facts.height, 240);
    EXPECT_NEAR(facts.fps, 10, 0.5);
    // The frames are shown the right way up after the write.
    EXPECT_EQ(lastFrame().convertToFormat(QImage::Format_RGB888), patternImage(320, 240));
}

// Shown smaller than the camera's picture, a JPEG is decoded at the DCT's scale that covers the
// shown size, and looks as the whole picture smoothly scaled does; a snapshot and a recording
// still get the camera's whole picture.
TEST_F(WifiCaptures, APictureShownSmallerIsDecodedSmallerAndCapturesStayWhole)
{
    FakeUiServices ui;
    WifiRecordContext context;
    QImage page(1280, 960, QImage::Format_RGB32);
    {
        QPainter p(&page);
        QLinearGradient shade(0, 0, 1280, 960);
        shade.setColorAt(0, QColor(230, 225, 210));
        shade.setColorAt(1, QColor(150, 160, 170));
        p.fillRect(page.rect(), shade);
        p.setPen(QPen(QColor(20, 20, 30), 6));
        for (int y = 100; y < 900; y += 40)
            p.drawLine(120, y, 1100 - (y % 120), y);
        p.fillRect(0, 0, 160, 120, QColor(220, 20, 20));
    }
    const std::vector<unsigned char> jpeg = encoded(page, "JPG");
    const QImage whole = QImage::fromData(jpeg.data(), int(jpeg.size()), "JPG");
    ASSERT_EQ(whole.size(), page.size());
    startStreaming();
    ov->SetRecordContext(&context);
    link->SetShownSize(QSize(320, 240));
    const auto showFrame = [&] {
        const int seen = frames();
        KavixFake::queueFrame(jpeg);
        EXPECT_TRUE(waitUntil([&] { return frames() > seen; }));
        return lastFrame();
    };
    const QImage shown = showFrame();
    ASSERT_EQ(shown.size(), QSize(320, 240));
    EXPECT_EQ(link->FirstFrameSize(), page.size()); // the camera's own size
    const QImage expected = whole.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double difference = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor a = shown.pixelColor(x, y), b = expected.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        }
    EXPECT_LE(difference / (3.0 * shown.width() * shown.height()), 2.0);

    // A snapshot asked for now is written from a whole frame.
    const QString path = dir.filePath(QStringLiteral("shot.bmp"));
    ov->RequestCapture(path, false, {}, false, 0);
    const int beforeCapture = frames();
    for (int i = 0; i < 3; ++i)
        KavixFake::queueFrame(jpeg);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); }));
    // All three shown, so none of them is taken below for a frame of the recording.
    ASSERT_TRUE(waitUntil([&] { return frames() >= beforeCapture + 3; }));
    EXPECT_EQ(savedPicture(path).size(), page.size());
    EXPECT_EQ(showFrame().size(), QSize(320, 240)); // and then small again

    // A recording takes every frame whole.
    const QString video = dir.filePath(QStringLiteral("lesson.mp4"));
    ASSERT_TRUE(ov->StartRecord(video));
    EXPECT_EQ(showFrame().size(), page.size());
    ASSERT_TRUE(ov->StopRecord());
    EXPECT_EQ(showFrame().size(), QSize(320, 240));

    // No shown size: whole.
    link->SetShownSize(QSize());
    EXPECT_EQ(showFrame().size(), page.size());
}

// While the camera sends no picture a capture is refused at once and said so; one asked for
// just before the camera went is dropped when the picture goes, so the picture that comes
// back later never fills files the teacher asked for minutes ago.
TEST_F(WifiCaptures, CapturesWithoutAPictureAreRefusedAndNoneOutlivesThePicture)
{
    startStreaming();
    int refusals = 0;
    QObject::connect(ov.get(), &OvInterface::CaptureRefused, &receiver, [&] { ++refusals; }, Qt::QueuedConnection);
    auto shot = [this](int i) { return dir.filePath(QStringLiteral("shot%1.jpg").arg(i)); };

    // Before the first picture.
    ov->RequestCapture(shot(0), false, {}, false, 0);
    ASSERT_TRUE(waitUntil([&] { return refusals == 1; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ov->CaptureToFile(shot(1), false, {}, false, 0, 0), CaptureOutcome::NoPicture);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "waited for a picture";

    // The camera goes with three snapshots waiting for the next frame.
    showAFrame();
    for (int i = 2; i < 5; ++i)
        ov->RequestCapture(shot(i), false, {}, false, 0);
    nowMs += 2500;
    ASSERT_TRUE(waitUntil([&] { return refusals == 2; })) << "the waiting snapshots were not dropped";
    // Away: refused at once.
    ov->RequestCapture(shot(5), false, {}, false, 0);
    ASSERT_TRUE(waitUntil([&] { return refusals == 3; }));

    // Back: its pictures fill none of those files; a new snapshot is taken.
    showAFrame();
    showAFrame();
    capture(shot(6), false, {}, false, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(QFile::exists(shot(i))) << i;
    EXPECT_EQ(refusals, 3);
}

} // namespace

namespace {

// Dragging a picture out of the snapshot page while the picture is frozen: the link is
// stopped, so the capture answers at once with no file and the user is told so.
TEST_F(WifiCaptures, DragWhileFrozenTellsOfAnEmptyPictureAndDragsNothing)
{
    FakeUiServices ui;
    startStreaming();
    KavixFake::queueFrame(png);
    ASSERT_TRUE(waitUntil([&] { return frames() > 0; }));
    ov->StopPreview(); // as the freeze does
    OvVideoDevice device(ov.get());
    QSnapWidget page(nullptr, &device, [] {
        QSnapWidget::CaptureValues v;
        v.format = QStringLiteral("JPG");
        return v;
    });
    page.StartDrag();
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, FakeUiServices::Kind::Message);
    EXPECT_EQ(ui.calls[0].text, GetLangString(QStringLiteral("STRING_ImageEmpty")));
    EXPECT_TRUE(QDir(TempFolder::Path()).entryList({QStringLiteral("image0000*.JPG")}).isEmpty());
}

} // namespace
