// Work the start need not wait for runs once the live view has shown its first picture, or when
// its bound passes without one: the recognizer's languages load after the first picture of a
// demo camera, never while the window is being built.
#include "FirstPictureWork.h"
#include "MainWindowFixture.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "TestTime.h"
#include "ovrtest.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

bool RunEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + Scaled(bound);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class FirstPicture : public MainWindowFixture
{
};

TEST_F(FirstPicture, TheRecognizerLoadsOnceTheFirstPictureShows)
{
    ov = std::make_unique<OvInterface>();
    ASSERT_TRUE(ov->IsMainCameraOpen()) << "no demo camera";
    const auto built = std::chrono::steady_clock::now();
    Quorvel &w = Make();
    // Built, its camera streaming: nothing loaded yet, whatever the frames did meanwhile.
    int ready = 0;
    EXPECT_EQ(ovrTestRecognizerLoads(0, &ready), 0);
    QVideoShowWidget *view = w.Pages()->videoPage->GetVideoShow();
    int loadsAtFirstPicture = -1;
    QObject::connect(view, &QVideoShowWidget::FirstPicturePainted, view,
                     [&] { loadsAtFirstPicture = ovrTestRecognizerLoads(0, &ready); });
    w.show();
    ASSERT_TRUE(RunEventsUntil([&] { return ovrTestRecognizerLoads(0, &ready) == 1; }, 60s));
    // After the first picture; or, where a starved camera brought none in time, not before the bound.
    if (loadsAtFirstPicture != 0)
        EXPECT_GE(std::chrono::steady_clock::now() - built, FirstPictureWork::kBound)
            << "loaded before the first picture was painted (" << loadsAtFirstPicture << ", -1: none painted yet)";
    // Once: more pictures load nothing more.
    const int shown = view->FrameCount();
    ASSERT_TRUE(RunEventsUntil([&] { return view->FrameCount() > shown + 2; }, 60s));
    EXPECT_EQ(ovrTestRecognizerLoads(120000, &ready), 1);
    EXPECT_EQ(ready, 1);
}

TEST(FirstPictureWorkAlone, WithoutAPictureTheBoundRunsItOnce)
{
    int runs = 0;
    FirstPictureWork work(nullptr, 20ms, [&] { ++runs; });
    ASSERT_TRUE(RunEventsUntil([&] { return work.Done(); }, 30s));
    // The bound passed again: nothing more.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(runs, 1);
}

} // namespace
