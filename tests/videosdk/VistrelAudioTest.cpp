// Live audio: µ-law expansion, the ring, and the sink's audio thread through the tap output.
#include "TempDir.h"
#include "TestTime.h"
#include "live/AudioOut.h"
#include "live/PCMAudioSink.h"
#include "live/PcmRingBuffer.h"
#include "live/TapAudioOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using namespace std::chrono_literals;

// Owns its parameters: the member initializer allocates them before the constructor body fills
// them in, and the destructor frees them. Tests therefore pass par.par on only while the CodecPar
// itself is in scope.
struct CodecPar {
    AVCodecParameters* par = avcodec_parameters_alloc();
    CodecPar(AVCodecID id, int rate, int channels = 1)
    {
        par->codec_type = AVMEDIA_TYPE_AUDIO;
        par->codec_id = id;
        par->sample_rate = rate;
        av_channel_layout_default(&par->ch_layout, channels);
    }
    ~CodecPar() { avcodec_parameters_free(&par); }
};

// A path that cannot be opened gives an empty vector, just as an empty file does, so callers may
// poll a tap that has not been written yet.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits (bounded) until the file holds at least n bytes.
std::vector<uint8_t> WaitForBytes(const std::string& path, size_t n, std::chrono::milliseconds limit = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<uint8_t> bytes = ReadFile(path);
    // On timeout the loop ends with whatever was read last, so the caller must check the size
    // itself. The result can also be longer than n, because the whole file is read again on each
    // turn.
    while (bytes.size() < n && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        bytes = ReadFile(path);
    }
    return bytes;
}

}  // namespace

// Sends the 256 byte values in order through FFmpeg's decoder as one packet, so sample i of the
// frame is the reference value for byte i.
TEST(PcmAudio, MuLawMatchesFfmpegsDecoderForAllBytes)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PCM_MULAW);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = 8000;
    // The decoder works out its sample count from the channel count. With mono, each µ-law byte
    // becomes one sample, which is why 256 samples are expected below.
    av_channel_layout_default(&context->ch_layout, 1);
    ASSERT_EQ(avcodec_open2(context, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    ASSERT_EQ(av_new_packet(packet, 256), 0);
    for (int i = 0; i < 256; ++i)
        packet->data[i] = static_cast<uint8_t>(i);
    AVFrame* frame = av_frame_alloc();
    ASSERT_EQ(avcodec_send_packet(context, packet), 0);
    ASSERT_EQ(avcodec_receive_frame(context, frame), 0);
    ASSERT_EQ(frame->format, AV_SAMPLE_FMT_S16);
    ASSERT_EQ(frame->nb_samples, 256);
    const auto* expected = reinterpret_cast<const int16_t*>(frame->data[0]);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(MuLawToLinear(static_cast<uint8_t>(i)), expected[i]) << "byte " << i;
    // Fixed anchors independent of FFmpeg. µ-law bytes are stored inverted: 0x00 becomes 0xFF,
    // with the sign set, exponent 7 and mantissa 15, so ((15 * 8 + 132) << 7) - 132 = 32124,
    // negated. 0x80 differs only in the sign, and 0xFF inverts to zero.
    EXPECT_EQ(MuLawToLinear(0xFF), 0);
    EXPECT_EQ(MuLawToLinear(0x00), -32124);
    EXPECT_EQ(MuLawToLinear(0x80), 32124);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

// Each case gets a fresh 8-byte ring. In "wraps", 6 + 6 bytes are written, so the oldest 4 go and
// 5 to 12 remain; in the next case 5 + 6 = 11 drops 3. A call larger than the ring returns -1, and
// such a write stores nothing and does not count as an overrun.
TEST(PcmAudio, RingKeepsTheNewestBytesAndRefusesOversizedCalls)
{
    const struct {
        const char* name;
        std::vector<std::vector<uint8_t>> writes;
        size_t readSize;
        int readResult;
        std::vector<uint8_t> read;
        bool overrun;
    } cases[] = {
        {"plain", {{1, 2, 3}}, 8, 3, {1, 2, 3}, false},
        {"empty", {}, 4, 0, {}, false},
        {"wraps", {{1, 2, 3, 4, 5, 6}, {}, {7, 8, 9, 10, 11, 12}}, 8, 8, {5, 6, 7, 8, 9, 10, 11, 12}, true},
        {"overrun drops oldest", {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}}, 8, 8, {4, 5, 6, 7, 8, 9, 10, 11}, true},
        {"write too large", {{1, 2, 3, 4, 5, 6, 7, 8, 9}}, 8, 0, {}, false},
        {"read too large", {{1}}, 9, -1, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PcmRingBuffer ring;
        ring.Init(8);
        // The empty write in "wraps" may pass a null pointer, since an empty vector's data() can
        // be null; it must still return 0 and leave the contents alone.
        for (const auto& w : c.writes)
            EXPECT_EQ(ring.Write(w.data(), w.size()), w.size() > 8 ? -1 : 0);
        std::vector<uint8_t> out(c.readSize);
        ASSERT_EQ(ring.Read(out.data(), out.size()), c.readResult);
        // A refused read returns -1, which must become 0 before the cast or resize would ask for a
        // huge size.
        out.resize(c.readResult > 0 ? static_cast<size_t>(c.readResult) : 0);
        EXPECT_EQ(out, c.read);
        // Checked after Read, so reading must not clear the overrun mark.
        EXPECT_EQ(ring.TakeOverrun(), c.overrun);
    }
}

TEST(PcmAudio, OutputFormatFollowsTheCodec)
{
    const struct {
        AVCodecID id;
        int rate, channels;
        PCMAudioSink::Mode mode;
        int bits, bytesPerSecond;
        // Expected capacity in bytes, a quarter of a second of output: 64000 / 4 = 16000 for
        // 16-bit stereo at 16 kHz. µ-law counts at its expanded 16 bits, hence 4000 rather than
        // 2000.
        size_t ring;
    } cases[] = {
        {AV_CODEC_ID_PCM_MULAW, 8000, 1, PCMAudioSink::kPcmu, 16, 16000, 4000},
        {AV_CODEC_ID_PCM_S16BE, 16000, 2, PCMAudioSink::kL16, 16, 64000, 16000},
        {AV_CODEC_ID_PCM_U8, 8000, 1, PCMAudioSink::kL8, 8, 8000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(avcodec_get_name(c.id));
        CodecPar par(c.id, c.rate, c.channels);
        auto sink = PCMAudioSink::createNew(par.par, nullptr);
        ASSERT_NE(sink, nullptr);
        EXPECT_EQ(sink->PayloadMode(), c.mode);
        EXPECT_EQ(sink->Format().bitsPerSample, c.bits);
        EXPECT_EQ(sink->Format().channels, c.channels);
        EXPECT_EQ(sink->Format().BytesPerSecond(), c.bytesPerSecond);
        EXPECT_EQ(sink->RingCapacity(), c.ring);
    }
    // A codec that is not PCM and a sample rate of zero both give no sink at all.
    CodecPar aac(AV_CODEC_ID_AAC, 8000);
    EXPECT_EQ(PCMAudioSink::createNew(aac.par, nullptr), nullptr);
    CodecPar noRate(AV_CODEC_ID_PCM_MULAW, 0);
    EXPECT_EQ(PCMAudioSink::createNew(noRate.par, nullptr), nullptr);
}

// Payloads far faster than playing: the ring keeps the newest 250 ms in order, then silence follows.
TEST(PcmAudio, OverrunKeepsTheNewestAudioAndUnderrunGivesSilence)
{
    const struct {
        AVCodecID id;
        // Unsigned 8-bit samples rest at their midpoint, 0x80, while signed 16-bit samples rest at
        // zero.
        uint8_t silence;
    } cases[] = {{AV_CODEC_ID_PCM_U8, 0x80}, {AV_CODEC_ID_PCM_S16BE, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(avcodec_get_name(c.id));
        TempDir dir;
        const std::string tap = dir / "tap.pcm";
        CodecPar par(c.id, 8000);
        PcmFormat format;
        format.bitsPerSample = c.id == AV_CODEC_ID_PCM_U8 ? 8 : 16;
        auto out = TapAudioOut::Open(tap, format);
        ASSERT_NE(out, nullptr);
        auto sink = PCMAudioSink::createNew(par.par, std::move(out));
        ASSERT_NE(sink, nullptr);

        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(ReadFile(tap).empty()) << "nothing is played before the first payload";

        // Forty payloads of 25 ms, each byte telling its payload's number (never the silence byte).
        const size_t payloadBytes = c.id == AV_CODEC_ID_PCM_U8 ? 200 : 400;
        // Forty payloads make one second of sound, four times the ring. Both bytes of a 16-bit
        // sample hold the same number, so swapping the byte order does not alter them. Each vector
        // is gone after its call, so the sink cannot keep the pointer.
        for (int k = 1; k <= 40; ++k)
            sink->afterGettingFrame(std::vector<uint8_t>(payloadBytes, static_cast<uint8_t>(k)).data(), payloadBytes);

        const size_t capacity = sink->RingCapacity();
        // Long enough for the ring's contents and a silent tail: 3 * 2000 + 2000 = 8000 bytes for
        // 8-bit audio. The capacity is fetched first because the sink is destroyed before the
        // checks.
        const std::vector<uint8_t> played = WaitForBytes(tap, 3 * capacity + 2000);
        sink.reset();
        ASSERT_GE(played.size(), 3 * capacity + 2000);
        std::set<uint8_t> payloads;
        size_t sound = 0;
        uint8_t previous = 0;
        for (size_t i = 0; i < played.size(); ++i) {
            // Silence is skipped wherever it occurs, so a gap between payloads does not upset the
            // order check.
            if (played[i] == c.silence)
                continue;
            ++sound;
            payloads.insert(played[i]);
            EXPECT_GE(played[i], previous) << "order kept at byte " << i;
            previous = played[i];
        }
        EXPECT_TRUE(payloads.count(40)) << "the newest payload is played";
        // At most the 250 ms ring plus one block taken before the burst ended.
        EXPECT_LE(sound, capacity + PCMAudioSink::kBlockBytes);
        // The ring holds ten payloads (2000 / 200), so fewer than 20 distinct numbers out of 40
        // proves that many were dropped.
        EXPECT_LT(payloads.size(), 20u) << "the oldest payloads were dropped";
        const std::vector<uint8_t> tail(played.end() - 2000, played.end());
        EXPECT_EQ(tail, std::vector<uint8_t>(2000, c.silence)) << "silence once the ring is empty";
    }
}

namespace {
// An output whose device hangs until released.
class HangingOut : public AudioOut {
public:
    // The shared state goes from 0 (not called yet) to 1 (inside WriteBlock) to 2 (destroyed). It
    // is shared because the output can outlive the sink that was given it.
    explicit HangingOut(std::shared_ptr<std::atomic<int>> state) : state_(std::move(state)) {}
    ~HangingOut() override { *state_ = 2; }
    int WriteBlock(const uint8_t*, size_t) override
    {
        *state_ = 1;
        // The block lasts 4 s and heeds no stop request, which is longer than the sink may take to
        // end, so the sink has to give up waiting while the call is still running.
        const auto deadline = std::chrono::steady_clock::now() + 4s;
        while (std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return 0;
    }

private:
    std::shared_ptr<std::atomic<int>> state_;
};
}

TEST(PcmAudio, SinkEndsWithinTwoSecondsEvenWhenTheOutputHangs)
{
    CodecPar par(AV_CODEC_ID_PCM_MULAW, 8000);
    {
        // Audio never started.
        const auto begin = std::chrono::steady_clock::now();
        auto sink = PCMAudioSink::createNew(par.par, nullptr);
        sink.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    }
    auto state = std::make_shared<std::atomic<int>>(0);
    auto sink = PCMAudioSink::createNew(par.par, std::make_unique<HangingOut>(state));
    const uint8_t payload[160] = {};
    sink->afterGettingFrame(payload, sizeof payload);
    const auto deadline = std::chrono::steady_clock::now() + Scaled(5s);
    while (*state == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // Timing starts only once the audio thread is inside WriteBlock; otherwise the sink could end
    // before the hang and the lower bound would fail.
    ASSERT_EQ(*state, 1);
    const auto begin = std::chrono::steady_clock::now();
    sink.reset();
    const auto took = std::chrono::steady_clock::now() - begin;
    // The lower bound shows that the sink really waits for its thread before giving up; the upper
    // one shows that it does not sit out the whole 4 s block.
    EXPECT_GE(took, 1900ms);
    EXPECT_LT(took, 3s);
    // The thread ends by itself afterwards and releases the output.
    const auto end = std::chrono::steady_clock::now() + Scaled(10s);
    // State 2 is set by the output's destructor, so reaching it proves the abandoned thread
    // returned from WriteBlock and let the output go.
    while (*state != 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(*state, 2);
}
