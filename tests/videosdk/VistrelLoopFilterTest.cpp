// Deblocking is left out while every window shows the picture at a quarter of its area or less: the
// windows' pictures against the full decode shown the same way, and the full decode wherever more of
// the picture is seen. A 1080p camera-like clip made by ffmpeg, fed to the sink as the session does.
#include "FullDecode.h"
#include "SinkFixture.h"
#include "TapWindow.h"
#include "vistrel.h"
#include "window/Presenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {
constexpr int kPictures = 50;   // key pictures at the start and about every 25
constexpr double kMinPsnr = 40; // dB

// 1080p at a low camera bitrate, made once per run.
const std::vector<H264Clip::Packet>& CameraClip()
{
    static const H264Clip clip = H264Clip::Camera(1920, 1080, kPictures, 2000000);
    return clip.packets;
}

// Of the colour channels; infinite for equal pictures.
double Psnr(const FrameTap::Frame& a, const FrameTap::Frame& b)
{
    if (a.width != b.width || a.height != b.height || a.bgra.empty())
        return 0;
    double sum = 0;
    for (size_t i = 0; i < a.bgra.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const double d = static_cast<double>(a.bgra[i]) - b.bgra[i];
        sum += d * d;
    }
    const double mse = sum / (static_cast<double>(a.bgra.size()) * 3 / 4);
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
}

// What became of each picture shown in the first window: whether its decode equals the full decode,
// and the PSNR of the window's picture against the full decode shown in a window of the same size.
struct Played {
    std::set<int> differing;
    std::set<int> keys; // key pictures
    double minPsnr = std::numeric_limits<double>::infinity();
    int shown = 0;
};

// Plays the clip into the session's windows (the first one counts the pictures); before(n) runs
// before packet n is fed.
Played Play(SinkFixture& f, TapWindow& first, const std::function<void(int)>& before = [](int) {})
{
    Played played;
    FullDecode full;
    const auto& clip = CameraClip();
    for (int n = 0; n < static_cast<int>(clip.size()); ++n) {
        before(n);
        f.Feed({clip[static_cast<size_t>(n)]});
        full.Decode(clip[static_cast<size_t>(n)]);
        AVFrame* latest = nullptr;
        for (; played.shown < static_cast<int>(first.tap.Count()); ++played.shown) {
            av_frame_free(&latest);
            latest = full.Take();
        }
        if (!latest)
            continue;
        if (latest->pict_type == AV_PICTURE_TYPE_I)
            played.keys.insert(played.shown - 1);
        if (!FullDecode::SamePlanes(*f.sink->CurrentPicture(), *latest))
            played.differing.insert(played.shown - 1);
        const FrameTap::Frame ours = first.tap.Last();
        TapWindow reference(ours.width, ours.height, 1);
        Presenter::Create(reference.hwnd)->ShowFrame(*latest);
        played.minPsnr = std::min(played.minPsnr, Psnr(ours, reference.tap.Last()));
        av_frame_free(&latest);
    }
    return played;
}

void ShowIn(SinkFixture& f, std::initializer_list<HWND> windows)
{
    f.Edit([&](LiveSession& s) {
        int i = 0;
        for (HWND hwnd : windows)
            s.windows[i++] = hwnd;
        s.windowsChanged = true;
    });
}

void IgnorePicture(int, const unsigned char*, int, int, void*) {}
}  // namespace

TEST(LoopFilter, WindowsOfAQuarterOfThePictureOrLessLookTheSameWithoutDeblocking)
{
    ASSERT_EQ(CameraClip().size(), static_cast<size_t>(kPictures)) << "ffmpeg with libx264 is needed";
    for (auto [width, height] : {std::pair{960, 540}, {480, 270}, {400, 300}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TapWindow window(width, height, 1);
        SinkFixture f;
        ASSERT_TRUE(f.sink);
        ShowIn(f, {window.hwnd});
        const Played played = Play(f, window);
        EXPECT_EQ(played.shown, kPictures);
        EXPECT_GE(played.minPsnr, kMinPsnr);
        // Left out from the picture after the first one shown, except in key pictures.
        ASSERT_GE(played.keys.size(), 1u);
        std::set<int> expected;
        for (int n = 1; n < kPictures; ++n)
            if (!played.keys.count(n))
                expected.insert(n);
        EXPECT_EQ(played.differing, expected);
    }
}

TEST(LoopFilter, AnyViewOfMoreThanAQuarterOfThePictureGetsTheFullDecode)
{
    ASSERT_EQ(CameraClip().size(), static_cast<size_t>(kPictures)) << "ffmpeg with libx264 is needed";
    struct Case {
        const char* name;
        int width; // of the first window, 540 high
        std::function<void(SinkFixture&, TapWindow& first, TapWindow& large)> setUp;
    };
    const Case cases[] = {
        {"a window one pixel wider than a quarter", 961, [](SinkFixture&, TapWindow&, TapWindow&) {}},
        {"a second, larger window", 960,
         [](SinkFixture& f, TapWindow& first, TapWindow& large) { ShowIn(f, {first.hwnd, large.hwnd}); }},
        {"a callback picture", 960, [](SinkFixture& f, TapWindow&, TapWindow&) {
             f.Edit([](LiveSession& s) {
                 s.callback = &IgnorePicture;
                 s.callbackWidth = 480;
                 s.callbackHeight = 270;
             });
         }},
        {"a part at 1:1", 960, [](SinkFixture& f, TapWindow&, TapWindow&) {
             f.Edit([](LiveSession& s) {
                 s.videoPosSet = true;
                 s.videoX = 100;
                 s.videoY = 50;
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TapWindow first(c.width, 540, 1);
        TapWindow large(1920, 1080, 1);
        SinkFixture f;
        ASSERT_TRUE(f.sink);
        ShowIn(f, {first.hwnd});
        c.setUp(f, first, large);
        const Played played = Play(f, first);
        EXPECT_EQ(played.shown, kPictures);
        EXPECT_TRUE(played.differing.empty()) << "first differing picture " << *played.differing.begin();
    }
}

TEST(LoopFilter, TheChoiceFollowsWindowResizes)
{
    ASSERT_EQ(CameraClip().size(), static_cast<size_t>(kPictures)) << "ffmpeg with libx264 is needed";
    TapWindow window(1920, 1080, 1);
    SinkFixture f;
    ASSERT_TRUE(f.sink);
    ShowIn(f, {window.hwnd});
    const Played played = Play(f, window, [&](int n) {
        if (n == 10)
            VistrelHost_SetWindowSize(window.hwnd, 960, 540);
        if (n == 20)
            VistrelHost_SetWindowSize(window.hwnd, 1920, 1080);
    });
    EXPECT_EQ(played.shown, kPictures);
    ASSERT_FALSE(played.differing.empty());
    // The picture shown small decides for the next one; the full decode is back from the next key picture.
    const auto key = played.keys.upper_bound(20);
    ASSERT_NE(key, played.keys.end());
    std::set<int> expected;
    for (int n = 11; n < *key; ++n)
        expected.insert(n);
    EXPECT_EQ(played.differing, expected);
    EXPECT_GE(played.minPsnr, kMinPsnr);
}
