/*
 * Makes H.264 clips in two ways and supplies the colour patterns to compare decoded pictures with.
 * Encode paints RGB pictures, converts them to YUV and runs libx264 in the process; Camera lets
 * the ffmpeg program write a file and splits that into packets with libavformat. When no encoder
 * can be had, both return a clip with its size set and no packets, so callers tell failure by the
 * empty list. Timestamps step by 3600, one picture at 25 fps on a 90 kHz clock.
 */
#include "H264Clip.h"

#include "ChildProcess.h"
#include "TempDir.h"

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

H264Clip H264Clip::Encode(int width, int height, int frames, const Painter& paint, int slices, int64_t firstPts)
{
    av_log_set_level(AV_LOG_ERROR); // the encoder's statistics are noise here
    H264Clip clip;
    clip.width = width;
    clip.height = height;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return clip;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, 90000};
    context->framerate = AVRational{25, 1};
    context->gop_size = 25;
    context->max_b_frames = 0;
    context->thread_count = 1;
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    // The parameter sets are repeated in the stream and units have start codes, so a decoder can
    // be fed the packets alone, without extradata.
    const std::string params = "slices=" + std::to_string(slices) + ":repeat-headers=1:annexb=1";
    av_opt_set(context->priv_data, "x264-params", params.c_str(), 0);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return clip;
    }
    AVFrame* frame = av_frame_alloc();
    frame->width = width;
    frame->height = height;
    frame->format = AV_PIX_FMT_YUV420P;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    // Takes the packets that are ready. Receiving fails both when the encoder wants more input and
    // when it is flushed, and either ends the loop.
    auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            clip.packets.push_back({std::vector<uint8_t>(packet->data, packet->data + packet->size), packet->pts});
            av_packet_unref(packet);
        }
    };
    for (int n = 0; n < frames; ++n) {
        // The encoder may still hold a reference to the last picture's buffer; painting over it
        // without this could change a picture already sent.
        av_frame_make_writable(frame);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                auto [r, g, b] = paint(x, y, n);
                // BT.601, limited range: what the decoder side converts back with.
                const int luma = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
                // White gives ((220 * 255 + 128) >> 8) + 16 = 235 and black gives 16, so the value
                // fits a byte.
                frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(luma);
                // Chroma has half the size each way and takes the top left pixel of each 2 x 2
                // block, without averaging. Pure red gives u = 90 and v = 240.
                if ((x & 1) == 0 && (y & 1) == 0) {
                    const int u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
                    const int v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
                    frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = static_cast<uint8_t>(u);
                    frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = static_cast<uint8_t>(v);
                }
            }
        frame->pts = firstPts + n * 3600;
        avcodec_send_frame(context, frame);
        drain();
    }
    // A null frame starts the flush, and the drain after it collects what the encoder held back.
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return clip;
}

H264Clip H264Clip::Camera(int width, int height, int frames, int bitrate)
{
    H264Clip clip;
    clip.width = width;
    clip.height = height;
    TempDir dir;
    const std::string path = dir / "clip.h264";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // One encoder thread: the same stream on every machine.
    const int encoded = ChildProcess::Run(
        {"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=25", "-frames:v",
         std::to_string(frames), "-c:v", "libx264", "-threads", "1", "-preset", "veryfast", "-tune", "zerolatency",
         "-g", "25", "-bf", "0", "-b:v", std::to_string(bitrate), "-pix_fmt", "yuv420p", "-f", "h264", path},
        "/dev/null", "/dev/null", std::chrono::seconds(120));
    AVFormatContext* format = nullptr;
    if (encoded != 0 || avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return clip;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        // A raw H.264 file has no timestamps, so they follow from the packet's position: the first
        // gets 0, the third 7200.
        clip.packets.push_back(
            {{packet->data, packet->data + packet->size}, static_cast<int64_t>(clip.packets.size()) * 3600});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return clip;
}

std::array<uint8_t, 3> H264Clip::Quadrants(int x, int y, int width, int height)
{
    // At an odd size the middle belongs to the right or bottom half: with width 5, right begins at
    // x = 2.
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    if (!bottom)
        return right ? std::array<uint8_t, 3>{0, 255, 0} : std::array<uint8_t, 3>{255, 0, 0};
    return right ? std::array<uint8_t, 3>{255, 255, 255} : std::array<uint8_t, 3>{0, 0, 255};
}

std::array<uint8_t, 3> H264Clip::Blocks(int x, int y)
{
    const int bx = x / 32;
    const int by = y / 32;
    // Each channel stays within 40 to 219. Pixel (70, 40) lies in block (2, 1) and gives 40 + 74 =
    // 114, 40 + 53 = 93 and 40 + 213 % 180 = 73.
    return {static_cast<uint8_t>(40 + (bx * 37) % 180), static_cast<uint8_t>(40 + (by * 53) % 180),
            static_cast<uint8_t>(40 + ((bx + by) * 71) % 180)};
}

bool Near(const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance)
            return false;
    return true;
}
