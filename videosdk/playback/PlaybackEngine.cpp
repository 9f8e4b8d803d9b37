/*
 * Plays recorded pictures from one store node at a time. ReadPicture joins units with equal
 * timestamps and must read one unit too far to see where a picture ends, so that unit waits in
 * pending_ for the next call. NextFrame waits out the recorded delay and shows the result; Seek
 * shows a picture at once and holds it for the following NextFrame.
 */
#include "playback/PlaybackEngine.h"

#include <cmath>

namespace {
constexpr size_t kFrameBuffer = 2 * 1024 * 1024;
}

PlaybackEngine::PlaybackEngine(HWND window, PlaybackClock& clock) : clock_(clock), renderer_(window)
{
    picture_.reserve(kFrameBuffer);
    pending_.reserve(kFrameBuffer);
}

int PlaybackEngine::OpenNode(const RecordNodeRow& row)
{
    // Cleared before the open, so after a failure NextFrame and Seek return -1. The time of the
    // last showing is kept, so pacing carries on from one node to the next.
    nodeOpen_ = false;
    havePending_ = false;
    held_ = false;
    pendingError_ = 0;
    store_.Close();
    if (store_.OpenReadOnly(row) != 0)
        return -1;
    nodeOpen_ = true;
    return 0;
}

int64_t PlaybackEngine::PacingWait(int64_t delayMs, int64_t elapsedMs, float speed)
{
    if (elapsedMs >= delayMs)
        return 0;
    int64_t wait = delayMs - elapsedMs;
    // Long gaps are cut short: a delay of 5000 ms with 100 elapsed waits 30. An ordinary 40 with
    // 15 elapsed leaves 25, or 12 at speed 2. The speed must not be zero.
    if (wait > 1000)
        wait = 30;
    return static_cast<int64_t>(static_cast<double>(wait) / static_cast<double>(speed));
}

int PlaybackEngine::ReadPicture(SYSTEMTIME& time, uint32_t& delay)
{
    picture_.clear();
    uint32_t timestamp = 0;
    if (havePending_) {
        picture_.assign(pending_.begin(), pending_.end());
        timestamp = pendingTimestamp_;
        delay = pendingDelay_;
        time = pendingTime_;
        havePending_ = false;
    } else {
        if (pendingError_ != 0) {
            const int rc = pendingError_;
            pendingError_ = 0;
            return rc;
        }
        const uint8_t* data = nullptr;
        uint32_t size = 0, type = 0;
        // The picture's own time: taken before the read moves on to the next one.
        time = store_.CurrentPlayTime();
        const int rc = store_.ReadFrame(&data, &size, &type, &timestamp, &delay);
        if (rc != 0)
            return rc;
        picture_.assign(data, data + size);
    }
    for (;;) {
        const uint8_t* data = nullptr;
        uint32_t size = 0, type = 0, ts = 0, d = 0;
        const SYSTEMTIME before = store_.CurrentPlayTime();
        const int rc = store_.ReadFrame(&data, &size, &type, &ts, &d);
        if (rc == 2)
            break;
        if (rc != 0) {
            pendingError_ = rc;  // this picture is whole; the failure ends the next read
            break;
        }
        // A unit that would push the picture over kFrameBuffer starts the next picture, even with
        // the same timestamp.
        if (ts == timestamp && picture_.size() + size <= kFrameBuffer) {
            picture_.insert(picture_.end(), data, data + size);
            continue;
        }
        pending_.assign(data, data + size);
        pendingTimestamp_ = ts;
        pendingDelay_ = d;
        pendingTime_ = before;
        havePending_ = true;
        break;
    }
    return 0;
}

int PlaybackEngine::NextFrame(SYSTEMTIME& time)
{
    if (!nodeOpen_)
        return -1;
    uint32_t delay = 0;
    if (held_) {
        held_ = false;
        time = heldTime_;
        delay = heldDelay_;
    } else {
        const int rc = ReadPicture(time, delay);
        if (rc != 0)
            return rc;
    }
    if (shownOnce_) {
        const int64_t wait = PacingWait(delay, clock_.NowMs() - lastShownMs_, speed_);
        if (wait > 1)
            clock_.WaitMs(wait);
    }
    renderer_.DecodeAndShow(picture_.data(), picture_.size());
    lastShownMs_ = clock_.NowMs();
    shownOnce_ = true;
    return 0;
}

int PlaybackEngine::Seek(const SYSTEMTIME& t, SYSTEMTIME& shown)
{
    if (!nodeOpen_)
        return -1;
    const int rc = store_.Seek(t);
    if (rc != 0)
        return rc;
    // Units read ahead belong to the old position; left in place, they would be returned instead
    // of the picture sought.
    havePending_ = false;
    pendingError_ = 0;
    uint32_t delay = 0;
    if (ReadPicture(shown, delay) != 0)
        return -1;
    renderer_.DecodeAndShow(picture_.data(), picture_.size());
    held_ = true;
    heldTime_ = shown;
    // With no delay PacingWait gives 0, so the next NextFrame plays the held picture_ without
    // waiting.
    heldDelay_ = 0;
    return 0;
}
