#pragma once
#include "live/VideoSink.h"
#include "store/LiveRecorder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodecParameters;

// The H.264 stream of a live session: packets are split into NAL units and assembled in Annex B form
// behind the parameter sets; every unit completed by a slice goes to the recorder while the session
// records, and the units of one picture go to the decoder together.
class H264VideoSink : public VideoSink {
public:
    static constexpr size_t kAssemblySize = 2 * 1024 * 1024;

    // Null when the decoder cannot be opened; the session then goes on without video. timeBase is the
    // packets' time base; recorder null: recordings are not kept.
    static std::unique_ptr<H264VideoSink> createNew(std::shared_ptr<LiveSession> session,
                                                    const AVCodecParameters* codecpar,
                                                    AVRational timeBase = AVRational{1, 90000},
                                                    std::unique_ptr<LiveRecorder> recorder = nullptr);

    void Consume(const AVPacket& packet) override;
    // Appends to the unit being assembled; a slice completes it.
    void addNalUnit(const uint8_t* data, size_t length, int64_t seconds, int64_t microseconds);

    // Monotonic seconds of the last NAL unit received; 0 before the first.
    int64_t LastFrameTime() const { return lastFrameTime_; }

    // Calls fn(nal, length) for every NAL unit of an Annex B buffer, without its start code.
    template <typename Fn>
    static void SplitNalUnits(const uint8_t* data, size_t size, Fn&& fn);
    static int64_t NowSeconds();

private:
    H264VideoSink(std::shared_ptr<LiveSession> session, AVRational timeBase, std::unique_ptr<LiveRecorder> recorder);
    void ReadParameterSets(const AVCodecParameters* codecpar);
    void ControlRecording();
    // Decodes the completed units waiting in the buffer as one picture.
    void FlushPicture();
    // first_mb_in_slice of a slice NAL unit (header byte first); -1 when it cannot be read.
    static int FirstMbInSlice(const uint8_t* nal, size_t length);

    AVRational timeBase_;
    std::unique_ptr<LiveRecorder> recorder_;
    bool recorderStarted_ = false;
    bool recording_ = false;
    std::vector<std::vector<uint8_t>> parameterSets_;
    bool parameterSetsSent_ = false;
    bool baseSet_ = false;
    int64_t baseSeconds_ = 0;
    int64_t baseMicroseconds_ = 0;
    int64_t lastMicroseconds_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t fill_ = 0;
    size_t unitStart_ = 0; // end of the completed units: bytes before it form the pending picture
    uint32_t pictureTimestamp_ = 0;
    int64_t pictureMicroseconds_ = 0;
    // A picture may come in several packets (one per slice when the camera repeats its parameter sets
    // before each key slice): it ends when a slice of the next timestamp arrives, or at the end of a packet
    // whose slice starts where the last slice of the previous picture started.
    int pictureLastFirstMb_ = -1;   // of the picture being received
    int previousLastFirstMb_ = -1;  // of the picture before it; -1 until one was complete
    int64_t lastFrameTime_ = 0;
};

template <typename Fn>
void H264VideoSink::SplitNalUnits(const uint8_t* data, size_t size, Fn&& fn)
{
    // Position of the next 00 00 01 from 'from', or size.
    auto findStartCode = [&](size_t from) {
        for (size_t i = from; i + 3 <= size; ++i) {
            if (data[i + 2] > 1) {
                i += 2; // no code can start at i, i + 1 or i + 2
                continue;
            }
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
                return i;
        }
        return size;
    };
    size_t pos = findStartCode(0);
    if (pos == size) {
        if (size > 0)
            fn(data, size);
        return;
    }
    while (pos < size) {
        const size_t begin = pos + 3;
        const size_t next = findStartCode(begin);
        // A unit never ends in a zero byte: zeros before the next code belong to it (4-byte codes).
        size_t end = next;
        while (end > begin && data[end - 1] == 0)
            --end;
        if (end > begin)
            fn(data + begin, end - begin);
        pos = next;
    }
}
