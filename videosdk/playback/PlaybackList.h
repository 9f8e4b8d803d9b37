#pragma once
#include "playback/PlaybackClock.h"
#include "playback/PlaybackContext.h"

#include <memory>
#include <mutex>
#include <vector>

// The running playbacks of the process, each on a thread of its own.
class PlaybackList {
public:
    static PlaybackList& Instance();

    // The handle, or -1 (bad arguments, database not opened, no thread).
    int PlayBack(int devId, const char* start, const char* end, HWND hwnd, const char* dbPath);
    // Commands 2 play, 3 pause, 5 seek, 6 speed, 7 redraw: 0, or -1 for an unknown handle or bad argument.
    int Command(int handle, int code, float speed = 1.0f, const char* time = nullptr);
    // 0 after the thread has ended (or 2 s passed without a message from it); -1 unknown handle.
    int Stop(int handle);
    // Stops every playback (library cleanup).
    void StopAll();
    // Test seam: the clock later playbacks pace by.
    void SetClock(std::shared_ptr<PlaybackClock> clock);
    // Test seam: the codec later playbacks decode with (one without a decoder cannot be opened); a
    // negative id restores the default.
    void SetDecoderCodec(int codecId);

private:
    PlaybackList();
    ~PlaybackList() = delete;
    static void Thread(PlaybackList* list, std::shared_ptr<PlaybackContext> context,
                       std::shared_ptr<PlaybackClock> clock, int codecId);
    static int Loop(PlaybackContext& context, const std::vector<RecordNodeRow>& rows, PlaybackClock& clock,
                    int codecId);
    int SmallestFreeHandle() const;

    std::mutex mutex_;                                      // the playback lock
    std::vector<std::shared_ptr<PlaybackContext>> listed_;  // reachable by the host's commands
    std::vector<int> running_;                              // handles of threads not yet ended
    std::shared_ptr<PlaybackClock> clock_;
    int codecId_;
};
