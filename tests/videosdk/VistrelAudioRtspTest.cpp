// Live audio end to end: the loopback server's 440 Hz tone arrives in the audio tap.
#include "RtspTestServer.h"
#include "TestTime.h"
#include "live/LiveSessionRegistry.h"
#include "vistrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Power of one frequency in the samples (Goertzel filter).
double Goertzel(const std::vector<int16_t>& samples, double frequency, double rate)
{
    // The one constant of the recurrence, fixed by the frequency's angle per sample; for 2000 Hz
    // at a rate of 8000 it is 0.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double s1 = 0.0, s2 = 0.0;
    for (int16_t x : samples) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude grows with the number of samples, so results are comparable just for
    // windows of equal length.
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

std::vector<int16_t> ReadSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A missing file gives no samples, and an odd last byte, as when a sample is half written, is
    // dropped.
    std::vector<int16_t> samples(bytes.size() / 2);
    // Low byte first; the unsigned casts stop a byte such as 0xFF from spreading its sign into the
    // other half.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

}  // namespace

TEST(LiveAudio, ServersToneIsHeardThroughTheTap)
{
    const char* tap = std::getenv("VISTREL_AUDIO_TAP");
    ASSERT_TRUE(tap && *tap) << "the test runs with the tap output";
    SDK_VIDEO_Init();
    for (const char* variant : {"pcmu", "l16"}) {
        SCOPED_TRACE(variant);
        // Removes the previous variant's sound, which could otherwise satisfy the checks of this
        // one.
        std::remove(tap);
        RtspTestServer server({"--audio", variant});
        ASSERT_TRUE(server.Ready());
        const int handle = SDK_RealPlay("127.0.0.1", static_cast<unsigned short>(server.Port()), nullptr, nullptr, 0,
                                        0, 1);
        ASSERT_GE(handle, 0);
        // One second of sound after the leading silence, at most 15 s.
        const auto deadline = std::chrono::steady_clock::now() + Scaled(15s);
        std::vector<int16_t> samples;
        size_t first = 0;
        // The whole file is read again on each pass, so the end of the leading silence is searched
        // anew. At 8000 samples a second, 8000 past it are one second.
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            samples = ReadSamples(tap);
            first = 0;
            while (first < samples.size() && samples[first] == 0)
                ++first;
            if (samples.size() >= first + 8000)
                break;
        }
        // The session is stopped before the length is asserted, so it is not left running when too
        // little sound came.
        EXPECT_EQ(SDK_StopRealPlay(handle), 0);
        ASSERT_GE(samples.size(), first + 8000);

        // Half a second well inside the sound.
        const std::vector<int16_t> window(samples.begin() + static_cast<std::ptrdiff_t>(first + 2000),
                                          samples.begin() + static_cast<std::ptrdiff_t>(first + 6000));
        // The window's 4000 samples hold whole cycles of each frequency tested, 220 of them at 440
        // Hz, so a clean tone hardly leaks into the others.
        const double tone = Goertzel(window, 440, 8000);
        for (double other : {220.0, 660.0, 1000.0, 2000.0})
            EXPECT_GT(tone, 100 * Goertzel(window, other, 8000)) << other << " Hz";
        double energy = 0;
        for (int16_t x : window)
            energy += static_cast<double>(x) * x;
        EXPECT_GT(std::sqrt(energy / window.size()), 1000.0) << "the tone is loud, not noise";
    }
    // After the cleanup, the session threads must end within 5 seconds.
    SDK_VIDEO_Cleanup();
    EXPECT_TRUE(LiveSessionRegistry::Instance().WaitForThreads(5s));
}
