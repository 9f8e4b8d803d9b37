/*
 * Writes PCM blocks to a file and holds the caller until each block would have finished playing.
 * The first write fixes a start time, and later deadlines are counted from it by the running byte
 * total, so late wake-ups do not add up.
 */
#include "live/TapAudioOut.h"

#include "common/TraceSink.h"

#include <cerrno>
#include <fcntl.h>

TapAudioOut::TapAudioOut(UniqueFd fd, const PcmFormat& format) : fd_(std::move(fd)), format_(format) {}

std::unique_ptr<TapAudioOut> TapAudioOut::Open(const std::string& path, const PcmFormat& format)
{
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // A byte rate of zero is refused here because WriteBlock divides by it.
    if (!fd.Valid() || format.BytesPerSecond() <= 0) {
        vtrace("audio tap %s cannot be opened: %d\n", path.c_str(), errno);
        return nullptr;
    }
    return std::unique_ptr<TapAudioOut>(new TapAudioOut(std::move(fd), format));
}

int TapAudioOut::WriteBlock(const uint8_t* bytes, size_t n)
{
    if (!started_) {
        clock_gettime(CLOCK_MONOTONIC, &start_);
        started_ = true;
    }
    size_t done = 0;
    while (done < n) {
        const ssize_t written = ::write(fd_.Get(), bytes + done, n - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return -1;
        done += static_cast<size_t>(written);
    }
    // Returns when the block would have been played: the next one is due then.
    bytesPlayed_ += n;
    // At 32000 bytes per second, a total of 48000 bytes gives 1500000000 ns: due one and a half
    // seconds after start_.
    const uint64_t ns = bytesPlayed_ * 1000000000ull / static_cast<uint64_t>(format_.BytesPerSecond());
    timespec due = start_;
    due.tv_sec += static_cast<time_t>(ns / 1000000000ull);
    due.tv_nsec += static_cast<long>(ns % 1000000000ull);
    if (due.tv_nsec >= 1000000000L) {
        due.tv_sec += 1;
        due.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
    return 0;
}
