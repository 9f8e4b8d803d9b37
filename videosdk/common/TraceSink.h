#pragma once
#include <mutex>
#include <string>

// The library's one trace destination. Silent unless VISTREL_TRACE is set: "stderr" writes to the
// standard error stream, any other value is a file appended to. The host's stdout is never used.
class TraceSink {
public:
    static TraceSink& Instance();
    // Reads VISTREL_TRACE again (done by SDK_VIDEO_Init).
    void Reopen();
    bool Enabled() const;
    void Write(const char* text, size_t length);

private:
    TraceSink();
    ~TraceSink() = delete;
    mutable std::mutex mutex_;
    int fd_ = -1;
    bool ownsFd_ = false;
};

// printf-style trace line; the format is always a literal of the library.
void vtrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Routes FFmpeg's log into vtrace, capped at AV_LOG_INFO (higher levels print requests with credentials).
void InstallFfmpegLogRoute();
