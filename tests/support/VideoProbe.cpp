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
#include <memory>

namespace {

double rate(const QString &fraction)
{
    const QStringList p = fraction.split('/');
    if (p.size() != 2 || p[1].toDouble() == 0)
        return 0;
    return p[0].toDouble() / p[1].toDouble();
}

// Runs an FFmpeg tool; false when it did not end in time (then stopped by its pid).
bool runTool(const QString &program, const QStringList &args, QByteArray *out, QByteArray *err)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit;
}

// The rate an H.264 stream declares in its sequence header (0 when it declares none).
// Unlike the container's guess from picture times, it does not halve when a busy
// recorder kept only every second picture.
double h264DeclaredRate(const std::string &path)
{
    QByteArray err;
    if (!runTool(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-v", "trace", "-i", QString::fromStdString(path), "-map", "0:v:0", "-frames:v", "1",
                  "-c", "copy", "-bsf:v", "trace_headers", "-f", "null", "-"},
                 nullptr, &err))
        return 0;
    double tick = 0, scale = 0;
    for (const QByteArray &line : err.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() < 4 || words[words.size() - 2] != "=")
            continue;
        if (words.contains("num_units_in_tick") && tick == 0)
            tick = words.last().toDouble();
        else if (words.contains("time_scale") && scale == 0)
            scale = words.last().toDouble();
    }
    return tick > 0 ? scale / (2 * tick) : 0;
}

} // namespace

VideoFacts probeVideo(const std::string &path)
{
    VideoFacts f;
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-show_entries",
             "stream=codec_type,codec_name,width,height,avg_frame_rate,r_frame_rate:format=duration,format_name",
             "-of", "default=noprint_wrappers=1", QString::fromStdString(path)});
    if (!p.waitForFinished(20000)) {
        p.kill(); // by its pid
        p.waitForFinished(2000);
        return f;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return f;
    QString type, codec, avg, real;
    int w = 0, h = 0;
    const auto flush = [&] {
        if (type == "video" && f.videoCodec.empty()) {
            f.videoCodec = codec.toStdString();
            f.width = w;
            f.height = h;
            // The stream's own rate: a recorder on a busy machine drops pictures, which
            // lowers the average but keeps every picture on the rate's grid.
            f.fps = rate(real) > 0 ? rate(real) : rate(avg);
            if (codec == "h264")
                if (const double declared = h264DeclaredRate(path); declared > 0)
                    f.fps = declared;
        } else if (type == "audio" && f.audioCodec.empty()) {
            f.audioCodec = codec.toStdString();
        }
        type.clear();
    };
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1).trimmed();
        if (key == "codec_name") {
            flush();
            codec = value;
        } else if (key == "codec_type") {
            type = value;
        } else if (key == "width") {
            w = value.toInt();
        } else if (key == "height") {
            h = value.toInt();
        } else if (key == "avg_frame_rate") {
            avg = value;
        } else if (key == "r_frame_rate") {
            real = value;
        } else if (key == "format_name") {
            flush();
            f.container = value.toStdString();
        } else if (key == "duration") {
            f.duration = value.toDouble();
        }
    }
    flush();
    f.ok = !f.videoCodec.empty();
    return f;
}

bool decodePictures(const std::string &path, std::vector<VideoPicture> &out, int maxPictures)
{
    out.clear();
    AVFormatContext *fmtRaw = nullptr;
    if (avformat_open_input(&fmtRaw, path.c_str(), nullptr, nullptr) < 0)
        return false;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> fmt(fmtRaw, [](AVFormatContext *c) {
        avformat_close_input(&c);
    });
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0)
        return false;
    const AVCodec *codec = nullptr;
    const int si = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (si < 0 || !codec)
        return false;
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> dec(avcodec_alloc_context3(codec), [](AVCodecContext *c) {
        avcodec_free_context(&c);
    });
    if (avcodec_parameters_to_context(dec.get(), fmt->streams[si]->codecpar) < 0 ||
        avcodec_open2(dec.get(), codec, nullptr) < 0)
        return false;
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket *)> pkt(av_packet_alloc(), [](AVPacket *p) { av_packet_free(&p); });
    SwsContext *sws = nullptr;
    bool failed = false;
    const auto drain = [&] {
        while (avcodec_receive_frame(dec.get(), frame.get()) == 0 && int(out.size()) < maxPictures) {
            VideoPicture pic;
            pic.width = frame->width;
            pic.height = frame->height;
            pic.bgr.resize(size_t(pic.width) * pic.height * 3);
            sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!sws) {
                failed = true;
                return;
            }
            // swscale may write whole vector blocks past a row's end: convert into padded rows.
            const int padded = (pic.width * 3 + 63) & ~63;
            std::vector<uint8_t> rows(size_t(padded) * (pic.height + 1));
            uint8_t *dst[4] = {rows.data(), nullptr, nullptr, nullptr};
            const int dstStride[4] = {padded, 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            for (int y = 0; y < pic.height; ++y)
                std::copy_n(rows.data() + size_t(y) * padded, size_t(pic.width) * 3,
                            pic.bgr.data() + size_t(y) * pic.width * 3);
            out.push_back(std::move(pic));
        }
    };
    while (av_read_frame(fmt.get(), pkt.get()) >= 0 && int(out.size()) < maxPictures) {
        if (pkt->stream_index == si && avcodec_send_packet(dec.get(), pkt.get()) == 0)
            drain();
        av_packet_unref(pkt.get());
    }
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    sws_freeContext(sws);
    return !failed && !out.empty();
}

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
    FrameSpan span;
    QByteArray out;
    // A cut file makes ffprobe complain at its end; the pictures before it still count.
    if (!runTool(QStringLiteral("ffprobe"),
                 {"-v", "quiet", "-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp_time", "-of",
                  "csv=p=0", QString::fromStdString(path)},
                 &out, nullptr))
        return span;
    for (const QByteArray &line : out.split('\n')) {
        bool ok = false;
        const double t = line.trimmed().replace(",", "").toDouble(&ok);
        if (!ok)
            continue;
        ++span.frames;
        span.last = std::max(span.last, t);
    }
    return span;
}

std::string decodeComplaints(const std::string &path)
{
    QByteArray err;
    if (!runTool(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", QString::fromStdString(path), "-f", "null", "-"},
                 nullptr, &err))
        return "failed";
    return err.trimmed().toStdString();
}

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
        const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        av_packet_unref(pkt.get());
        if (video && ts != AV_NOPTS_VALUE)
            return ts * av_q2d(tb);
    }
    return -1;
}
