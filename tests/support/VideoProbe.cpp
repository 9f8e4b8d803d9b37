/*
 * Reads facts, times and pictures out of video files with the FFmpeg libraries inside this
 * process; only the search for decoding errors starts the ffmpeg program. Work on pictures goes
 * through openVideo, which pairs a container with an open decoder, and decodeEach, which hands
 * frames to a callback until it returns false. Seek positions and key frame times come from
 * packets instead. Functions given a path open the file afresh and release it before returning, so
 * calls share no state and need no order. Failures come back as values such as -1, false or an
 * empty list.
 */
#include "VideoProbe.h"

#include <QProcess>
#include <QString>
#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Runs an FFmpeg tool; false when it did not end in time (then stopped by its pid).
bool runTool(const QString &program, const QStringList &args, QByteArray *out, QByteArray *err)
{
    QProcess p;
    p.start(program, args);
    // Also false when the program could not be started, so a missing tool and an overrun look the
    // same to the caller.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    // A crash gives false, but a non-zero exit code still counts as an end: callers judge the run
    // by what it printed.
    return p.exitStatus() == QProcess::NormalExit;
}

// A file's first video stream with its decoder open.
struct OpenVideo {
    // Members are destroyed in reverse order, so the decoder goes before the container. Each
    // deleter takes its pointer by value because the FFmpeg calls want the address of a pointer to
    // clear.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> fmt{nullptr, [](AVFormatContext *c) {
                                                                          avformat_close_input(&c);
                                                                      }};
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> dec{nullptr, [](AVCodecContext *c) {
                                                                        avcodec_free_context(&c);
                                                                    }};
    int stream = -1;
};

// On false, v may be partly filled; its owners still free whatever was opened.
bool openVideo(const std::string &path, OpenVideo &v)
{
    AVFormatContext *fmtRaw = nullptr;
    if (avformat_open_input(&fmtRaw, path.c_str(), nullptr, nullptr) < 0)
        return false;
    // Ownership passes only after a successful open: a failed avformat_open_input leaves nothing
    // to free.
    v.fmt.reset(fmtRaw);
    if (avformat_find_stream_info(v.fmt.get(), nullptr) < 0)
        return false;
    const AVCodec *codec = nullptr;
    // Asking for the codec too limits the choice to streams this FFmpeg build can decode.
    v.stream = av_find_best_stream(v.fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (v.stream < 0 || !codec)
        return false;
    v.dec.reset(avcodec_alloc_context3(codec));
    return v.dec && avcodec_parameters_to_context(v.dec.get(), v.fmt->streams[v.stream]->codecpar) >= 0 &&
           avcodec_open2(v.dec.get(), codec, nullptr) >= 0;
}

// Decodes the stream's pictures in order until take returns false; reading ends at the first
// packet that cannot be read (a file cut short), and the pictures before it still count.
void decodeEach(OpenVideo &v, const std::function<bool(const AVFrame &)> &take)
{
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> pkt(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    // Shared by the drain and the read loop, so a refusal by take ends both.
    bool more = true;
    const auto drain = [&] {
        // One packet may yield no picture or several, so the decoder is emptied after each. The
        // same frame is refilled every time: take must copy what it wants to keep.
        while (more && avcodec_receive_frame(v.dec.get(), frame.get()) == 0)
            more = take(*frame);
    };
    while (more && av_read_frame(v.fmt.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == v.stream && avcodec_send_packet(v.dec.get(), pkt.get()) == 0)
            drain();
        av_packet_unref(pkt.get());
    }
    // A null packet marks the end of the stream and releases pictures the decoder held back for
    // reordering; without it the last ones would be missing. After a refusal by take, the drain
    // does nothing.
    avcodec_send_packet(v.dec.get(), nullptr);
    drain();
}

// The rate an H.264 stream declares in its sequence header (0 when it declares none), as the
// decoder reads it with the first picture. Unlike the container's guess from picture times, it
// does not halve when a busy recorder kept only every second picture.
double h264DeclaredRate(const std::string &path)
{
    OpenVideo v;
    if (!openVideo(path, v))
        return 0;
    // One picture is enough, as the sequence header has been parsed by then.
    decodeEach(v, [](const AVFrame &) { return false; });
    const AVRational rate = v.dec->framerate;
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
}

} // namespace

// Read here rather than by ffprobe, with the same library calls: starting that program costs a
// busy machine seconds.
VideoFacts probeVideo(const std::string &path)
{
    VideoFacts f;
    AVFormatContext *fmtRaw = nullptr;
    if (avformat_open_input(&fmtRaw, path.c_str(), nullptr, nullptr) < 0)
        return f;
    const std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> fmt(fmtRaw, [](AVFormatContext *c) {
        avformat_close_input(&c);
    });
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0)
        return f;
    // The demuxer's name may be a list of names, such as "mov,mp4,m4a,3gp,3g2,mj2", so compare it
    // accordingly.
    f.container = fmt->iformat->name;
    // Counted in microseconds: 2500000 becomes 2.5 seconds.
    if (fmt->duration != AV_NOPTS_VALUE)
        f.duration = double(fmt->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream *st = fmt->streams[i];
        const AVCodecDescriptor *descriptor = avcodec_descriptor_get(st->codecpar->codec_id);
        const std::string codec = descriptor ? descriptor->name : "unknown";
        // An empty codec name means none found yet, so the first stream of each kind is described
        // and later ones are passed over. "unknown" is not empty and counts as found.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && f.videoCodec.empty()) {
            f.videoCodec = codec;
            f.width = st->codecpar->width;
            f.height = st->codecpar->height;
            // The stream's own rate: a recorder on a busy machine drops pictures, which
            // lowers the average but keeps every picture on the rate's grid.
            f.fps = st->r_frame_rate.num > 0 && st->r_frame_rate.den > 0 ? av_q2d(st->r_frame_rate)
                    : st->avg_frame_rate.den > 0                          ? av_q2d(st->avg_frame_rate)
                                                                          : 0;
            // Opens the file a second time to decode one picture; a result of 0 keeps the
            // container's rate.
            if (codec == "h264")
                if (const double declared = h264DeclaredRate(path); declared > 0)
                    f.fps = declared;
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && f.audioCodec.empty()) {
            f.audioCodec = codec;
        }
    }
    // Sound alone is not enough: a file without a video stream is not ok.
    f.ok = !f.videoCodec.empty();
    return f;
}

// Replaces out with at most maxPictures pictures, as tightly packed BGR rows. A file that breaks
// off still gives true if one picture was decoded before the break; a limit of 0 gives false.
bool decodePictures(const std::string &path, std::vector<VideoPicture> &out, int maxPictures)
{
    out.clear();
    OpenVideo v;
    if (!openVideo(path, v))
        return false;
    SwsContext *sws = nullptr;
    bool failed = false;
    decodeEach(v, [&](const AVFrame &frame) {
        if (int(out.size()) >= maxPictures)
            return false;
        VideoPicture pic;
        pic.width = frame.width;
        pic.height = frame.height;
        pic.bgr.resize(size_t(pic.width) * pic.height * 3);
        // The context is reused while size and format stay the same and rebuilt when a frame
        // changes them.
        sws = sws_getCachedContext(sws, frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
                                   frame.height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) {
            failed = true;
            return false;
        }
        // swscale may write whole vector blocks past a row's end: convert into padded rows.
        const int padded = (pic.width * 3 + 63) & ~63;
        // Example: 40 pixels take 120 bytes, padded to 128. The additional row gives the last one
        // room to overrun as well; the copy below drops the padding.
        std::vector<uint8_t> rows(size_t(padded) * (pic.height + 1));
        uint8_t *dst[4] = {rows.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {padded, 0, 0, 0};
        sws_scale(sws, frame.data, frame.linesize, 0, frame.height, dst, dstStride);
        for (int y = 0; y < pic.height; ++y)
            std::copy_n(rows.data() + size_t(y) * padded, size_t(pic.width) * 3,
                        pic.bgr.data() + size_t(y) * pic.width * 3);
        out.push_back(std::move(pic));
        return int(out.size()) < maxPictures;
    });
    sws_freeContext(sws);
    return !failed && !out.empty();
}

// Mean absolute difference per colour byte, from 0 to 255. Pictures of different sizes, or empty
// ones, get the maximum so that they cannot pass as alike. Example: bytes 10, 20, 30 against 13,
// 20, 24 give (3 + 0 + 6) / 3 = 3.
double meanDifference(const VideoPicture &a, const VideoPicture &b)
{
    if (a.width != b.width || a.height != b.height || a.bgr.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < a.bgr.size(); ++i)
        sum += std::abs(int(a.bgr[i]) - int(b.bgr[i]));
    return sum / double(a.bgr.size());
}


FrameSpan probeFrames(const std::string &path)
{
    // Read here rather than by ffprobe: starting that program costs a busy machine seconds.
    FrameSpan span;
    OpenVideo v;
    if (!openVideo(path, v))
        return span;
    // Seconds per timestamp step: with a time base of 1/1000, timestamp 2500 is 2.5 seconds.
    const double unit = av_q2d(v.fmt->streams[v.stream]->time_base);
    decodeEach(v, [&](const AVFrame &frame) {
        // Pictures without a usable timestamp are left out of the count as well as the time.
        if (frame.best_effort_timestamp != AV_NOPTS_VALUE) {
            ++span.frames;
            span.last = std::max(span.last, double(frame.best_effort_timestamp) * unit);
        }
        return true;
    });
    return span;
}

std::string decodeComplaints(const std::string &path)
{
    QByteArray err;
    // The null output decodes everything and writes no file, and the log level keeps stderr to
    // errors, so an empty result means ffmpeg reported none.
    if (!runTool(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", QString::fromStdString(path), "-f", "null", "-"},
                 nullptr, &err))
        return "failed";
    return err.trimmed().toStdString();
}

// Returns the time of the first timed video packet after the seek, in seconds, or -1 on failure.
double seekLanding(const std::string &path, double seconds)
{
    AVFormatContext *fmtRaw = nullptr;
    if (avformat_open_input(&fmtRaw, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> fmt(fmtRaw, [](AVFormatContext *c) {
        avformat_close_input(&c);
    });
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0)
        return -1;
    const int si = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (si < 0)
        return -1;
    const AVRational tb = fmt->streams[si]->time_base;
    // As a player does: the key frame at or before the time asked for.
    if (av_seek_frame(fmt.get(), si, int64_t(seconds / av_q2d(tb)), AVSEEK_FLAG_BACKWARD) < 0)
        return -1;
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> pkt(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
        const bool video = pkt->stream_index == si;
        // Copied out before the unref, which resets the packet's fields. The decoding time stands
        // in where a packet has no presentation time.
        const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        av_packet_unref(pkt.get());
        if (video && ts != AV_NOPTS_VALUE)
            return ts * av_q2d(tb);
    }
    return -1;
}

// Lists times in the order the packets are stored, judged by the container's key flag. An
// unreadable file and one without key frames both give an empty list.
std::vector<double> keyFrameTimes(const std::string &path)
{
    std::vector<double> times;
    AVFormatContext *fmtRaw = nullptr;
    if (avformat_open_input(&fmtRaw, path.c_str(), nullptr, nullptr) < 0)
        return times;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> fmt(fmtRaw, [](AVFormatContext *c) {
        avformat_close_input(&c);
    });
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0)
        return times;
    const int si = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (si < 0)
        return times;
    const AVRational tb = fmt->streams[si]->time_base;
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> pkt(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
        const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (pkt->stream_index == si && (pkt->flags & AV_PKT_FLAG_KEY) && ts != AV_NOPTS_VALUE)
            times.push_back(ts * av_q2d(tb));
        av_packet_unref(pkt.get());
    }
    return times;
}
