#pragma once
// One video file being written with FFmpeg: container by extension, H.264,
// WMV2 or MPEG-4 video in YUV 4:2:0, and optional 44.1 kHz stereo audio.
// MP4 is written in fragments and every container reaches the system on each
// flushToDisk() and the disk soon after, so a crash or a power cut keeps what
// came before the last flush.
// Used from one thread at a time.
#include "RecordingFile.h"

#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct AVAudioFifo;
struct SwrContext;

namespace ov {

class MediaWriter {
public:
    enum class Error { None, Path, Encoder };
    // Longest time between two key pictures, in the file's time.
    static constexpr int kKeySeconds = 2;

    MediaWriter() = default;
    ~MediaWriter(); // an unfinished file is closed and removed
    MediaWriter(const MediaWriter &) = delete;
    MediaWriter &operator=(const MediaWriter &) = delete;

    // Chooses the container and codecs and creates the file.
    Error create(const std::string &path, bool audio);
    // Opens the encoders for an even-sized picture and writes the header.
    bool begin(int width, int height, int fps, int compression);
    bool begun() const { return m_begun; }

    // A black picture in the encoders' YUV 4:2:0 (even sizes); null when out of memory. The
    // caller owns it (av_frame_free).
    static AVFrame *newPicture(int width, int height);
    // The picture the next writeVideo(pts) encodes (made writable).
    AVFrame *canvas();
    // pts in pictures since the start, rising; gaps are allowed.
    bool writeVideo(int64_t pts);
    // Encodes picture (as newPicture() makes them) at pts. Some encoders keep a reference a
    // while: draw into it again only once av_frame_is_writable() says so.
    bool writeVideo(const AVFrame *picture, int64_t pts);
    // Interleaved 16-bit stereo at 44.1 kHz.
    bool writeAudio(const int16_t *samples, int frames);
    bool hasAudio() const { return m_audioEnc != nullptr; }

    // Ends the open MP4 fragment and hands everything written so far to the system.
    bool flushToDisk();
    // The first failure to write the file (an AVERROR, e.g. ENOSPC or EFBIG; ENOENT when the
    // finished file is no longer at its path); 0 while none.
    int writeError() const { return m_writeError; }
    // Why the file could not be made (create) or take the path's name once begun (begin): an
    // errno, 0 while neither failed.
    int fileError() const { return m_fileError; }

    // Flushes, writes the trailer and closes; true only when all of it succeeded.
    bool finish();
    // Closes the file and removes it, unless the recording began: that one stays as cut (RecordingFile).
    void discard();

    static const char *containerFor(const std::string &path);
    // The recording's path once it began (the one asked, or the next free one when another file
    // took that first); the one asked before.
    std::string path() const { return m_begun ? m_file.path() : m_path; }

private:
    bool send(AVCodecContext *enc, AVStream *st, const AVFrame *frame);
    bool encodePicture(const AVFrame *picture, int64_t pts, bool key);
    bool encodeAudioFrames(bool flush);
    // Notes a failed call; a failure of the file itself is kept for writeError().
    bool fail(int code);
    void close();

    std::string m_path;
    RecordingFile m_file;
    bool m_wantAudio = false;
    AVFormatContext *m_fmt = nullptr;
    AVCodecContext *m_videoEnc = nullptr;
    AVCodecContext *m_audioEnc = nullptr;
    AVStream *m_videoSt = nullptr;
    AVStream *m_audioSt = nullptr;
    AVFrame *m_canvas = nullptr;
    AVFrame *m_sent = nullptr; // the picture on its way to the encoder, with its time
    AVFrame *m_audioFrame = nullptr;
    AVPacket *m_packet = nullptr;
    AVAudioFifo *m_fifo = nullptr;
    SwrContext *m_swr = nullptr;
    int64_t m_audioPts = 0;
    int64_t m_keyEvery = 0; // in pictures of the stream's time base
    int64_t m_lastKey = -1; // time of the last key picture, -1 before the first
    bool m_begun = false;
    bool m_failed = false;
    int m_writeError = 0;
    int m_fileError = 0;
    bool m_fragmented = false;
    bool m_finished = false;
};

} // namespace ov
