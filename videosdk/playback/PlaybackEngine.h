#pragma once
#include "playback/PlaybackClock.h"
#include "playback/PlaybackRenderer.h"
#include "store/RecordNodeRow.h"
#include "store/RecordStore.h"
#include "store/SYSTEMTIME.h"

#include <cstdint>
#include <vector>

// Reads the pictures of the open node (the units of one timestamp together), paces them by their
// recorded delays and the speed, and has the renderer show them.
class PlaybackEngine {
public:
    PlaybackEngine(HWND window, PlaybackClock& clock);
    // False when the decoder cannot be opened.
    bool Open(int codecId = PlaybackRenderer::DefaultCodec()) { return renderer_.Open(codecId); }
    // 0, or -1 when the node cannot be opened.
    int OpenNode(const RecordNodeRow& row);
    // 0 shown; 2 the node is done; negative: a frame could not be read. time: the picture's time.
    int NextFrame(SYSTEMTIME& time);
    // Seeks to the key frame at or after t and shows it: 0, or negative (nothing changes then).
    int Seek(const SYSTEMTIME& t, SYSTEMTIME& shown);
    void SetSpeed(float speed) { speed_ = speed; }
    void Redraw() { renderer_.Redraw(); }
    // The wait before a picture of this delay, elapsed ms after the last one was shown.
    static int64_t PacingWait(int64_t delayMs, int64_t elapsedMs, float speed);

private:
    // Reads the next picture into picture_; 0, 2 at the end, negative on a read failure.
    int ReadPicture(SYSTEMTIME& time, uint32_t& delay);

    PlaybackClock& clock_;
    PlaybackRenderer renderer_;
    RecordStore store_;
    bool nodeOpen_ = false;
    float speed_ = 1.0f;
    int64_t lastShownMs_ = 0;
    bool shownOnce_ = false;
    std::vector<uint8_t> picture_;
    // The first unit of the following picture, read while gathering this one.
    std::vector<uint8_t> pending_;
    uint32_t pendingTimestamp_ = 0;
    uint32_t pendingDelay_ = 0;
    SYSTEMTIME pendingTime_{};
    bool havePending_ = false;
    int pendingError_ = 0;
    // A picture shown by a seek, played next without being read again.
    bool held_ = false;
    SYSTEMTIME heldTime_{};
    uint32_t heldDelay_ = 0;
};
