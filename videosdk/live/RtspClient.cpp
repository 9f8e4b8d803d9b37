/*
 * Runs one live session: opens the RTSP stream with FFmpeg, gives each usable stream a sink, and
 * passes packets to the sinks until the session's stop flag is set. Timers and host commands run
 * on the same thread, from the read loop and from FFmpeg's interrupt callback, so they can fire in
 * the middle of an FFmpeg call. For that reason shutdownStream only sets the flag and drops tasks
 * and sinks, while Close frees the connection after Run has returned. Session fields changed by
 * commands are written under LiveLock.
 */
#include "live/RtspClient.h"

#include "command/SdkCommandServer.h"
#include "common/TraceSink.h"
#include "live/PCMAudioSink.h"
#include "store/RecordIndex.h"
#include "store/RecordWriter.h"
#include "window/HostWindowRegistry.h"

#include <cstring>
#include <exception>
#include <optional>
#include <string.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace {
// Encodes all but letters, digits and "-._~", so that a ":" or "@" in a password cannot split the
// URL: "p@1" becomes "p%401". The bytes are read as unsigned to keep c >> 4 within 0 to 15 above
// 0x7F.
std::string PercentEncode(const char* text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Clears a string holding credentials before its memory is given back.
void Wipe(std::string& text)
{
    // Zeroed before clear, which would set the size to 0 and leave the bytes in place. Unlike a
    // plain memset, explicit_bzero is not optimised away.
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

const char* ErrorText(int error, char* buffer, size_t size)
{
    av_strerror(error, buffer, size);
    return buffer;
}
}

RtspClient::RtspClient(std::shared_ptr<LiveSession> session, SessionScheduler& scheduler, LoadingAnimation* loading)
    : session_(std::move(session)), scheduler_(scheduler), loading_(loading)
{
}

RtspClient::~RtspClient()
{
    Close();
}

std::string RtspClient::BuildFfmpegUrl(const char* url, const char* user, const char* password)
{
    std::string result(url);
    if (!user || !*user)
        return result;
    const std::string scheme = "rtsp://";
    if (result.compare(0, scheme.size(), scheme) != 0)
        return result;
    std::string encodedUser = PercentEncode(user);
    std::string encodedPassword = PercentEncode(password ? password : "");
    result.insert(scheme.size(), encodedUser + ":" + encodedPassword + "@");
    Wipe(encodedPassword);
    return result;
}

// FFmpeg calls this while it waits; 1 aborts the call in progress. While closing, the stop flag is
// ignored, because it is normally set by then and would cut off TEARDOWN; only the deadline
// counts, and no tasks run. Otherwise the scheduler runs first, so a time-out or command that sets
// the flag takes effect in the same call.
int RtspClient::InterruptCallback(void* opaque)
{
    auto* self = static_cast<RtspClient*>(opaque);
    if (self->closing_)
        return SessionScheduler::Clock::now() > self->closeDeadline_ ? 1 : 0;
    if (self->opening_ && SessionScheduler::Clock::now() > self->openDeadline_)
        return 1;
    self->scheduler_.RunOnce();
    return self->session_->stopFlag.load() != kStopNone ? 1 : 0;
}

void RtspClient::Run()
{
    session_->status = kStatusRunning;
    format_ = avformat_alloc_context();
    if (!format_) {
        vtrace("[%d] Failed to create a RTSP client for URL\n", session_->handle);
        shutdownStream(kStopDescribeFailed);
        return;
    }
    format_->interrupt_callback.callback = &RtspClient::InterruptCallback;
    format_->interrupt_callback.opaque = this;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", session_->useTcp ? "tcp" : "udp", 0);
    av_dict_set_int(&options, "buffer_size", kReceiveBufferSize, 0);
    av_dict_set_int(&options, "timeout", std::chrono::microseconds(kOpenLimit).count(), 0);
    std::string url = BuildFfmpegUrl(session_->url, session_->user, session_->password);
    opening_ = true;
    openDeadline_ = SessionScheduler::Clock::now() + kOpenLimit;
    int ret = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    const bool timedOut = opening_ && SessionScheduler::Clock::now() > openDeadline_;
    opening_ = false;
    Wipe(url);
    av_dict_free(&options);
    if (ret < 0) {
        // avformat_open_input frees the context on failure.
        format_ = nullptr;
        // A stop requested while connecting also makes the open fail, through the interrupt
        // callback. It is not logged as an error, and shutdownStream keeps its reason.
        if (session_->stopFlag.load() == kStopNone) {
            char text[128];
            vtrace("Failed to get a SDP description: %s\n",
                   timedOut ? "no answer in time" : ErrorText(ret, text, sizeof text));
        }
        shutdownStream(kStopDescribeFailed);
        return;
    }

    sinks_.resize(format_->nb_streams);
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVCodecParameters* par = format_->streams[i]->codecpar;
        const char* medium = av_get_media_type_string(par->codec_type);
        const char* codec = avcodec_get_name(par->codec_id);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->codec_id == AV_CODEC_ID_H264) {
            auto sink = H264VideoSink::createNew(session_, par, format_->streams[i]->time_base,
                                                 std::make_unique<RecordWriter>());
            if (sink) {
                // The hook holds a plain pointer, so the animation must outlive the client;
                // RealPlayThread declares it first.
                if (loading_)
                    sink->SetFirstPictureHook([loading = loading_] { loading->Stop(); });
                videoSink_ = sink.get();
                sinks_[i] = std::move(sink);
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            sinks_[i] = PCMAudioSink::createNew(par); // null for codecs other than PCMU, L16 and L8
        }
        if (sinks_[i]) {
            vtrace("Created a data sink for the \"%s/%s\" subsession\n", medium ? medium : "?", codec);
            // Called once per sink, but each call replaces the pending check, so only one is ever
            // waiting.
            ScheduleRecvTimeoutCheck();
        } else {
            vtrace("Failed to create a data sink for the \"%s/%s\" subsession\n", medium ? medium : "?", codec);
        }
    }
    // An unknown duration is negative in FFmpeg and sets no timer. A known one is in microseconds
    // and gets 2 seconds of grace: a 60-second stream is ended after 62.
    if (format_->duration > 0) {
        double seconds = static_cast<double>(format_->duration) / AV_TIME_BASE;
        durationTask_ = scheduler_.ScheduleDelayedTask(std::chrono::microseconds(format_->duration + 2 * 1000000LL), [this] {
            durationTask_ = 0;
            shutdownStream(kStopStreamEnded);
        });
        vtrace("Started playing session (for up to %f seconds)...\n", seconds);
    } else {
        vtrace("Started playing session...\n");
    }

    AVPacket* packet = av_packet_alloc();
    if (!packet) {
        shutdownStream(kStopException);
        return;
    }
    while (session_->stopFlag.load() == kStopNone) {
        ret = av_read_frame(format_, packet);
        if (ret == AVERROR(EAGAIN)) {
            scheduler_.RunOnce();
            continue;
        }
        // An abort by the interrupt callback arrives here too; the reason already in the stop flag
        // then stays.
        if (ret < 0) {
            // A closed connection, the end of the stream or RTCP BYE on every stream.
            shutdownStream(kStopStreamEnded);
            break;
        }
        // A task run inside av_read_frame may have emptied sinks_, so the index is checked against
        // its present size for every packet.
        if (packet->stream_index >= 0 && static_cast<size_t>(packet->stream_index) < sinks_.size() &&
            sinks_[packet->stream_index])
            sinks_[packet->stream_index]->Consume(*packet);
        av_packet_unref(packet);
        // Packets that arrive without a wait may not reach the interrupt callback, so tasks and
        // commands get a turn here as well.
        scheduler_.RunOnce();
    }
    av_packet_free(&packet);
}

// The exchange succeeds only from kStopNone: after a receive time-out, the failing read that
// follows cannot turn the code into kStopStreamEnded. Both tasks capture this and are removed, and
// videoSink_ is cleared before the sink it points to is destroyed. format_ is left alone, since
// the caller may be inside an FFmpeg call that uses it.
void RtspClient::shutdownStream(int code)
{
    int8_t running = kStopNone;
    session_->stopFlag.compare_exchange_strong(running, static_cast<int8_t>(code));
    scheduler_.UnscheduleDelayedTask(recvTimeoutTask_);
    scheduler_.UnscheduleDelayedTask(durationTask_);
    videoSink_ = nullptr;
    sinks_.clear();
}

void RtspClient::Close()
{
    if (!format_)
        return;
    vtrace("Closing the stream.\n");
    videoSink_ = nullptr;
    sinks_.clear();
    // Must be set before the close call, or the callback would see the stop flag and abort
    // TEARDOWN. A second Close does nothing, because avformat_close_input sets format_ to null.
    closing_ = true;
    closeDeadline_ = SessionScheduler::Clock::now() + kCloseLimit;
    avformat_close_input(&format_); // sends TEARDOWN
}

void RtspClient::ScheduleRecvTimeoutCheck()
{
    if (kRecvTimeoutSeconds == 0)
        return;
    scheduler_.RescheduleDelayedTask(recvTimeoutTask_, std::chrono::seconds(kRecvTimeoutSeconds),
                                     [this] { CheckRecvTimeout(); });
}

// Looks at the age of the last video frame every 5 seconds, so a stall is noticed later than the
// limit itself: with the last frame at second 1, the check at 5 sees 4 and passes, and the one at
// 10 sees 9 and stops the session. Without a video sink it only schedules itself again.
void RtspClient::CheckRecvTimeout()
{
    recvTimeoutTask_ = 0;
    if (!format_)
        return;
    if (videoSink_ && H264VideoSink::NowSeconds() - videoSink_->LastFrameTime() > kRecvTimeoutSeconds) {
        vtrace("Receive stream timeout.\n");
        shutdownStream(kStopRecvTimeout);
        return;
    }
    ScheduleRecvTimeoutCheck();
}

// Reached through the command server, which the scheduler polls on the session thread, so format_
// and videoSink_ need no lock here. Redraw and unknown codes answer 0.
int RtspClient::OnSdkCommand(const SdkCommand& block)
{
    switch (block.code) {
    case kCmdBmpPicture:
        return CaptureSessionPicture(0, 0, block.path);
    case kCmdJpegPicture:
        return CaptureSessionPicture(1, block.param, block.path);
    case kCmdAddWindow:
        return SetSessionWindow(static_cast<HWND>(block.window), true);
    case kCmdRemoveWindow:
        return SetSessionWindow(static_cast<HWND>(block.window), false);
    case kCmdRedraw:
        return 0;
    case kCmdStartRecord:
        return StartSessionRecord(block.path);
    case kCmdStopRecord:
        return StopSessionRecord();
    default:
        return 0;
    }
}

// Zero marks a free slot and is therefore refused as an id. Only adding asks the registry, so a
// window that is already gone can still be removed. Adding a shown window succeeds without a
// change; removing one that is not shown gives -1.
int RtspClient::SetSessionWindow(HWND hwnd, bool add)
{
    // Ids from the socket are only compared and looked up, never used as addresses.
    if (hwnd == 0 || (add && !HostWindowRegistry::Instance().IsWindow(hwnd)))
        return -1;
    std::lock_guard lock(LiveSession::LiveLock());
    LiveSession& s = *session_;
    for (int i = 0; i < LiveSession::kWindowSlots; ++i) {
        if (s.windows[i] != hwnd)
            continue;
        if (add)
            return 0; // already shown, wherever its slot
        s.windows[i] = 0;
        s.windowsChanged = true;
        vtrace("Stop Muiltplay: %x %d\n", hwnd, i);
        return 0;
    }
    if (!add)
        return -1;
    // The first free slot is taken; with all slots in use the result is -1.
    for (int i = 0; i < LiveSession::kWindowSlots; ++i) {
        if (s.windows[i] == 0) {
            s.windows[i] = hwnd;
            s.windowsChanged = true;
            vtrace("Muiltplay: %x %d\n", hwnd, i);
            return 0;
        }
    }
    return -1;
}

int RtspClient::CaptureSessionPicture(int type, int quality, const char* path)
{
    // No picture can be taken while the stream is still opening or after shutdownStream has
    // dropped the sinks.
    if (!format_ || !videoSink_)
        return -1;
    return type == 0 ? videoSink_->SaveBmp(path) : videoSink_->SaveJpeg(quality, path);
}

int RtspClient::StartSessionRecord(const char* path)
{
    // A block whose index cannot be opened leaves the recording as it is.
    if (!RecordIndex::Check(path)) {
        vtrace("record index cannot be opened: %s\n", path);
        return -1;
    }
    // Taken after the index check, so opening the index does not hold LiveLock. Path and flags
    // change together under it, and clearing stopRecording withdraws a stop that is still pending.
    std::lock_guard lock(LiveSession::LiveLock());
    LiveSession& s = *session_;
    size_t n = strnlen(path, sizeof s.indexPath - 1);
    std::memcpy(s.indexPath, path, n);
    s.indexPath[n] = '\0';
    s.recording = true;
    s.stopRecording = false;
    return 0;
}

// Only requests the stop: recording stays set here. Without a recording, or with a stop already
// pending, nothing changes and the answer is still 0.
int RtspClient::StopSessionRecord()
{
    std::lock_guard lock(LiveSession::LiveLock());
    LiveSession& s = *session_;
    if (s.recording && !s.stopRecording)
        s.stopRecording = true;
    return 0;
}

// The order of declaration matters: the client uses the scheduler and the animation, and the
// command server uses the client, so they are destroyed in reverse. The outer catch keeps an
// exception from leaving the thread function, which would end the process.
void RealPlayThread(const std::shared_ptr<LiveSession>& session)
{
    const int handle = session->handle;
    vtrace("[%d] - [%s]\n", handle, session->url);
    try {
        SessionScheduler scheduler;
        LoadingAnimation loading(session, scheduler);
        loading.Start();
        {
            RtspClient client(session, scheduler, &loading);
            std::optional<SdkCommandServer> commands;
            if (session->listenSocket.Valid()) {
                commands.emplace(session->listenSocket.Get(), client);
                scheduler.SetBackgroundHandler([&commands] { commands->Poll(); });
            }
            try {
                client.Run();
            } catch (const std::exception& e) {
                vtrace("[%d] Exception %s\n", handle, e.what());
                client.shutdownStream(kStopException);
            }
            // The handler refers to commands, which is destroyed at the end of this block, so it
            // is removed first.
            scheduler.SetBackgroundHandler(nullptr);
            vtrace("Play Thread Exit id: %d\n", static_cast<int>(session->stopFlag.load()));
            if (session->stopFlag == kStopByHost || session->stopFlag == kStopException)
                vtrace("[%d] quit play.\n", handle);
            loading.Stop();
            client.Close();
        }
    } catch (...) {
        vtrace("[%d] RealPlayThread out Exception.\n", handle);
    }
}
