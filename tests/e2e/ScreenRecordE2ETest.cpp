// The screen-recording frame on a real X screen (Xvfb 1024 x 768 with a compositor, as
// the frame needs for its translucency), over the real recording library: the user picks
// 640 x 480, starts, answers the save dialog with a ".mp4" name and stops about 2 s later.
// The file must hold what lies beneath the frame, not the frame.
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "PrivateDisplay.h"
#include "QAboutDialog.h"
#include "QScreenRecRect.h"
#include "ScreenMetrics.h"
#include "TestTime.h"
#include "VideoProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Answers the dialogs like FakeUiServices, but its sleeps are real: the frame waits for
// the compositor to uncover the screen.
class SleepingUi : public FakeUiServices
{
public:
    void sleep(std::chrono::milliseconds d) override
    {
        FakeUiServices::sleep(d);
        std::this_thread::sleep_for(d);
    }
};

const QColor kBeneath(30, 60, 200);

TEST(ScreenRecordE2E, APresetFrameRecordsWhatLiesBeneathIt)
{
    InitScreenMetrics(); // as the main window does before the frame is made
    QWidget backdrop;
    backdrop.setWindowFlags(Qt::FramelessWindowHint);
    backdrop.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, kBeneath);
    backdrop.setPalette(pal);
    backdrop.setGeometry(0, 0, 1024, 768);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lesson.mp4"));
    SleepingUi ui;
    ui.pathAnswers.push_back(path);
    QScreenRecRect frame(nullptr);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTest::mouseClick(frame.GetButton(QScreenRecRect::Preset640), Qt::LeftButton);
    ASSERT_EQ(frame.size(), QSize(640, 480));
    // The frame is on the screen at its new size: its right handle shows where that size puts it.
    const QPoint handle = frame.geometry().topLeft() + QScreenRecRect::LayoutFor(QSize(640, 480)).right.center();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QColor c = QGuiApplication::primaryScreen()->grabWindow(0, handle.x(), handle.y(), 1, 1).toImage().pixelColor(0, 0);
            return std::abs(c.red() - kBeneath.red()) + std::abs(c.green() - kBeneath.green())
                       + std::abs(c.blue() - kBeneath.blue())
                   > 90;
        },
        ScaledMs(10000)))
        << "the frame does not show at 640 x 480";

    QTest::mouseClick(frame.GetButton(QScreenRecRect::Start), Qt::LeftButton);
    ASSERT_TRUE(frame.IsRecording());
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::SaveFile).size(), 1u);
    EXPECT_FALSE(frame.isVisible());
    // A lesson of 2 s by the clock, of which the recorder, however busy the machine, has written 1.5.
    QElapsedTimer ran;
    ran.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.elapsed() >= 2000 && probeFrames(path.toStdString()).last >= 1.5; },
                                ScaledMs(60000)))
        << "the recording was not written";
    const double recorded = ran.elapsed() / 1000.0;
    ASSERT_TRUE(frame.StopRecord());
    EXPECT_FALSE(frame.IsRecording());
    ASSERT_NE(frame.MessageBox(), nullptr);
    EXPECT_TRUE(frame.MessageBox()->isVisible());
    EXPECT_EQ(frame.MessageBox()->GetText(), GetLangString(QStringLiteral("STRING_FileSaveTo")) + path);

    const VideoFacts f = probeVideo(path.toStdString());
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.width, 640);
    EXPECT_EQ(f.height, 480);
    EXPECT_NEAR(f.duration, recorded, 0.6);
    std::vector<VideoPicture> pictures;
    ASSERT_TRUE(decodePictures(path.toStdString(), pictures));
    ASSERT_GE(pictures.size(), 20u);
    // Middle of the recording: the start button (beside the pointer, which the grab draws at
    // the centre), the border, a handle and the preset buttons.
    // The first grabbed picture too (the recorder's blank canvas may come before it): the
    // frame is off the screen before the grab starts.
    size_t first = 0;
    while (first + 1 < pictures.size() && pictures[first].at(260, 300)[0] < 40)
        ++first;
    EXPECT_LT(first, 5u);
    for (const size_t n : {first, pictures.size() / 2}) {
        const VideoPicture &pic = pictures[n];
        for (const QPoint at : {QPoint(260, 300), QPoint(1, 1), QPoint(320, 1), QPoint(5, 240), QPoint(630, 470)}) {
            const uint8_t *bgr = pic.at(at.x(), at.y());
            EXPECT_NEAR(bgr[2], kBeneath.red(), 12) << "picture " << n << " at " << at.x() << "," << at.y();
            EXPECT_NEAR(bgr[1], kBeneath.green(), 12) << "picture " << n << " at " << at.x() << "," << at.y();
            EXPECT_NEAR(bgr[0], kBeneath.blue(), 12) << "picture " << n << " at " << at.x() << "," << at.y();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    return RunOnPrivateDisplay<QApplication>(argc, argv, "1024x768", true);
}
