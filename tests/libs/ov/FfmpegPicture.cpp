/*
 * Decodes the bytes of a picture file to packed BGR rows through FFmpeg. The extension picks the
 * decoder, the whole file goes in as one packet, and the first frame that comes out is converted
 * by libswscale at its own size. The FFmpeg objects sit in unique_ptrs, so an early return frees
 * them. The caller's picture stays untouched until a frame has been received.
 */
#include "FfmpegPicture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <map>
#include <memory>

namespace {

// FFmpeg's free functions take the address of a pointer and null it; this wraps one as a
// unique_ptr deleter, which is handed the plain pointer.
template <class T, void (*F)(T **)>
struct Free {
    void operator()(T *p) const { F(&p); }
};

} // namespace

bool decodeWithFfmpeg(const QByteArray &file, const QString &format, DecodedPicture &out)
{
    static const std::map<QString, AVCodecID> ids = {
        {"jpg", AV_CODEC_ID_MJPEG}, {"bmp", AV_CODEC_ID_BMP},   {"png", AV_CODEC_ID_PNG},
        {"tif", AV_CODEC_ID_TIFF},  {"tga", AV_CODEC_ID_TARGA}, {"pcx", AV_CODEC_ID_PCX},
        {"ras", AV_CODEC_ID_SUNRAST}, {"gif", AV_CODEC_ID_GIF}};
    const auto it = ids.find(format);
    if (it == ids.end())
        return false;
    const AVCodec *codec = avcodec_find_decoder(it->second);
    if (!codec)
        return false;
    std::unique_ptr<AVCodecContext, Free<AVCodecContext, avcodec_free_context>> ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return false;
    std::unique_ptr<AVPacket, Free<AVPacket, av_packet_free>> pkt(av_packet_alloc());
    std::unique_ptr<AVFrame, Free<AVFrame, av_frame_free>> frame(av_frame_alloc());
    // The packet gets its own buffer because FFmpeg wants zeroed padding behind the data, which
    // av_new_packet adds.
    if (av_new_packet(pkt.get(), int(file.size())) < 0)
        return false;
    memcpy(pkt->data, file.constData(), size_t(file.size()));
    pkt->flags |= AV_PKT_FLAG_KEY;
    if (avcodec_send_packet(ctx.get(), pkt.get()) < 0)
        return false;
    // The null packet starts draining, so a decoder that holds a frame back hands it over below.
    avcodec_send_packet(ctx.get(), nullptr);
    if (avcodec_receive_frame(ctx.get(), frame.get()) < 0)
        return false;

    out.width = frame->width;
    out.height = frame->height;
    out.bgr.assign(size_t(out.width) * out.height * 3, 0);
    SwsContext *sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_BGR24, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                     nullptr, nullptr, nullptr);
    if (!sws)
        return false;
    uint8_t *dst[4] = {out.bgr.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {out.width * 3, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    sws_freeContext(sws);
    return true;
}
