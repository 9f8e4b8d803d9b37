/*
 * Gathers the NAL units of live packets into whole pictures for the decoder and passes slices to
 * the recorder while recording is on. Consume splits a packet, lets ControlRecording follow the
 * session's requests and has addNalUnit append start code and unit to one buffer. There, the bytes
 * before unitStart_ are slices of the current picture, and those from unitStart_ to fill_ wait for
 * their slice. A picture is decoded when a slice with another timestamp arrives, when its last
 * slice seems to be in, or when the buffer is full.
 */
#include "live/H264VideoSink.h"

#include "common/TraceSink.h"
#include "store/EmptyLiveRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mathematics.h>
}

namespace {
const uint8_t kNalStartCode[4] = {0, 0, 0, 1};
}

H264VideoSink::H264VideoSink(std::shared_ptr<LiveSession> session, AVRational timeBase,
                             std::unique_ptr<LiveRecorder> recorder)
    : VideoSink(std::move(session)), timeBase_(timeBase), recorder_(std::move(recorder))
{
    // recorder_ is never null after this, so the calls below need no check.
    if (!recorder_)
        recorder_ = std::make_unique<EmptyLiveRecorder>();
}

std::unique_ptr<H264VideoSink> H264VideoSink::createNew(std::shared_ptr<LiveSession> session,
                                                        const AVCodecParameters* codecpar, AVRational timeBase,
                                                        std::unique_ptr<LiveRecorder> recorder)
{
    // An unusable base would break the rescaling in Consume; 90 kHz is the usual RTP clock for
    // video.
    if (timeBase.num <= 0 || timeBase.den <= 0)
        timeBase = AVRational{1, 90000};
    std::unique_ptr<H264VideoSink> sink(new H264VideoSink(std::move(session), timeBase, std::move(recorder)));
    // Room for the decoder's read-ahead behind the last byte.
    sink->buffer_.reset(new (std::nothrow) uint8_t[kAssemblySize + AV_INPUT_BUFFER_PADDING_SIZE]());
    if (!sink->buffer_ || !sink->OpenDecoder()) {
        vtrace("could not open codec\n");
        return nullptr;
    }
    sink->ReadParameterSets(codecpar);
    sink->recorder_->SetParameterSets(sink->parameterSets_);
    return sink;
}

int64_t H264VideoSink::NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void H264VideoSink::ReadParameterSets(const AVCodecParameters* codecpar)
{
    if (!codecpar || !codecpar->extradata || codecpar->extradata_size <= 0)
        return;
    const uint8_t* data = codecpar->extradata;
    const size_t size = static_cast<size_t>(codecpar->extradata_size);
    // avcC starts with version 1, an Annex B buffer with a zero of its start code.
    if (data[0] != 1) {
        // Annex B, as the RTSP demuxer gives the SDP's sprop-parameter-sets.
        SplitNalUnits(data, size, [this](const uint8_t* nal, size_t length) {
            parameterSets_.emplace_back(nal, nal + length);
        });
        return;
    }
    // avcC: version, profile, compatibility, level, length size, then counted SPS and PPS lists.
    size_t pos = 5;
    // The SPS count sits in the low five bits, so 0xE1 means one; the PPS count is a full byte.
    for (int list = 0; list < 2 && pos < size; ++list) {
        int count = data[pos++] & (list == 0 ? 0x1f : 0xff);
        while (count-- > 0 && pos + 2 <= size) {
            // Two bytes, high one first: 00 1A is 26. A length beyond the data ends the reading,
            // and the sets found so far are kept.
            const size_t length = static_cast<size_t>(data[pos] << 8 | data[pos + 1]);
            pos += 2;
            if (length > size - pos)
                return;
            parameterSets_.emplace_back(data + pos, data + pos + length);
            pos += length;
        }
    }
}

// Decides under the lock but calls the recorder after releasing it, so other users of LiveLock do
// not wait for the recorder.
void H264VideoSink::ControlRecording()
{
    bool stop = false;
    bool start = false;
    char path[LiveSession::kTextSize] = {};
    int devId = 0;
    {
        std::lock_guard lock(LiveSession::LiveLock());
        LiveSession& s = *session_;
        // A stop wins over a start still pending; CloseNode may then come without a Start before
        // it.
        if (s.recording && s.stopRecording) {
            s.recording = false;
            stop = true;
        } else if (s.recording && !recorderStarted_) {
            // Copied under the lock, so that path and devId belong together.
            std::memcpy(path, s.indexPath, sizeof path);
            devId = s.devId;
            start = true;
        }
        // addNalUnit reads this copy without taking the lock.
        recording_ = s.recording;
    }
    if (stop) {
        recorder_->CloseNode();
        recorderStarted_ = false;
    } else if (start) {
        recorder_->Start(path, devId);
        recorderStarted_ = true;
    }
}

void H264VideoSink::Consume(const AVPacket& packet)
{
    // A packet without a time keeps the last one, and its slices join that picture.
    if (packet.pts != AV_NOPTS_VALUE)
        lastMicroseconds_ = av_rescale_q(packet.pts, timeBase_, AVRational{1, 1000000});
    const int64_t seconds = lastMicroseconds_ / 1000000;
    const int64_t microseconds = lastMicroseconds_ % 1000000;
    // Sets from the stream description go in once, ahead of the first packet, and wait in the
    // buffer for the first slice.
    if (!parameterSetsSent_) {
        for (auto& set : parameterSets_) {
            addNalUnit(kNalStartCode, sizeof kNalStartCode, seconds, microseconds);
            addNalUnit(set.data(), set.size(), seconds, microseconds);
        }
        parameterSetsSent_ = true;
    }
    if (packet.data && packet.size > 0)
        SplitNalUnits(packet.data, static_cast<size_t>(packet.size), [&](const uint8_t* nal, size_t length) {
            // Asked before each unit, so recording starts and stops between units, never inside
            // one.
            ControlRecording();
            addNalUnit(kNalStartCode, sizeof kNalStartCode, seconds, microseconds);
            lastFrameTime_ = NowSeconds();
            addNalUnit(nal, length, seconds, microseconds);
        });
    // The decoder gets all slices of a picture at once; a packet holding the picture's last slice ends it
    // without waiting for the next picture.
    if (previousLastFirstMb_ >= 0 && pictureLastFirstMb_ >= previousLastFirstMb_)
        FlushPicture();
}

// Reads an Exp-Golomb number: n zeros, a one, then n more bits, less 1. For 00101, two zeros are
// counted, value goes 1, 2, 5 and the result is 4. Returns -1 when the data runs out.
int H264VideoSink::FirstMbInSlice(const uint8_t* nal, size_t length)
{
    // ue(v) right after the one-byte header, skipping emulation prevention bytes.
    size_t byte = 1;
    int bit = 7;
    int zeros = 0;
    auto nextBit = [&]() -> int {
        if (byte >= length)
            return -1;
        // In 00 00 03 the 3 was inserted by the encoder and is no part of the number.
        if (bit == 7 && byte >= 3 && nal[byte] == 3 && nal[byte - 1] == 0 && nal[byte - 2] == 0) {
            if (++byte >= length)
                return -1;
        }
        const int value = (nal[byte] >> bit) & 1;
        if (--bit < 0) {
            bit = 7;
            ++byte;
        }
        return value;
    };
    int b;
    // The limit of 24 zeros keeps value below 2^25, well inside an int.
    while ((b = nextBit()) == 0)
        if (++zeros > 24)
            return -1;
    if (b < 0)
        return -1;
    int value = 1;
    for (int i = 0; i < zeros; ++i) {
        if ((b = nextBit()) < 0)
            return -1;
        value = value << 1 | b;
    }
    return value - 1;
}

void H264VideoSink::addNalUnit(const uint8_t* data, size_t length, int64_t seconds, int64_t microseconds)
{
    if (length == 0)
        return;
    // Times count from the first unit, so the timestamps start at 0.
    if (!baseSet_) {
        baseSet_ = true;
        baseSeconds_ = seconds;
        baseMicroseconds_ = microseconds;
    }
    if (fill_ + length > kAssemblySize) {
        // Decoding the finished slices frees their room; waiting bytes, such as this unit's start
        // code, move to the front.
        FlushPicture();
        if (fill_ + length > kAssemblySize)
            fill_ = 0; // the unfinished unit is dropped
        if (length > kAssemblySize)
            return;
    }
    std::memcpy(buffer_.get() + fill_, data, length);
    fill_ += length;

    // 1 is a slice of an ordinary picture, 5 one of an IDR picture: 0x41 gives 1, 0x65 gives 5. A
    // start code begins with 0 and so has type 0.
    const int type = data[0] & 0x1f;
    if (type != 1 && type != 5)
        return; // start codes, parameter sets and other units wait for their slice

    const int64_t micros = (seconds - baseSeconds_) * 1000000 + microseconds - baseMicroseconds_;
    // Wraps after about 71 minutes. Here it is only compared for being different; the decoder's
    // time stays 64 bits wide.
    const uint32_t timestamp = static_cast<uint32_t>(micros);
    const int firstMb = FirstMbInSlice(data, length);
    // Keeps the highest first macroblock of this picture and of the one before, for the check in
    // Consume. If the previous picture's slices began at 0, 1200 and 2400, this one counts as
    // complete once its slice at 2400 is in.
    if (timestamp != pictureTimestamp_ || pictureLastFirstMb_ < 0) {
        previousLastFirstMb_ = pictureLastFirstMb_;
        pictureLastFirstMb_ = firstMb;
    } else {
        pictureLastFirstMb_ = std::max(pictureLastFirstMb_, firstMb);
    }
    // A new timestamp starts a new picture: decode the one before first.
    if (unitStart_ > 0 && timestamp != pictureTimestamp_) {
        // With unitStart_ at 5000 and fill_ at 5800, 5000 bytes are decoded, then the 800 of the
        // new slice move to the front. The move overwrites the old picture, so decoding comes
        // first.
        const size_t unitLength = fill_ - unitStart_;
        const size_t pictureLength = unitStart_;
        DecodeAndShow(buffer_.get(), pictureLength, pictureMicroseconds_);
        std::memmove(buffer_.get(), buffer_.get() + pictureLength, unitLength);
        fill_ = unitLength;
        unitStart_ = 0;
    }
    // The recorder gets the slice with its start code and the units that waited for it, so this
    // must come before unitStart_ moves on.
    if (recording_)
        recorder_->WriteFrame(buffer_.get() + unitStart_, static_cast<uint32_t>(fill_ - unitStart_), timestamp,
                              static_cast<uint32_t>(type), DecodedWidth(), DecodedHeight());
    unitStart_ = fill_;
    pictureTimestamp_ = timestamp;
    pictureMicroseconds_ = micros;
}

// Decodes the finished slices and keeps the waiting units. With unitStart_ back at 0, the next
// timestamp does not decode the same picture again.
void H264VideoSink::FlushPicture()
{
    if (unitStart_ == 0)
        return;
    DecodeAndShow(buffer_.get(), unitStart_, pictureMicroseconds_);
    const size_t rest = fill_ - unitStart_;
    std::memmove(buffer_.get(), buffer_.get() + unitStart_, rest);
    fill_ = rest;
    unitStart_ = 0;
}
