/*
 * Puts H.264 pictures in Annex B form into a container file through libavformat, without
 * re-encoding. Open prepares context, stream and output; WriteFrame then turns pictures away until
 * a key frame lets WriteHeader fill in size and extradata, and after that writes one packet per
 * picture. Close adds the trailer and releases the context through Free. SetRate has to come
 * before Open, which reads the rate, and OfferParameterSets after it, because Open empties the
 * kept sets. A failed header or write sets failed_, which refuses further pictures until the next
 * Open.
 */
#include "export/Mp4Writer.h"

#include "common/TraceSink.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace {
// Calls fn(nal, length) for every NAL unit of an Annex B buffer.
template <typename Fn>
void ForEachNal(const uint8_t* data, size_t size, Fn fn)
{
    // Index of the next 00 00 01 at or after from, or size when there is none.
    auto next = [&](size_t from) {
        for (size_t i = from; i + 3 <= size; ++i)
            if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
                return i;
        return size;
    };
    size_t pos = next(0);
    while (pos < size) {
        const size_t begin = pos + 3;
        const size_t following = next(begin);
        size_t end = following;
        // Zeros at the end belong to a following 4-byte start code or are padding. In 00 00 01 67
        // 42 00 00 00 01 68 the next code is found at 6, and stepping back over the zero at 5
        // leaves 67 42.
        while (end > begin && data[end - 1] == 0)
            --end;
        // Empty units are passed over, so fn may read nal[0] without a length check.
        if (end > begin)
            fn(data + begin, end - begin);
        pos = following;
    }
}
}

Mp4Writer::~Mp4Writer()
{
    // Finishes a file the owner left open; the result is lost here, so a caller that needs it
    // calls Close itself.
    Close();
}

void Mp4Writer::SetRate(float rate)
{
    rate_ = rate;
}

int Mp4Writer::Open(const std::string& path)
{
    // A writer can be reused: a file still open is completed first. Without one this does nothing.
    Close();
    const AVOutputFormat* format = av_guess_format(nullptr, path.c_str(), nullptr);
    if (!format) {
        vtrace("Could not deduce output format from file extension: using mp4.\n");
        format = av_guess_format("mp4", nullptr, nullptr);
    }
    // "file:" and a file-only whitelist: the host's path names a local file, never a protocol.
    const std::string url = "file:" + path;
    if (avformat_alloc_output_context2(&context_, format, nullptr, url.c_str()) < 0 || !context_)
        return -1;
    // Has to be an av_ allocation, since avformat_free_context releases the string with the
    // context.
    context_->protocol_whitelist = av_strdup("file");
    stream_ = avformat_new_stream(context_, nullptr);
    if (!stream_) {
        vtrace("Could not allocate stream\n");
        Free();
        return -2;
    }
    stream_->id = static_cast<int>(context_->nb_streams) - 1;
    // Only a request: the muxer may choose another base when the header is written.
    stream_->time_base = AVRational{1, kTimeBase};
    if (rate_ > 0.0f)
        stream_->avg_frame_rate = av_d2q(rate_, 100000);
    AVCodecParameters* par = stream_->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_H264;
    par->format = AV_PIX_FMT_YUV420P;

    // Formats flagged AVFMT_NOFILE handle their output themselves; fileOpen_ then stays false and
    // pb is left alone.
    if (!(format->flags & AVFMT_NOFILE)) {
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const int opened = avio_open2(&context_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            vtrace("Could not open '%s'\n", path.c_str());
            Free();
            return -4;
        }
        fileOpen_ = true;
    }
    // State of the previous file is reset only now, when nothing can fail any more. INT64_MIN in
    // lastDts_ means no sample yet.
    headerWritten_ = failed_ = false;
    offered_.clear();
    counterMs_ = baseMs_ = samples_ = 0;
    lastDts_ = INT64_MIN;
    return 0;
}

// Takes the first SPS and the first PPS, in the order they appear, each behind a 4-byte start
// code; repeats are ignored.
std::vector<uint8_t> Mp4Writer::ParameterSets(const uint8_t* unit, size_t size)
{
    std::vector<uint8_t> sets;
    bool haveSps = false, havePps = false;
    ForEachNal(unit, size, [&](const uint8_t* nal, size_t length) {
        // The low five bits are the unit type: 0x67 gives 7 (SPS), 0x68 gives 8 (PPS).
        const int type = nal[0] & 0x1F;
        if ((type == 7 && !haveSps) || (type == 8 && !havePps)) {
            static const uint8_t startCode[4] = {0, 0, 0, 1};
            sets.insert(sets.end(), startCode, startCode + 4);
            sets.insert(sets.end(), nal, nal + length);
            (type == 7 ? haveSps : havePps) = true;
        }
    });
    // One without the other cannot describe the stream, so half a pair counts as none.
    if (!haveSps || !havePps)
        sets.clear();
    return sets;
}

// Lets libavcodec's parser read the SPS; no picture is decoded. Width and height are meaningful
// only when true is returned.
bool Mp4Writer::PictureSize(const std::vector<uint8_t>& keyFrame, int& width, int& height)
{
    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    bool found = false;
    if (parser && context) {
        // The buffer is one whole picture; without the flag the parser would wait for the start of
        // the next one.
        parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        // The parser reads past the end as the decoder would: padded copy.
        std::vector<uint8_t> padded(keyFrame);
        padded.resize(keyFrame.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        uint8_t* out = nullptr;
        int outSize = 0;
        av_parser_parse2(parser, context, &out, &outSize, padded.data(), static_cast<int>(keyFrame.size()),
                         AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        found = parser->width > 0 && parser->height > 0;
        width = parser->width;
        height = parser->height;
    }
    // Both calls accept null, so a failed allocation above needs no path of its own.
    av_parser_close(parser);
    avcodec_free_context(&context);
    return found;
}

// The first complete pair stays. A unit with only one of the two leaves offered_ empty, so a later
// unit can still supply them.
void Mp4Writer::OfferParameterSets(const uint8_t* unit, size_t size)
{
    if (offered_.empty())
        offered_ = ParameterSets(unit, size);
}

// A result of 1 leaves the stream untouched, so the next key frame can try again; -5 ends the
// file.
int Mp4Writer::WriteHeader(const uint8_t* keyFrame, size_t size)
{
    // The key frame's own sets come before the offered ones, which may be older.
    std::vector<uint8_t> extradata = ParameterSets(keyFrame, size);
    if (extradata.empty())
        extradata = offered_;
    if (extradata.empty()) {
        vtrace("key frame without SPS and PPS: waiting for the next one\n");
        return 1;
    }
    // The size is the stream's own: a node header's may be damaged.
    std::vector<uint8_t> whole = extradata;
    whole.insert(whole.end(), keyFrame, keyFrame + size);
    int width = 0, height = 0;
    if (!PictureSize(whole, width, height)) {
        vtrace("key frame without a readable picture size: waiting for the next one\n");
        return 1;
    }
    AVCodecParameters* par = stream_->codecpar;
    par->width = width;
    par->height = height;
    // libavformat frees this with the stream, hence the av_ allocation; the zeroed padding behind
    // the data is required by its readers.
    par->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!par->extradata)
        return -5;
    std::memcpy(par->extradata, extradata.data(), extradata.size());
    par->extradata_size = static_cast<int>(extradata.size());
    if (avformat_write_header(context_, nullptr) < 0) {
        vtrace("Could not write the header\n");
        return -5;
    }
    headerWritten_ = true;
    return 0;
}

int Mp4Writer::WriteFrame(const uint8_t* data, size_t size, uint32_t delayMs, bool keyFrame)
{
    if (!context_ || failed_)
        return -1;
    // Counted for refused pictures too. With delays of 40 ms and the key frame third, counterMs_
    // and baseMs_ are both 120 and the file starts at 0; the next picture lands at 40 ms.
    counterMs_ += delayMs;
    if (!headerWritten_) {
        if (!keyFrame)
            return 1;
        const int header = WriteHeader(data, size);
        if (header != 0) {
            // A negative code is final, while 1 only drops this picture.
            failed_ = header < 0;
            return header < 0 ? header : 1;
        }
        baseMs_ = counterMs_; // the file starts at 0 with its first picture
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet) {
        failed_ = true;
        return -6;
    }
    // The packet borrows the caller's bytes: without a buffer reference, av_packet_free leaves
    // them alone.
    packet->data = const_cast<uint8_t*>(data);
    packet->size = static_cast<int>(size);
    packet->stream_index = stream_->index;
    if (keyFrame)
        packet->flags |= AV_PKT_FLAG_KEY;
    // Uses the stream's base as it stands after the header, not kTimeBase. At 1/90000, 40 ms
    // become 3600 ticks.
    int64_t dts = av_rescale_q(counterMs_ - baseMs_, AVRational{1, 1000}, stream_->time_base);
    // Pictures closer than one tick of the stream's base (or with no delay at all) still get their own time.
    if (lastDts_ != INT64_MIN && dts <= lastDts_)
        dts = lastDts_ + 1;
    // Pictures are stored in the order they arrive, so decoding and display time are the same.
    packet->dts = packet->pts = dts;
    packet->duration = av_rescale_q(delayMs, AVRational{1, 1000}, stream_->time_base);
    lastDts_ = dts;
    const int written = av_write_frame(context_, packet);
    av_packet_free(&packet);
    if (written < 0) {
        vtrace("writing a picture failed\n");
        failed_ = true;
        return -6;
    }
    ++samples_;
    return 0;
}

int Mp4Writer::Close()
{
    if (!context_)
        return -1;
    // Judged before Free clears headerWritten_.
    bool complete = headerWritten_ && !failed_;
    // Written even after a failed picture, but before the file is closed; the result is still -1
    // in that case.
    if (headerWritten_ && av_write_trailer(context_) < 0)
        complete = false;
    if (fileOpen_ && avio_closep(&context_->pb) < 0)
        complete = false;
    // pb is closed already, so Free must not close it again.
    fileOpen_ = false;
    Free();
    return complete ? 0 : -1;
}

// Also serves a half-done Open. The file is closed first because avformat_free_context does not do
// it; that call takes the stream and its extradata along, so stream_ is cleared too. samples_ is
// kept and can be read after Close.
void Mp4Writer::Free()
{
    if (context_ && fileOpen_)
        avio_closep(&context_->pb);
    fileOpen_ = false;
    avformat_free_context(context_);
    context_ = nullptr;
    stream_ = nullptr;
    headerWritten_ = false;
}
