#include "MediaWriter.h"

#include "ov.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>
#include <vector>

namespace ov {

namespace {

constexpr int kAudioRate = 44100;

struct Choice {
    const char *container;
    const char *video;
    const char *audio;
};

std::string lowerExtension(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot + 1);
    for (char &c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

Choice choiceFor(const std::string &path)
{
    const std::string ext = lowerExtension(path);
    if (ext == "wmv")
        return {"asf", "wmv2", "wmav2"};
    if (ext == "flv")
        return {"flv", "libx264", "aac"};
    if (ext == "avi")
        return {"avi", "mpeg4", "libmp3lame"};
    return {"mp4", "libx264", "aac"};
}

// MP4 in fragments from an empty moov: a file cut anywhere plays up to its last
// fragment; the trailer adds an mfra index so players seek in a finished one.
constexpr const char *kFragmentedMp4 = "frag_keyframe+empty_moov+default_base_moof";

// What the H.264 encoder may hold: pictures of look-ahead and threads (see begin()).
constexpr int kLookahead = 2;
constexpr int kEncodeThreads = 3;

// Compression 0 (best) .. 4 (smallest).
constexpr int kCrf[5] = {18, 21, 23, 26, 29};
constexpr int kQscale[5] = {2, 3, 5, 7, 10};

} // namespace

const char *MediaWriter::containerFor(const std::string &path)
{
    return choiceFor(path).container;
}

MediaWriter::~MediaWriter()
{
    if (!m_finished)
        discard();
}

MediaWriter::Error MediaWriter::create(const std::string &path, bool audio)
{
    discard();
    m_fileError = 0;
    const Choice c = choiceFor(path);
    if (!avcodec_find_encoder_by_name(c.video) || (audio && !avcodec_find_encoder_by_name(c.audio)))
        return Error::Encoder;
    if (avformat_alloc_output_context2(&m_fmt, nullptr, c.container, path.c_str()) < 0 || !m_fmt)
        return Error::Encoder;
    m_fileError = m_file.create(path);
    if (m_fileError != 0) {
        avformat_free_context(m_fmt);
        m_fmt = nullptr;
        return Error::Path;
    }
    m_fmt->pb = m_file.io();
    m_fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_path = path;
    m_wantAudio = audio;
    m_finished = false;
    m_failed = false;
    m_writeError = 0;
    m_fragmented = std::string(c.container) == "mp4";
    return Error::None;
}

bool MediaWriter::begin(int width, int height, int fps, int compression)
{
    if (!m_fmt || m_begun)
        return false;
    const Choice c = choiceFor(m_path);
    compression = std::clamp(compression, 0, 4);
    const AVCodec *vc = avcodec_find_encoder_by_name(c.video);
    m_videoSt = avformat_new_stream(m_fmt, nullptr);
    m_videoEnc = avcodec_alloc_context3(vc);
    if (!m_videoSt || !m_videoEnc)
        return false;
    m_videoEnc->width = width;
    m_videoEnc->height = height;
    m_videoEnc->pix_fmt = AV_PIX_FMT_YUV420P;
    m_videoEnc->time_base = {1, fps};
    m_videoEnc->framerate = {fps, 1};
    // A key frame every kKeySeconds of the file's time: fragments start there and players seek
    // to them. The encoder counts pictures, so writeVideo() forces them by the times it is given.
    m_videoEnc->gop_size = fps * kKeySeconds;
    m_keyEvery = int64_t(fps) * kKeySeconds;
    m_lastKey = -1;
    // The pictures are converted with the BT.601 matrix in the limited range.
    m_videoEnc->colorspace = AVCOL_SPC_SMPTE170M;
    m_videoEnc->color_primaries = AVCOL_PRI_SMPTE170M;
    m_videoEnc->color_trc = AVCOL_TRC_SMPTE170M;
    m_videoEnc->color_range = AVCOL_RANGE_MPEG;
    // Pictures dropped on a busy machine leave gaps in the timestamps; reordered pictures
    // would then give decode times apart from the shown ones, and the containers that time
    // their samples by decode time end the file early (MP4) or shift its start (FLV).
    m_videoEnc->max_b_frames = 0;
    if (std::string(c.video) == "libx264") {
        av_opt_set(m_videoEnc->priv_data, "preset", "veryfast", 0);
        av_opt_set_int(m_videoEnc->priv_data, "crf", kCrf[compression], 0);
        // The encoder holds pictures back for its look-ahead and its frame threads, and a
        // crash loses them: a short look-ahead and threads that share each picture keep that
        // delay under the flush period at any rate. Each picture it holds is a copy with its
        // reduced planes (6.5 MB at 1920x1080) and each thread keeps tables for the whole
        // picture (3 MB): a few of each, whatever the rate and the cores.
        av_opt_set_int(m_videoEnc->priv_data, "rc-lookahead", std::clamp(fps / 4, 1, kLookahead), 0);
        av_opt_set(m_videoEnc->priv_data, "x264-params", "sliced-threads=1", 0);
        m_videoEnc->thread_count = std::clamp(int(std::thread::hardware_concurrency()), 1, kEncodeThreads);
        av_opt_set_int(m_videoEnc->priv_data, "forced-idr", 1, 0);
    } else {
        m_videoEnc->flags |= AV_CODEC_FLAG_QSCALE;
        m_videoEnc->global_quality = FF_QP2LAMBDA * kQscale[compression];
    }
    if (m_fmt->oformat->flags & AVFMT_GLOBALHEADER)
        m_videoEnc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_videoEnc, vc, nullptr) < 0 ||
        avcodec_parameters_from_context(m_videoSt->codecpar, m_videoEnc) < 0)
        return false;
    m_videoSt->time_base = m_videoEnc->time_base;
    m_videoSt->avg_frame_rate = {fps, 1};
    m_videoSt->r_frame_rate = {fps, 1};

    if (m_wantAudio) {
        const AVCodec *ac = avcodec_find_encoder_by_name(c.audio);
        m_audioSt = avformat_new_stream(m_fmt, nullptr);
        m_audioEnc = avcodec_alloc_context3(ac);
        if (!m_audioSt || !m_audioEnc)
            return false;
        m_audioEnc->sample_fmt = ac->sample_fmts ? ac->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        m_audioEnc->sample_rate = kAudioRate;
        av_channel_layout_default(&m_audioEnc->ch_layout, 2);
        m_audioEnc->bit_rate = 128000;
        m_audioEnc->time_base = {1, kAudioRate};
        if (m_fmt->oformat->flags & AVFMT_GLOBALHEADER)
            m_audioEnc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_audioEnc, ac, nullptr) < 0 ||
            avcodec_parameters_from_context(m_audioSt->codecpar, m_audioEnc) < 0)
            return false;
        m_audioSt->time_base = m_audioEnc->time_base;
        AVChannelLayout stereo;
        av_channel_layout_default(&stereo, 2);
        if (swr_alloc_set_opts2(&m_swr, &m_audioEnc->ch_layout, m_audioEnc->sample_fmt, kAudioRate, &stereo,
                                AV_SAMPLE_FMT_S16, kAudioRate, 0, nullptr) < 0 ||
            swr_init(m_swr) < 0)
            return false;
        m_fifo = av_audio_fifo_alloc(m_audioEnc->sample_fmt, 2, kAudioRate);
        m_audioFrame = av_frame_alloc();
        if (!m_fifo || !m_audioFrame)
            return false;
    }

    m_sent = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_sent || !m_packet)
        return false;
    AVDictionary *options = nullptr;
    if (m_fragmented)
        av_dict_set(&options, "movflags", kFragmentedMp4, 0);
    const int header = avformat_write_header(m_fmt, &options);
    av_dict_free(&options);
    if (header < 0)
        return fail(header);
    m_begun = true;
    // The header on disk at once: a file cut later still names its streams. Only then does the
    // recording take its name, over whatever had it; a recording that never began leaves that as
    // it was.
    if (!flushToDisk())
        return false;
    // Refused (another account's file in a sticky folder, a folder under the name): nothing was
    // written wrong, the recording only cannot have that name.
    if (const int e = m_file.publish()) {
        m_fileError = e;
        m_failed = true;
        return false;
    }
    return true;
}

AVFrame *MediaWriter::newPicture(int width, int height)
{
    AVFrame *picture = av_frame_alloc();
    if (!picture)
        return nullptr;
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    if (av_frame_get_buffer(picture, 0) < 0) {
        av_frame_free(&picture);
        return nullptr;
    }
    for (int y = 0; y < height; ++y)
        std::fill_n(picture->data[0] + y * picture->linesize[0], width, uint8_t(16));
    for (int p = 1; p < 3; ++p)
        for (int y = 0; y < height / 2; ++y)
            std::fill_n(picture->data[p] + y * picture->linesize[p], width / 2, uint8_t(128));
    return picture;
}

AVFrame *MediaWriter::canvas()
{
    if (!m_begun)
        return nullptr;
    if (!m_canvas)
        m_canvas = newPicture(m_videoEnc->width, m_videoEnc->height);
    if (!m_canvas || av_frame_make_writable(m_canvas) < 0)
        return nullptr;
    return m_canvas;
}

bool MediaWriter::fail(int code)
{
    m_failed = true;
    if (m_writeError == 0 && m_fmt && m_fmt->pb && m_fmt->pb->error < 0)
        m_writeError = m_fmt->pb->error;
    else if (m_writeError == 0 && code < 0 && code != AVERROR(EINVAL) && code != AVERROR(ENOMEM))
        m_writeError = code;
    return false;
}

bool MediaWriter::send(AVCodecContext *enc, AVStream *st, const AVFrame *frame)
{
    if (avcodec_send_frame(enc, frame) < 0) {
        m_failed = true;
        return false;
    }
    for (;;) {
        const int r = avcodec_receive_packet(enc, m_packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0) {
            m_failed = true;
            return false;
        }
        av_packet_rescale_ts(m_packet, enc->time_base, st->time_base);
        m_packet->stream_index = st->index;
        if (const int w = av_interleaved_write_frame(m_fmt, m_packet); w < 0)
            return fail(w);
    }
}

bool MediaWriter::flushToDisk()
{
    if (!m_begun || m_failed)
        return false;
    // A null packet ends the open fragment; other muxers have nothing held back.
    if (m_fragmented)
        if (const int r = av_write_frame(m_fmt, nullptr); r < 0)
            return fail(r);
    avio_flush(m_fmt->pb);
    if (m_fmt->pb->error < 0)
        return fail(m_fmt->pb->error);
    // On the disk soon, not only in the system's cache: a power cut loses little.
    if (const int e = m_file.syncSoon())
        return fail(AVERROR(e));
    return true;
}

bool MediaWriter::writeVideo(int64_t pts)
{
    const AVFrame *picture = canvas();
    return picture && writeVideo(picture, pts);
}

bool MediaWriter::writeVideo(const AVFrame *picture, int64_t pts)
{
    if (!m_begun || m_failed || !picture)
        return false;
    // Pictures dropped on a busy machine leave gaps in the times: a gap across a key time gets
    // this picture at that time too, so no two key pictures are further apart than kKeySeconds.
    while (m_lastKey >= 0 && pts > m_lastKey + m_keyEvery)
        if (!encodePicture(picture, m_lastKey + m_keyEvery, true))
            return false;
    return encodePicture(picture, pts, m_lastKey < 0 || pts - m_lastKey >= m_keyEvery);
}

bool MediaWriter::encodePicture(const AVFrame *picture, int64_t pts, bool key)
{
    if (av_frame_ref(m_sent, picture) < 0) {
        m_failed = true;
        return false;
    }
    m_sent->pts = pts;
    m_sent->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    if (key)
        m_lastKey = pts;
    const bool sent = send(m_videoEnc, m_videoSt, m_sent);
    av_frame_unref(m_sent);
    return sent;
}

bool MediaWriter::writeAudio(const int16_t *samples, int frames)
{
    if (!m_begun || m_failed || !m_audioEnc || frames <= 0)
        return !m_failed;
    std::vector<uint8_t *> planes(2, nullptr);
    uint8_t **converted = nullptr;
    int lines = 0;
    if (av_samples_alloc_array_and_samples(&converted, &lines, 2, frames, m_audioEnc->sample_fmt, 0) < 0)
        return false;
    const uint8_t *in[1] = {reinterpret_cast<const uint8_t *>(samples)};
    const int n = swr_convert(m_swr, converted, frames, in, frames);
    bool ok = n >= 0 && av_audio_fifo_write(m_fifo, reinterpret_cast<void **>(converted), n) == n;
    av_freep(&converted[0]);
    av_freep(&converted);
    return ok && encodeAudioFrames(false);
}

bool MediaWriter::encodeAudioFrames(bool flush)
{
    const int frameSize = m_audioEnc->frame_size > 0 ? m_audioEnc->frame_size : 1024;
    while (av_audio_fifo_size(m_fifo) >= frameSize || (flush && av_audio_fifo_size(m_fifo) > 0)) {
        av_frame_unref(m_audioFrame);
        m_audioFrame->nb_samples = frameSize;
        m_audioFrame->format = m_audioEnc->sample_fmt;
        m_audioFrame->sample_rate = kAudioRate;
        if (av_channel_layout_copy(&m_audioFrame->ch_layout, &m_audioEnc->ch_layout) < 0 ||
            av_frame_get_buffer(m_audioFrame, 0) < 0)
            return false;
        // A short last frame is padded with silence.
        av_samples_set_silence(m_audioFrame->data, 0, frameSize, 2, m_audioEnc->sample_fmt);
        av_audio_fifo_read(m_fifo, reinterpret_cast<void **>(m_audioFrame->data), frameSize);
        m_audioFrame->pts = m_audioPts;
        m_audioPts += frameSize;
        if (!send(m_audioEnc, m_audioSt, m_audioFrame))
            return false;
    }
    return true;
}

bool MediaWriter::finish()
{
    if (m_finished)
        return !m_failed;
    if (!m_fmt || !m_begun) {
        return false;
    }
    if (!m_failed)
        send(m_videoEnc, m_videoSt, nullptr);
    if (m_audioEnc && !m_failed && encodeAudioFrames(true))
        send(m_audioEnc, m_audioSt, nullptr);
    if (const int r = av_write_trailer(m_fmt); r < 0)
        fail(r);
    if (m_fmt->pb && m_fmt->pb->error < 0)
        fail(m_fmt->pb->error);
    if (const int r = m_file.syncNow(); r < 0)
        fail(r);
    // Its folder deleted, or the file moved away, while it was written: the recording is lost.
    const bool lost = !m_file.atPath();
    if (lost) {
        m_failed = true;
        m_writeError = AVERROR(ENOENT);
    }
    m_fmt->pb = nullptr;
    m_file.close(!m_failed || lost);
    close();
    m_finished = true;
    return !m_failed;
}

void MediaWriter::discard()
{
    if (m_fmt)
        m_fmt->pb = nullptr;
    m_file.remove();
    close();
    m_begun = false;
    m_failed = false;
}

void MediaWriter::close()
{
    avcodec_free_context(&m_videoEnc);
    avcodec_free_context(&m_audioEnc);
    av_frame_free(&m_canvas);
    av_frame_free(&m_sent);
    av_frame_free(&m_audioFrame);
    av_packet_free(&m_packet);
    if (m_fifo) {
        av_audio_fifo_free(m_fifo);
        m_fifo = nullptr;
    }
    swr_free(&m_swr);
    if (m_fmt) {
        avformat_free_context(m_fmt);
        m_fmt = nullptr;
    }
    m_videoSt = nullptr;
    m_audioSt = nullptr;
    m_audioPts = 0;
}

} // namespace ov
