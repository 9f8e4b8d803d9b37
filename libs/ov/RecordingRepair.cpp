#include "RecordingRepair.h"

#include "FdAvio.h"
#include "FreshFile.h"
#include "MediaWriter.h"
#include "RecordingJournal.h"
#include "UniqueFd.h"
#include "ov.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ov {

namespace {

struct InputCloser {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};

struct OutputFree {
    void operator()(AVFormatContext *c) const { avformat_free_context(c); }
};

struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

// A container read from a descriptor; the context goes before the byte I/O under it.
struct Reader {
    FdAvio io;
    std::unique_ptr<AVFormatContext, InputCloser> in;
};

bool openReader(int fd, const char *container, Reader &r)
{
    const AVInputFormat *format = av_find_input_format(container);
    if (!format || ::lseek(fd, 0, SEEK_SET) != 0 || !r.io.open(fd, FdAvio::Mode::Read))
        return false;
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return false;
    raw->pb = r.io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&raw, "", format, nullptr) < 0)
        return false; // raw is freed
    r.in.reset(raw);
    return avformat_find_stream_info(r.in.get(), nullptr) >= 0;
}

// The open folder of path, and the name in it; invalid when path names no file in a folder.
UniqueFd folderOf(const std::string &path, std::string &name)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return UniqueFd();
    name = path.substr(slash + 1);
    return UniqueFd(::open(slash == 0 ? "/" : path.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool sameFile(const struct stat &st, uint64_t device, uint64_t inode)
{
    return S_ISREG(st.st_mode) && uint64_t(st.st_dev) == device && uint64_t(st.st_ino) == inode
           && st.st_uid == ::geteuid();
}

} // namespace

int RecordingRepair::hasLength(int fd, const char *container)
{
    Reader r;
    if (!openReader(fd, container, r))
        return -1;
    const AVFormatContext *in = r.in.get();
    // A cut file may still show a length guessed from its first packets; only the streams'
    // own lengths come from the headers written at the end.
    bool streamLength = false;
    for (unsigned i = 0; i < in->nb_streams; ++i)
        streamLength = streamLength || (in->streams[i]->duration != AV_NOPTS_VALUE && in->streams[i]->duration > 0);
    return streamLength && in->duration != AV_NOPTS_VALUE && in->duration > 0 ? 1 : 0;
}

int RecordingRepair::remux(int from, int to, const char *container, const std::function<bool()> &cancelled)
{
    Reader r;
    if (!openReader(from, container, r))
        return EIO;
    AVFormatContext *in = r.in.get();
    FdAvio outIo;
    if (!outIo.open(to, FdAvio::Mode::Write))
        return ENOMEM;
    AVFormatContext *rawOut = nullptr;
    if (avformat_alloc_output_context2(&rawOut, nullptr, container, nullptr) < 0 || !rawOut)
        return ENOMEM;
    const std::unique_ptr<AVFormatContext, OutputFree> out(rawOut);
    out->pb = outIo.get();
    out->flags |= AVFMT_FLAG_CUSTOM_IO;
    std::vector<int> map(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters *par = in->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        AVStream *st = avformat_new_stream(out.get(), nullptr);
        if (!st || avcodec_parameters_copy(st->codecpar, par) < 0)
            return ENOMEM;
        st->codecpar->codec_tag = 0;
        st->time_base = in->streams[i]->time_base;
        map[i] = st->index;
    }
    // What the byte I/O could not write tells why a step failed (a full disk).
    const auto writeError = [&] { return out->pb && out->pb->error < 0 ? -out->pb->error : EIO; };
    if (out->nb_streams == 0)
        return EIO;
    if (avformat_write_header(out.get(), nullptr) < 0)
        return writeError();
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet)
        return ENOMEM;
    int written = 0;
    // The cut tail ends the reading; packets a muxer refuses (a time out of order) are left out.
    while (av_read_frame(in, packet.get()) >= 0) {
        if (cancelled && cancelled()) {
            av_packet_unref(packet.get());
            return ECANCELED;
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
    const bool trailer = written > 0 && av_write_trailer(out.get()) >= 0;
    out->pb = nullptr;
    if (const int closed = outIo.close(); closed < 0)
        return -closed;
    return trailer ? 0 : EIO;
}

RecordingRepair::Result RecordingRepair::repair(const std::string &path, uint64_t device, uint64_t inode,
                                                const std::function<bool()> &cancelled)
{
    const std::string container = MediaWriter::containerFor(path);
    if (container != "avi" && container != "asf")
        return Result::NotNeeded;
    std::string name;
    const UniqueFd dir = folderOf(path, name);
    // No link is followed to the file, nor is a device or a pipe opened: only the noted file.
    const UniqueFd original(dir.valid() ? ::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                                        : -1);
    struct stat st {};
    if (!original.valid() || ::fstat(original.get(), &st) != 0 || !sameFile(st, device, inode)) {
        ovWriteInfo(1, "recording %s: not repaired, the file there is not the one recorded", path.c_str());
        return Result::NotOurs;
    }
    switch (hasLength(original.get(), container.c_str())) {
    case 1:
        return Result::NotNeeded;
    case -1:
        ovWriteInfo(1, "recording %s could not be repaired: it does not read", path.c_str());
        return Result::Failed;
    default:
        break;
    }
    FreshFile copy;
    if (const int e = copy.createAt(dir.get(), name, 0600)) {
        ovWriteInfo(1, "recording %s could not be repaired: no copy beside it (%s)", path.c_str(), std::strerror(e));
        return FreshFile::noRoom(e) ? Result::NoRoom : Result::Failed;
    }
    // The copy as open as the original, no more: its group where that can be kept, else the owner alone.
    const mode_t mode = st.st_mode & 0777;
    ::fchmod(copy.fd(), ::fchown(copy.fd(), uid_t(-1), st.st_gid) == 0 ? mode : mode & 0700);
    int error = remux(original.get(), copy.fd(), container.c_str(), cancelled);
    if (error == 0 && hasLength(copy.fd(), container.c_str()) != 1)
        error = EIO;
    if (error == 0 && ::fdatasync(copy.fd()) != 0)
        error = errno;
    const bool whole = error == 0;
    // The original as it was when the copy began: the same file, not written meanwhile.
    struct stat now {};
    const bool still = ::fstatat(dir.get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, device, inode)
                       && now.st_size == st.st_size && now.st_mtim.tv_sec == st.st_mtim.tv_sec
                       && now.st_mtim.tv_nsec == st.st_mtim.tv_nsec;
    // Only the noted file gives up the name, proven as it does: another file put there meanwhile
    // keeps it.
    const int published = whole && still ? copy.publishOver(dev_t(device), ino_t(inode), ::geteuid()) : 0;
    if (!whole || !still || published != 0) {
        if (cancelled && cancelled())
            return Result::Cancelled;
        if (!whole)
            ovWriteInfo(1, "recording %s could not be repaired: the copy is not whole (%s)", path.c_str(),
                        std::strerror(error));
        else if (!still)
            ovWriteInfo(1, "recording %s could not be repaired: the file changed meanwhile", path.c_str());
        else if (published == EEXIST || published == ENOENT)
            ovWriteInfo(1, "recording %s could not be repaired: another file took its name meanwhile", path.c_str());
        else
            ovWriteInfo(1, "recording %s could not be repaired (%s)", path.c_str(), std::strerror(published));
        // A file changed or put aside meanwhile, or whose copy found no room, is tried again at the
        // next start.
        if (FreshFile::noRoom(whole ? published : error))
            return Result::NoRoom;
        return whole && (!still || published == EEXIST || published == ENOENT) ? Result::Changed : Result::Failed;
    }
    copy.syncName();
    ovWriteInfo(1, "recording %s repaired: its length was missing", path.c_str());
    return Result::Repaired;
}

bool RecordingRepair::removeFresh(const std::string &path, uint64_t device, uint64_t inode)
{
    std::string name;
    const UniqueFd dir = folderOf(path, name);
    if (!dir.valid())
        return true;
    int error = 0;
    switch (FreshFile::removeOwn(dir.get(), name, dev_t(device), ino_t(inode), ::geteuid(), &error)) {
    case FreshFile::Removal::Removed:
        ovWriteInfo(1, "recording %s never began: the file made for it removed", path.c_str());
        return true;
    case FreshFile::Removal::Gone:
        return true;
    case FreshFile::Removal::NotOurs:
        // The file made for it may come back to its name (another account moved it away): the
        // next start looks again.
        ovWriteInfo(1, "recording %s never began: the file there now is not the one made for it, and stays; tried "
                       "again at the next start",
                    path.c_str());
        return false;
    case FreshFile::Removal::Failed:
        break;
    }
    ovWriteInfo(1, "recording %s never began: the file made for it could not be removed (%s)", path.c_str(),
                std::strerror(error));
    return false;
}

int RecordingRepair::repairCut(const std::function<bool()> &cancelled)
{
    int repaired = 0;
    for (const RecordingJournal::Cut &cut : RecordingJournal::cutRecordings()) {
        if (cancelled && cancelled())
            return -1;
        if (cut.fresh) {
            if (removeFresh(cut.path, cut.device, cut.inode))
                RecordingJournal::crossOff(cut);
            continue;
        }
        const Result r = repair(cut.path, cut.device, cut.inode, cancelled);
        if (r == Result::Cancelled)
            return -1; // its entry stays for the next start
        if (r != Result::Changed && r != Result::NoRoom)
            RecordingJournal::crossOff(cut);
        repaired += r == Result::Repaired ? 1 : 0;
    }
    return repaired;
}

} // namespace ov
