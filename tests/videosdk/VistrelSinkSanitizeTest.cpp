// The H.264 sink under the sanitizers: damaged streams, and the host changing its callback or its
// window's size while pictures are delivered.
#include "FullDecode.h"
#include "H264Clip.h"
#include "SinkFixture.h"
#include "TapWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {
H264Clip SmallClip(int frames, int64_t firstPts = 0)
{
    return H264Clip::Encode(
        160, 96, frames, [](int x, int y, int n) { return H264Clip::Blocks(x + n, y); }, 2, firstPts);
}

std::vector<uint8_t> WithoutParameterSets(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out;
    H264VideoSink::SplitNalUnits(data.data(), data.size(), [&](const uint8_t* nal, size_t length) {
        const int type = nal[0] & 0x1f;
        if (type == 7 || type == 8)
            return;
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), nal, nal + length);
    });
    return out;
}
}

TEST(H264SinkFaults, DamagedStreamsAreDroppedAndDecodingGoesOn)
{
    const H264Clip good = SmallClip(4);
    std::mt19937 random(7);
    auto noise = [&](size_t size) {
        std::vector<uint8_t> bytes(size);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> packets;
    };
    std::vector<Case> cases;
    cases.push_back({"random bytes", {noise(5000), noise(1), noise(70000)}});
    {
        Case c{"truncated pictures", {}};
        for (const auto& p : good.packets)
            c.packets.emplace_back(p.data.begin(), p.data.begin() + static_cast<ptrdiff_t>(p.data.size() / 2));
        cases.push_back(std::move(c));
    }
    {
        Case c{"corrupted slices", {}};
        for (const auto& p : good.packets) {
            auto bytes = p.data;
            for (size_t i = 40; i < bytes.size(); i += 17)
                bytes[i] ^= 0x5a;
            c.packets.push_back(std::move(bytes));
        }
        cases.push_back(std::move(c));
    }
    {
        Case c{"no parameter sets", {}};
        for (const auto& p : good.packets)
            c.packets.push_back(WithoutParameterSets(p.data));
        cases.push_back(std::move(c));
    }
    {
        // A slice larger than the assembly buffer.
        std::vector<uint8_t> huge{0, 0, 0, 1, 0x65};
        auto rest = noise(H264VideoSink::kAssemblySize + 1000);
        for (auto& b : rest)
            b |= 0x04; // no start codes inside
        huge.insert(huge.end(), rest.begin(), rest.end());
        cases.push_back({"unit over 2 MiB", {huge}});
    }
    cases.push_back({"start codes only", {{0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 1}}});
    cases.push_back({"empty and one-byte units", {{}, {0x65}, {0, 0, 1, 0x65}, {0, 0, 1, 0x67}}});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SinkFixture f;
        CallbackLog log;
        f.Edit([&](LiveSession& s) {
            s.callback = &CallbackLog::Callback;
            s.callbackUser = &log;
        });
        std::vector<H264Clip::Packet> bad;
        int64_t pts = 0;
        for (const auto& p : c.packets)
            bad.push_back({p, pts += 3600});
        f.Feed(bad);
        // A whole clip afterwards (starting with its parameter sets and a key frame) decodes again.
        log.calls.clear();
        f.Feed(SmallClip(4, pts + 3600));
        EXPECT_GE(log.calls.size(), 3u);
    }
}

TEST(H264SinkRaces, HostChangesTheCallbackWhilePicturesAreDelivered)
{
    struct Target {
        int id;
        std::atomic<int> calls{0};
        std::atomic<int> mismatches{0};
    };
    static Target targets[2] = {{0}, {1}};
    // Each callback checks that the user pointer of the same snapshot came with it.
    auto first = [](int, const unsigned char* bgr, int w, int h, void* user) {
        auto* t = static_cast<Target*>(user);
        volatile unsigned sum = 0;
        for (size_t i = 0; i < static_cast<size_t>(w) * h * 3; i += 97)
            sum = sum + bgr[i];
        t->mismatches += t->id != 0;
        ++t->calls;
    };
    auto second = [](int, const unsigned char* bgr, int w, int h, void* user) {
        auto* t = static_cast<Target*>(user);
        volatile unsigned sum = bgr[static_cast<size_t>(w) * h * 3 - 1];
        (void)sum;
        t->mismatches += t->id != 1;
        ++t->calls;
    };
    const H264Clip clip = SmallClip(40);
    SinkFixture f;
    f.Edit([&](LiveSession& s) {
        s.callback = first;
        s.callbackUser = &targets[0];
    });
    std::atomic<bool> done{false};
    std::thread host([&] {
        int n = 1;
        while (!done) {
            f.Edit([&](LiveSession& s) {
                switch (n++ % 3) {
                case 0:
                    s.callback = first;
                    s.callbackUser = &targets[0];
                    s.callbackWidth = 64;
                    s.callbackHeight = 48;
                    break;
                case 1:
                    s.callback = second;
                    s.callbackUser = &targets[1];
                    s.callbackWidth = 0;
                    s.callbackHeight = 0;
                    break;
                default:
                    s.callback = nullptr;
                    s.callbackUser = nullptr;
                }
            });
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    // Until both callbacks have run, or a bounded number of rounds.
    for (int round = 0; round < 50 && (targets[0].calls == 0 || targets[1].calls == 0); ++round)
        f.Feed(clip);
    done = true;
    host.join();
    EXPECT_GT(targets[0].calls, 0);
    EXPECT_GT(targets[1].calls, 0);
    EXPECT_EQ(targets[0].mismatches + targets[1].mismatches, 0);
}

TEST(H264SinkRaces, HostResizesItsWindowWhilePicturesAreDecoded)
{
    // Between a quarter of the picture (decoded without deblocking) and its whole size (full decode).
    const H264Clip clip = H264Clip::Camera(640, 360, 60, 500000);
    ASSERT_EQ(clip.packets.size(), 60u) << "ffmpeg with libx264 is needed";
    const int threaded = 20;
    TapWindow window(320, 180, 1);
    SinkFixture f;
    f.Edit([&](LiveSession& s) {
        s.windows[0] = window.hwnd;
        s.windowsChanged = true;
    });
    std::atomic<bool> done{false};
    std::thread session([&] {
        for (int n = 0; n < threaded; ++n)
            f.Feed({clip.packets[static_cast<size_t>(n)]});
        done = true;
    });
    // The host thread, as a host does: resizes and delivers the window's messages.
    for (int n = 0; !done; ++n) {
        VistrelHost_SetWindowSize(window.hwnd, n % 2 ? 640 : 320, n % 2 ? 360 : 180);
        VistrelHost_PumpMessages();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    session.join();
    EXPECT_EQ(window.tap.Count(), static_cast<size_t>(threaded));

    // At the whole size the full decode is back from the next key picture on.
    VistrelHost_SetWindowSize(window.hwnd, 640, 360);
    FullDecode full;
    std::vector<AVFrame*> reference;
    for (const auto& p : clip.packets) {
        full.Decode(p);
        while (AVFrame* frame = full.Take())
            reference.push_back(frame);
    }
    ASSERT_EQ(reference.size(), clip.packets.size());
    bool keySeen = false;
    for (size_t n = threaded; n < clip.packets.size(); ++n) {
        f.Feed({clip.packets[n]});
        const size_t shown = window.tap.Count();
        ASSERT_GT(shown, 0u);
        keySeen = keySeen || reference[shown - 1]->pict_type == AV_PICTURE_TYPE_I;
        if (keySeen)
            EXPECT_TRUE(FullDecode::SamePlanes(*f.sink->CurrentPicture(), *reference[shown - 1])) << shown - 1;
    }
    EXPECT_TRUE(keySeen);
    for (AVFrame* frame : reference)
        av_frame_free(&frame);
}
