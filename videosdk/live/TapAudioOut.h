#pragma once
#include "common/UniqueFd.h"
#include "live/AudioOut.h"

#include <ctime>
#include <string>

// An output that appends the samples to a file and takes as long as playing them would take,
// by the monotonic clock.
class TapAudioOut : public AudioOut {
public:
    // Null when the file cannot be created.
    static std::unique_ptr<TapAudioOut> Open(const std::string& path, const PcmFormat& format);

    int WriteBlock(const uint8_t* bytes, size_t n) override;

private:
    TapAudioOut(UniqueFd fd, const PcmFormat& format);

    UniqueFd fd_;
    PcmFormat format_;
    bool started_ = false;
    timespec start_{};
    uint64_t bytesPlayed_ = 0;
};
