// FFmpeg's libraries are opened at the first call into them, not at the program's start: with
// the codecs they bring (some eighty shared libraries) they were the largest part of the
// loader's work before main, and nothing before the first recording calls them. The functions
// this library uses are defined here under their own names and pass each call on, so the code
// that calls them is plain FFmpeg code and the programs link no FFmpeg library.
#include "ov.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/version_major.h>
#include <libavformat/avformat.h>
#include <libavformat/version_major.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libavutil/version.h>
#include <libswresample/swresample.h>
#include <libswresample/version_major.h>
#include <libswscale/swscale.h>
#include <libswscale/version_major.h>
}

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

// Every FFmpeg function the library calls: its library, result, name, parameters and the
// arguments passed on. The compiler holds each to FFmpeg's own declaration of it.
#define OV_FFMPEG_FUNCTIONS(X) \
    X(AvFormat, const AVInputFormat *, av_find_input_format, (const char *short_name), (short_name)) \
    X(AvFormat, int, av_interleaved_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt)) \
    X(AvFormat, int, av_read_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt)) \
    X(AvFormat, int, av_write_frame, (AVFormatContext *s, AVPacket *pkt), (s, pkt)) \
    X(AvFormat, int, av_write_trailer, (AVFormatContext *s), (s)) \
    X(AvFormat, AVFormatContext *, avformat_alloc_context, (void), ()) \
    X(AvFormat, int, avformat_alloc_output_context2, (AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename), (ctx, oformat, format_name, filename)) \
    X(AvFormat, void, avformat_close_input, (AVFormatContext **s), (s)) \
    X(AvFormat, int, avformat_find_stream_info, (AVFormatContext *ic, AVDictionary **options), (ic, options)) \
    X(AvFormat, void, avformat_free_context, (AVFormatContext *s), (s)) \
    X(AvFormat, AVStream *, avformat_new_stream, (AVFormatContext *s, const AVCodec *c), (s, c)) \
    X(AvFormat, int, avformat_open_input, (AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options), (ps, url, fmt, options)) \
    X(AvFormat, int, avformat_write_header, (AVFormatContext *s, AVDictionary **options), (s, options)) \
    X(AvFormat, AVIOContext *, avio_alloc_context, (unsigned char *buffer, int buffer_size, int write_flag, void *opaque, int (*read_packet)(void *opaque, uint8_t *buf, int buf_size), int (*write_packet)(void *opaque, uint8_t *buf, int buf_size), int64_t (*seek)(void *opaque, int64_t offset, int whence)), (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek)) \
    X(AvFormat, void, avio_context_free, (AVIOContext **s), (s)) \
    X(AvFormat, void, avio_flush, (AVIOContext *s), (s)) \
    X(AvCodec, AVPacket *, av_packet_alloc, (void), ()) \
    X(AvCodec, void, av_packet_free, (AVPacket **pkt), (pkt)) \
    X(AvCodec, void, av_packet_rescale_ts, (AVPacket *pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst)) \
    X(AvCodec, void, av_packet_unref, (AVPacket *pkt), (pkt)) \
    X(AvCodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec)) \
    X(AvCodec, const AVCodec *, avcodec_find_encoder_by_name, (const char *name), (name)) \
    X(AvCodec, void, avcodec_free_context, (AVCodecContext **avctx), (avctx)) \
    X(AvCodec, int, avcodec_open2, (AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options), (avctx, codec, options)) \
    X(AvCodec, int, avcodec_parameters_copy, (AVCodecParameters *dst, const AVCodecParameters *src), (dst, src)) \
    X(AvCodec, int, avcodec_parameters_from_context, (AVCodecParameters *par, const AVCodecContext *codec), (par, codec)) \
    X(AvCodec, int, avcodec_receive_packet, (AVCodecContext *avctx, AVPacket *avpkt), (avctx, avpkt)) \
    X(AvCodec, int, avcodec_send_frame, (AVCodecContext *avctx, const AVFrame *frame), (avctx, frame)) \
    X(AvUtil, AVAudioFifo *, av_audio_fifo_alloc, (enum AVSampleFormat sample_fmt, int channels, int nb_samples), (sample_fmt, channels, nb_samples)) \
    X(AvUtil, void, av_audio_fifo_free, (AVAudioFifo *af), (af)) \
    X(AvUtil, int, av_audio_fifo_read, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples)) \
    X(AvUtil, int, av_audio_fifo_size, (AVAudioFifo *af), (af)) \
    X(AvUtil, int, av_audio_fifo_write, (AVAudioFifo *af, void **data, int nb_samples), (af, data, nb_samples)) \
    X(AvUtil, int, av_channel_layout_copy, (AVChannelLayout *dst, const AVChannelLayout *src), (dst, src)) \
    X(AvUtil, void, av_channel_layout_default, (AVChannelLayout *ch_layout, int nb_channels), (ch_layout, nb_channels)) \
    X(AvUtil, void, av_dict_free, (AVDictionary **m), (m)) \
    X(AvUtil, int, av_dict_set, (AVDictionary **pm, const char *key, const char *value, int flags), (pm, key, value, flags)) \
    X(AvUtil, AVFrame *, av_frame_alloc, (void), ()) \
    X(AvUtil, AVFrame *, av_frame_clone, (const AVFrame *src), (src)) \
    X(AvUtil, int, av_frame_copy, (AVFrame *dst, const AVFrame *src), (dst, src)) \
    X(AvUtil, void, av_frame_free, (AVFrame **frame), (frame)) \
    X(AvUtil, int, av_frame_get_buffer, (AVFrame *frame, int align), (frame, align)) \
    X(AvUtil, int, av_frame_is_writable, (AVFrame *frame), (frame)) \
    X(AvUtil, int, av_frame_make_writable, (AVFrame *frame), (frame)) \
    X(AvUtil, int, av_frame_ref, (AVFrame *dst, const AVFrame *src), (dst, src)) \
    X(AvUtil, void, av_frame_unref, (AVFrame *frame), (frame)) \
    X(AvUtil, void, av_free, (void *ptr), (ptr)) \
    X(AvUtil, void, av_freep, (void *ptr), (ptr)) \
    X(AvUtil, int, av_image_get_linesize, (enum AVPixelFormat pix_fmt, int width, int plane), (pix_fmt, width, plane)) \
    X(AvUtil, int, av_log_get_level, (void), ()) \
    X(AvUtil, void, av_log_set_level, (int level), (level)) \
    X(AvUtil, void *, av_malloc, (size_t size), (size)) \
    X(AvUtil, int, av_opt_set, (void *obj, const char *name, const char *val, int search_flags), (obj, name, val, search_flags)) \
    X(AvUtil, int, av_opt_set_int, (void *obj, const char *name, int64_t val, int search_flags), (obj, name, val, search_flags)) \
    X(AvUtil, int, av_samples_alloc_array_and_samples, (uint8_t ***audio_data, int *linesize, int nb_channels, int nb_samples, enum AVSampleFormat sample_fmt, int align), (audio_data, linesize, nb_channels, nb_samples, sample_fmt, align)) \
    X(AvUtil, int, av_samples_set_silence, (uint8_t **audio_data, int offset, int nb_samples, int nb_channels, enum AVSampleFormat sample_fmt), (audio_data, offset, nb_samples, nb_channels, sample_fmt)) \
    X(SwScale, void, sws_freeContext, (struct SwsContext *swsContext), (swsContext)) \
    X(SwScale, struct SwsContext *, sws_getCachedContext, (struct SwsContext *context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param), (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param)) \
    X(SwScale, int, sws_scale, (struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride)) \
    X(SwResample, int, swr_alloc_set_opts2, (struct SwrContext **ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void *log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx)) \
    X(SwResample, int, swr_convert, (struct SwrContext *s, uint8_t **out, int out_count, const uint8_t **in, int in_count), (s, out, out_count, in, in_count)) \
    X(SwResample, void, swr_free, (struct SwrContext **s), (s)) \
    X(SwResample, int, swr_init, (struct SwrContext *s), (s))

namespace ov {
namespace {

enum FfmpegLibrary { AvFormat, AvCodec, AvUtil, SwScale, SwResample, kFfmpegLibraryCount };

enum FfmpegFunction {
#define OV_FFMPEG_INDEX(library, result, name, params, args) kFfmpeg_##name,
    OV_FFMPEG_FUNCTIONS(OV_FFMPEG_INDEX)
#undef OV_FFMPEG_INDEX
    kFfmpegFunctionCount
};

struct FfmpegFunctionName
{
    FfmpegLibrary library;
    const char *name;
};

constexpr FfmpegFunctionName kFfmpegFunctionNames[] = {
#define OV_FFMPEG_NAME(library, result, name, params, args) {library, #name},
    OV_FFMPEG_FUNCTIONS(OV_FFMPEG_NAME)
#undef OV_FFMPEG_NAME
};

#define OV_FFMPEG_STRINGIZE(x) #x
#define OV_FFMPEG_SONAME(name, major) "lib" name ".so." OV_FFMPEG_STRINGIZE(major)
constexpr std::array<const char *, kFfmpegLibraryCount> kFfmpegSonames = {
    OV_FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    OV_FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    OV_FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    OV_FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    OV_FFMPEG_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
};
#undef OV_FFMPEG_SONAME
#undef OV_FFMPEG_STRINGIZE

[[noreturn]] void ffmpegMissing(const char *what)
{
    const char *reason = dlerror();
    ovWriteInfo(0, "FFmpeg cannot be used (%s: %s): the installation is incomplete", what, reason ? reason : "");
    std::fprintf(stderr, "FFmpeg cannot be used (%s: %s): the installation is incomplete\n", what, reason ? reason : "");
    std::abort();
}

// Opened and looked up all at once, at the first call, so that no later call opens or looks up
// anything: a first call at the program's end, a recording finished by the exit, looked up while
// the exit ran the libraries' ends and corrupted the heap. Kept for the process's life: recorders
// still running finish their files at its end. A library or function that is not there ends the
// process with a message: FFmpeg is part of the installation, as the loader required it before.
class FfmpegLibraries
{
public:
    FfmpegLibraries()
    {
        std::array<void *, kFfmpegLibraryCount> handles{};
        for (int i = 0; i < kFfmpegLibraryCount; ++i) {
            handles[i] = dlopen(kFfmpegSonames[i], RTLD_NOW | RTLD_LOCAL);
            if (!handles[i])
                ffmpegMissing(kFfmpegSonames[i]);
        }
        for (int i = 0; i < kFfmpegFunctionCount; ++i) {
            functions[i] = dlsym(handles[kFfmpegFunctionNames[i].library], kFfmpegFunctionNames[i].name);
            if (!functions[i])
                ffmpegMissing(kFfmpegFunctionNames[i].name);
        }
        ovWriteInfo(2, "%s", "FFmpeg's libraries opened at their first use");
    }

    std::array<void *, kFfmpegFunctionCount> functions{};
};

const FfmpegLibraries &ffmpegFunctions()
{
    static const FfmpegLibraries libraries;
    return libraries;
}

} // namespace
} // namespace ov

// Hidden: only this program's calls come here, never FFmpeg's own calls between its libraries
// where a program that also links them would export these names.
#define OV_FFMPEG_CALL(library, result, name, params, args)                                                          \
    extern "C" __attribute__((visibility("hidden"))) result name params                                                \
    {                                                                                                                  \
        return reinterpret_cast<decltype(&name)>(ov::ffmpegFunctions().functions[ov::kFfmpeg_##name]) args;          \
    }
OV_FFMPEG_FUNCTIONS(OV_FFMPEG_CALL)
#undef OV_FFMPEG_CALL
#undef OV_FFMPEG_FUNCTIONS
