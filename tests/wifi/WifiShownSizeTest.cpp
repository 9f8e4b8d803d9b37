// The Wi-Fi program's main window filming the simulated Wi-Fi camera in this process (the real
// camera library over HTTP): the live picture is decoded no larger than it is shown, looks as the
// whole picture smoothly scaled does, and whatever takes the camera's picture gets it whole.
#include "BuildTraits.h"
#include "CommandIds.h"
#include "EventWait.h"
#include "FakeSecretBackend.h"
#include "FakeUiServices.h"
#include "OvInterface.h"
#include "PictureDecoder.h"
#include "ProgramPaths.h"
#include "QConstrastSigWidget.h"
#include "QMainWidget.h"
#include "QNavigationWidget.h"
#include "QSnapWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "Quorvel.h"
#include "ScopedHome.h"
#include "ScreenMetrics.h"
#include "SimCam.h"
#include "TempFolder.h"
#include "VideoProbe.h"
#include "WifiDeviceLink.h"
#include "WifiVideoPage.h"
#include "WifiWindowStrategy.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace {

constexpr QSize kCamera(1920, 1080);

class WifiShownSize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ProgramPaths::SetProgramFolderOverride(program.path());
        ProgramPaths::SetConfigFolderOverride(QDir(program.path()).filePath(QStringLiteral("config")));
        ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        home.emplace(program.filePath(QStringLiteral("home")));

        SimCamOptions options;
        options.port = 0;
        options.rows = {{kCamera.width(), kCamera.height(), 15}};
        camera = std::make_unique<SimCam>(std::move(options));
        camera->setPartObserver([this](qint64, const QByteArray &bytes) {
            std::lock_guard lock(partMutex);
            lastPart = bytes;
        });
        QString error;
        ASSERT_TRUE(camera->start(&error)) << error.toStdString();
        setenv("KAVIX_CAMERA", ("127.0.0.1:" + std::to_string(camera->port())).c_str(), 1);

        traits.emplace(BuildTraits::wifi());
        auto made = std::make_unique<WifiDeviceLink>();
        link = made.get();
        ov = std::make_unique<OvInterface>(std::move(made));
        window = std::make_unique<Quorvel>(
            *ov, &slot, std::make_unique<WifiWindowStrategy>(*ov, std::make_unique<FakeSecretBackend>(keyring)),
            WifiVideoPage::Parts());
        window->picturePath = program.filePath(QStringLiteral("pictures"));
        window->resize(1024, 768);
        window->show();
        ASSERT_TRUE(waitFor([&] { return Reduced(); })) << "the live picture was never decoded smaller";
    }
    void TearDown() override
    {
        window.reset();
        ov.reset();
        traits.reset();
        camera.reset();
        unsetenv("KAVIX_CAMERA");
        home.reset();
        UnforceScreenMetrics();
        ProgramPaths::SetProgramFolderOverride(QString());
        ProgramPaths::SetConfigFolderOverride(QString());
    }

    QVideoWidget *page() const { return window->Pages()->videoPage; }
    QVideoShowWidget *live() const { return page()->GetVideoShow(); }
    void command(int id) { page()->HandleBtnInd(id); }
    // The live view shows a frame decoded smaller than the camera's, laid out as the camera's.
    bool Reduced() const
    {
        const QSize shown = live()->ShownImage().size();
        return !shown.isEmpty() && shown.width() < kCamera.width() && live()->FrameSize() == kCamera;
    }
    bool Whole() const { return live()->ShownImage().size() == kCamera; }
    // Waits until the link decodes for what the view now draws and a frame decoded so is shown.
    bool FramesFollowTheLayout()
    {
        const QSize drawn = live()->GetImageRect().size();
        if (!waitFor([&] { return link->ShownSize() == drawn; }))
            return false;
        const int seen = live()->FrameCount();
        return waitFor([&] {
            return live()->FrameCount() >= seen + 2 && live()->ShownImage().cacheKey() == live()->CurrentImage().cacheKey();
        });
    }
    QByteArray LastPart()
    {
        std::lock_guard lock(partMutex);
        return lastPart;
    }
    static QSize PictureSize(const QString &path) { return QImageReader(path).size(); }

    QTemporaryDir program;
    std::optional<ScopedHome> home;
    FakeUiServices ui;
    std::shared_ptr<FakeKeyring> keyring = std::make_shared<FakeKeyring>();
    std::optional<BuildTraits::TestGuard> traits;
    std::unique_ptr<SimCam> camera;
    std::mutex partMutex;
    QByteArray lastPart;
    WifiDeviceLink *link = nullptr;
    std::unique_ptr<OvInterface> ov;
    std::atomic<Quorvel *> slot{nullptr};
    std::unique_ptr<Quorvel> window;
};

// The mean difference of a channel between two paintings over area, leaving out the camera's
// frame number (it changes from frame to frame) where the view shows it.
double MeanDifference(const QImage &a, const QImage &b, const QRect &area, const QRect &numberShown)
{
    double sum = 0;
    qint64 n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (numberShown.contains(x, y))
                continue;
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    return n ? sum / double(n) : 255;
}

TEST_F(WifiShownSize, ThePictureShownMatchesTheWholeFrameSmoothlyScaled)
{
    using namespace CommandIds;
    struct Case {
        const char *what;
        QSize window;
        int zoomSteps; // from the fit; negative: out
        int quarterTurns;
        bool reduced;
    };
    const Case cases[] = {
        {"fitted", {1024, 768}, 0, 0, true},
        {"zoomed out", {1024, 768}, -3, 0, true},
        {"far out", {1024, 768}, -6, 0, true},
        {"turned", {1024, 768}, -1, 1, true},
        {"turned the other way in another window", {900, 700}, -1, 3, true},
        {"a smaller window", {700, 650}, 0, 0, true},
        {"larger than half the camera's", {1024, 768}, 3, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        window->resize(c.window);
        command(FitWindow);
        for (int i = 0; i < std::abs(c.zoomSteps); ++i)
            command(c.zoomSteps < 0 ? ZoomOut : ZoomIn);
        for (int i = 0; i < c.quarterTurns; ++i)
            command(RotateRight90);
        ASSERT_TRUE(FramesFollowTheLayout());
        EXPECT_EQ(Reduced(), c.reduced) << live()->ShownImage().width() << " wide";
        const QRect drawn = live()->GetImageRect();
        EXPECT_GE(live()->ShownImage().width(), std::min(drawn.width(), kCamera.width())) << "decoded smaller than drawn";
        // In the pixel format the view paints: any other is converted again at every paint.
        EXPECT_EQ(live()->ShownImage().format(), QImage::Format_RGB32);

        // What the view paints, beside the camera's whole picture smoothly scaled to the size it
        // is drawn at and placed as the view places it.
        const QSize size = live()->size();
        QImage shown(size, QImage::Format_RGB32);
        live()->render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
        const QImage whole = PictureDecoder::decode(LastPart()).image;
        ASSERT_EQ(whole.size(), kCamera);
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.setTransform(live()->GetViewMatrix());
            p.drawImage(drawn.topLeft(), whole.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        // The camera draws its frame number into this box; the JPEG's blocks around it change too.
        const int digits = kCamera.height() / 16;
        const QRect number(kCamera.width() / 2 - 4 * digits - 16, kCamera.height() / 40 - 16, 8 * digits + 32,
                           digits + 32);
        const QTransform toView = QTransform::fromScale(double(drawn.width()) / kCamera.width(),
                                                        double(drawn.height()) / kCamera.height())
                                  * QTransform::fromTranslate(drawn.x(), drawn.y()) * live()->GetViewMatrix();
        const QRect onScreen = live()->GetViewMatrix().mapRect(QRectF(drawn)).toAlignedRect();
        EXPECT_LE(MeanDifference(shown, expected, onScreen.adjusted(2, 2, -2, -2) & shown.rect(),
                                 toView.mapRect(QRectF(number)).toAlignedRect()),
                  2.0);
        for (int i = 0; i < c.quarterTurns; ++i)
            command(RotateLeft90);
    }
}

// Each of these takes the camera's picture, or shows it at another size, or shows it frozen to
// be zoomed into later: while it does, the frames are whole, and afterwards the live picture is
// decoded small again.
TEST_F(WifiShownSize, WhatTakesTheCameraPictureGetsItWholeWhileTheViewIsReduced)
{
    using namespace CommandIds;
    const QString pictures = window->picturePath;
    // Pictures only: a save goes through a temporary file of another name first.
    const auto listed = [&] {
        return QDir(pictures).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp")},
                                        QDir::Files);
    };
    const auto newPicture = [&](const QStringList &before) -> QSize {
        QSize size;
        waitFor([&] {
            for (const QString &name : listed())
                if (!before.contains(name))
                    size = PictureSize(QDir(pictures).filePath(name));
            return !size.isEmpty();
        });
        return size;
    };
    struct Case {
        const char *what;
        std::function<void()> run; // does it, checks what it made, undoes it
    };
    const Case cases[] = {
        {"snapshot",
         [&] {
             const QStringList before = listed();
             command(Scan);
             EXPECT_EQ(newPicture(before), kCamera);
         }},
        {"snapshot of a selection over the whole picture",
         [&] {
             command(RectSelect);
             const QRect drawn = live()->GetImageRect();
             live()->SetSelectRect(drawn.topLeft(), drawn.bottomRight());
             EXPECT_TRUE(Reduced()) << "a selection needs no whole frame to be shown";
             const QStringList before = listed();
             command(Scan);
             const QSize saved = newPicture(before);
             EXPECT_NEAR(saved.width(), kCamera.width(), 3);
             EXPECT_NEAR(saved.height(), kCamera.height(), 3);
             command(RectSelect);
         }},
        {"recognition",
         [&] {
             const QString scratch = TempFolder::File(QStringLiteral("xxx.bmp"));
             command(Ocr); // the document's name is not given: the picture stays
             ASSERT_TRUE(waitFor([&] { return !PictureSize(scratch).isEmpty(); }));
             EXPECT_EQ(PictureSize(scratch), kCamera);
         }},
        {"recording",
         [&] {
             const QString video = QDir(pictures).filePath(QStringLiteral("lesson.mp4"));
             ui.pathAnswers.push_back(video);
             QAction *record = window->Wheel()->GetAction(QNavigationWidget::RecordVideo);
             record->trigger();
             ASSERT_TRUE(waitFor([&] { return Whole(); })) << "the view kept reduced frames while recording";
             const int seen = live()->FrameCount();
             waitFor([&] { return live()->FrameCount() >= seen + 5; });
             record->trigger();
             const VideoFacts facts = probeVideo(video.toStdString());
             ASSERT_TRUE(facts.ok);
             EXPECT_EQ(QSize(facts.width, facts.height), kCamera);
         }},
        {"freeze",
         [&] {
             command(PausePreview);
             QApplication::processEvents();
             ASSERT_TRUE(waitFor([&] { return Whole(); })) << "the frozen picture is a reduced frame";
             EXPECT_EQ(PictureSize(TempFolder::File(QStringLiteral("tempvrex.bmp"))), kCamera);
             // Held: the frozen picture is zoomed into as it is.
             const qint64 frozen = live()->ShownImage().cacheKey();
             command(ZoomIn);
             QApplication::processEvents();
             EXPECT_EQ(live()->ShownImage().cacheKey(), frozen);
             command(FitWindow);
             command(PausePreview);
         }},
        {"black and white",
         [&] {
             command(ColorModeButton(ColorMode::Binary));
             EXPECT_TRUE(waitFor([&] { return Whole(); })) << "thresholds differ at a smaller scale";
             command(ColorModeButton(ColorMode::Color));
         }},
        {"document corners",
         [&] {
             command(AutoCrop);
             EXPECT_TRUE(waitFor([&] { return Whole(); })) << "corners found in a smaller picture";
             command(AutoCrop);
         }},
        {"comparison pane",
         [&] {
             window->switchToPresent();
             QConstrastSigWidget *pane = window->Pages()->presentPage->Panes()[0];
             pane->HandleBtnInd(OpenVideo);
             EXPECT_TRUE(waitFor([&] { return pane->GetVideoShow()->ShownImage().size() == kCamera; }));
             window->switchToVideo();
         }},
        {"snapshot page",
         [&] {
             window->switchToSnap();
             QSnapWidget *snap = window->Pages()->snapPage;
             const int seen = snap->FrameCount();
             EXPECT_TRUE(waitFor([&] { return snap->FrameCount() > seen && snap->CurrentImage().size() == kCamera; }));
             window->switchToVideo();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(waitFor([&] { return Reduced(); }));
        c.run();
        EXPECT_TRUE(waitFor([&] { return Reduced(); })) << "the live picture stayed whole";
    }
}

} // namespace
