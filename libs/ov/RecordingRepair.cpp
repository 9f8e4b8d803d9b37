#include "RecordingRepair.h"

#include "MediaWriter.h"
#include "ov.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ov {

namespace {

struct InputCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

struct OutputCloser {
    void operator()(AVFormatContext *c) const
    {
        if (c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

Input openInput(const std::string &path)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    Input in(raw);
    if (avformat_find_stream_info(in.get(), nullptr) < 0)
        return nullptr;
    return in;
}

// Beside the original, hidden from folder views, with the same ending.
std::string repairPathFor(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dir + "." + name.substr(0, dot) + ".repairing" + name.substr(dot);
}

} // namespace

int RecordingRepair::hasLength(const std::string &path)
{
    const Input in = openInput(path);
    if (!in)
        return -1;
    // A cut file may still show a length guessed from its first packets; only the streams'
    // own lengths come from the headers written at the end.
    bool streamLength = false;
    for (unsigned i = 0; i < in->nb_streams; ++i)
        streamLength = streamLength || (in->streams[i]->duration != AV_NOPTS_VALUE && in->streams[i]->duration > 0);
    return streamLength && in->duration != AV_NOPTS_VALUE && in->duration > 0 ? 1 : 0;
}

bool RecordingRepair::remux(const std::string &from, const std::string &to, const char *container,
                            const std::function<bool()> &cancelled)
{
    const Input in = openInput(from);
    if (!in)
        return false;
    AVFormatContext *rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, nullptr, container, to.c_str()) < 0 || !rawOut)
        return false;
    const Output out(rawOut);
    std::vector<int> map(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters *par = in->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        AVStream *st = avformat_new_stream(out.get(), nullptr);
        if (!st || avcodec_parameters_copy(st->codecpar, par) < 0)
            return false;
        st->codecpar->codec_tag = 0;
        st->time_base = in->streams[i]->time_base;
        map[i] = st->index;
    }
    if (out->nb_streams == 0 || avio_open(&out->pb, to.c_str(), AVIO_FLAG_WRITE) < 0
        || avformat_write_header(out.get(), nullptr) < 0)
        return false;
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet)
        return false;
    int written = 0;
    // The cut tail ends the reading; packets a muxer refuses (a time out of order) are left out.
    while (av_read_frame(in.get(), packet.get()) >= 0) {
        if (cancelled && cancelled()) {
            av_packet_unref(packet.get());
            return false;
        }
        const int target = packet->stream_index < int(map.size()) ? map[size_t(packet->stream_index)] : -1;
        if (target < 0 || (packet->pts == AV_NOPTS_VALUE && packet->dts == AV_NOPTS_VALUE)) {
            av_packet_unref(packet.get());
            continue;
        }
        av_packet_rescale_ts(packet.get(), in->streams[packet->stream_index]->time_base,
                             out->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        if (av_interleaved_write_frame(out.get(), packet.get()) >= 0)
            ++written;
        av_packet_unref(packet.get());
    }
    return written > 0 && av_write_trailer(out.get()) >= 0 && out->pb->error == 0;
}

RecordingRepair::Result RecordingRepair::repair(const std::string &path, const std::function<bool()> &cancelled)
{
    const std::string container = MediaWriter::containerFor(path);
    if (container != "avi" && container != "asf")
        return Result::NotNeeded;
    switch (hasLength(path)) {
    case 1:
        return Result::NotNeeded;
    case -1:
        return Result::Failed;
    default:
        break;
    }
    const std::string copy = repairPathFor(path);
    if (!remux(path, copy, container.c_str(), cancelled) || hasLength(copy) != 1) {
        std::remove(copy.c_str());
        ovWriteInfo(1, "recording %s could not be repaired", path.c_str());
        return Result::Failed;
    }
    if (std::rename(copy.c_str(), path.c_str()) != 0) {
        std::remove(copy.c_str());
        ovWriteInfo(1, "recording %s: repaired copy not put in place (%s)", path.c_str(), std::strerror(errno));
        return Result::Failed;
    }
    ovWriteInfo(1, "recording %s repaired: its length was missing", path.c_str());
    return Result::Repaired;
}

} // namespace ov
