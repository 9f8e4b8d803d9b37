#pragma once
#include "command/SdkCommandHandler.h"
#include "live/H264VideoSink.h"
#include "live/LiveSession.h"
#include "live/LoadingAnimation.h"
#include "live/MediaSink.h"
#include "live/SessionScheduler.h"

#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

// The RTSP client of one live session, on the session thread: FFmpeg's RTSP demuxer does DESCRIBE,
// SETUP and PLAY; our scheduler runs the receive time-out, the stream timer and the command server
// between reads and inside FFmpeg's interrupt callback, whose answer is the session's stop flag.
class RtspClient : public SdkCommandHandler {
public:
    static constexpr int kRecvTimeoutSeconds = 5;
    static constexpr int kReceiveBufferSize = 2 * 1024 * 1024;
    // How long connecting, DESCRIBE, SETUP and PLAY may take together; an unanswered camera then ends the
    // session with 103. Also FFmpeg's socket time-out, longer than the receive time-out so that a stream
    // that stops still ends with 102.
    static constexpr std::chrono::seconds kOpenLimit{10};
    // How long closing may take to send TEARDOWN once the session is stopping.
    static constexpr std::chrono::milliseconds kCloseLimit{1000};

    // loading: the windows' animation, ended by the first picture; may be null.
    RtspClient(std::shared_ptr<LiveSession> session, SessionScheduler& scheduler, LoadingAnimation* loading = nullptr);
    ~RtspClient() override;
    RtspClient(const RtspClient&) = delete;
    RtspClient& operator=(const RtspClient&) = delete;

    // Connects, plays and reads until the session's stop flag is set.
    void Run();
    // Ends the event loop with code (the first reason is kept) and closes the sinks.
    void shutdownStream(int code);
    // Closes the connection (TEARDOWN when it was playing).
    void Close();

    int OnSdkCommand(const SdkCommand& block) override;

    // The URL FFmpeg is given: the session's URL with user and password percent-encoded into it.
    static std::string BuildFfmpegUrl(const char* url, const char* user, const char* password);

private:
    static int InterruptCallback(void* opaque);
    void ScheduleRecvTimeoutCheck();
    void CheckRecvTimeout();
    int SetSessionWindow(HWND hwnd, bool add);
    int CaptureSessionPicture(int type, int quality, const char* path);
    int StartSessionRecord(const char* path);
    int StopSessionRecord();

    std::shared_ptr<LiveSession> session_;
    SessionScheduler& scheduler_;
    LoadingAnimation* loading_;
    AVFormatContext* format_ = nullptr;
    std::vector<std::unique_ptr<MediaSink>> sinks_; // by stream index; null where no sink
    H264VideoSink* videoSink_ = nullptr;
    SessionScheduler::TaskToken recvTimeoutTask_ = 0;
    SessionScheduler::TaskToken durationTask_ = 0;
    bool opening_ = false;
    SessionScheduler::Clock::time_point openDeadline_{};
    bool closing_ = false;
    SessionScheduler::Clock::time_point closeDeadline_{};
};

// The body of a live session's thread: runs its client until stopped and releases it; the registry
// ends the session afterwards.
void RealPlayThread(const std::shared_ptr<LiveSession>& session);
