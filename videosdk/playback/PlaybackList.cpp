/*
 * Plays recorded video, each playback on a detached thread that searches the index, walks the
 * nodes found and reports to a window by messages. Host calls and thread share one
 * PlaybackContext: a call stores a command under the context's mutex and wakes the thread, which
 * picks it up at the top of its loop. Where both locks are needed, the list's mutex is taken
 * before the context's. A handle stays reserved until its thread has ended, even after Stop has
 * hidden it from further commands.
 */
#include "playback/PlaybackList.h"

#include "common/TraceSink.h"
#include "playback/MonotonicPlaybackClock.h"
#include "playback/PlaybackEngine.h"
#include "store/RecordTime.h"
#include "window/HostWindowRegistry.h"
#include "window/PumpingWait.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
// The length of "2024-05-01 10:00:00"; a longer text such as "2024-05-01 10:00:00.250" loses its
// fraction when PlayBack copies it.
constexpr size_t kTextLimit = 19;

// Accepts "2024-05-01T10:00:00" as well as the form with a space: index 10 is the separator after
// the ten characters of the date. At most 64 characters are read.
bool ParseUtcText(const char* text, SYSTEMTIME& out)
{
    std::string normal(text, strnlen(text, 64));
    if (normal.size() > 10 && normal[10] == 'T')
        normal[10] = ' ';
    return RecordTime::Parse(normal.c_str(), out);
}
}  // namespace

PlaybackList& PlaybackList::Instance()
{
    // Kept for the life of the process: a playback thread may end after SDK_VIDEO_Cleanup.
    static PlaybackList& list = *new PlaybackList();
    return list;
}

PlaybackList::PlaybackList()
    : clock_(std::make_shared<MonotonicPlaybackClock>()), codecId_(PlaybackRenderer::DefaultCodec())
{
}

// Affects later playbacks only, since a running thread holds its own pointer to the clock it
// started with. Null brings back the monotonic clock.
void PlaybackList::SetClock(std::shared_ptr<PlaybackClock> clock)
{
    std::lock_guard lock(mutex_);
    clock_ = clock ? std::move(clock) : std::make_shared<MonotonicPlaybackClock>();
}

void PlaybackList::SetDecoderCodec(int codecId)
{
    std::lock_guard lock(mutex_);
    codecId_ = codecId < 0 ? PlaybackRenderer::DefaultCodec() : codecId;
}

// The caller must hold mutex_. Searching running_ rather than listed_ keeps a stopped but
// unfinished thread's handle from being given out again. With 0 and 2 in use the result is 1.
int PlaybackList::SmallestFreeHandle() const
{
    int handle = 0;
    while (std::find(running_.begin(), running_.end(), handle) != running_.end())
        ++handle;
    return handle;
}

int PlaybackList::PlayBack(int devId, const char* start, const char* end, HWND hwnd, const char* dbPath)
{
    if (!start || !end || !dbPath)
        return -1;
    auto context = std::make_shared<PlaybackContext>();
    context->devId = devId;
    // Copied because the thread reads both texts after this call may have returned.
    context->start.assign(start, strnlen(start, kTextLimit));
    context->end.assign(end, strnlen(end, kTextLimit));
    context->window = hwnd;
    context->index = RecordIndex::Open(dbPath);
    // The counter starts at zero and is raised once, as the thread's last act; Stop waits on it.
    context->doneFd.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!context->index || !context->doneFd.Valid())
        return -1;
    // A range that is no time finds nothing, and such a playback would end without a word.
    if (!context->index->ReadsAsTime(context->start.c_str()) || !context->index->ReadsAsTime(context->end.c_str()))
        return -1;
    // Held from choosing the handle until the thread is started, so two callers cannot get the
    // same handle. A thread that ends at once waits for this lock before it takes itself off the
    // lists.
    std::lock_guard lock(mutex_);
    // Assigned before the thread starts: a thread ending at once finds its handle in place.
    context->handle = SmallestFreeHandle();
    running_.push_back(context->handle);
    listed_.push_back(context);
    try {
        // The thread receives its own shared pointers to context and clock, so neither Stop nor
        // SetClock can destroy them while it runs.
        std::thread(&PlaybackList::Thread, this, context, clock_, codecId_).detach();
    } catch (const std::system_error&) {
        // The lock has been held since the push, so this context is still the last one in listed_.
        running_.erase(std::find(running_.begin(), running_.end(), context->handle));
        listed_.pop_back();
        return -1;
    }
    return context->handle;
}

int PlaybackList::Command(int handle, int code, float speed, const char* time)
{
    // The finite test is needed for NaN, which compares false with zero and would pass the second
    // test.
    if (code == 6 && (!std::isfinite(speed) || speed <= 0.0f))
        return -1;
    if (code == 5 && !time)
        return -1;
    std::lock_guard lock(mutex_);
    // Only listed playbacks are searched, so a stopped one is unknown here even while its thread
    // is still finishing.
    auto it = std::find_if(listed_.begin(), listed_.end(), [handle](const auto& c) { return c->handle == handle; });
    if (it == listed_.end())
        return -1;
    PlaybackContext& c = **it;
    {
        std::lock_guard contextLock(c.mutex);
        // There is one slot: a second command sent before the loop has read the first replaces it.
        c.command = code;
        if (code == 6)
            c.speed = speed;
        if (code == 5) {
            SYSTEMTIME t{};
            if (ParseUtcText(time, t))
                c.seekTime = t;  // an unreadable text keeps the previous seek time
        }
        // Remembers the wake-up when the thread is not waiting at this moment; a bare notify would
        // be lost.
        c.signalled = true;
    }
    c.event.notify_all();
    return 0;
}

int PlaybackList::Stop(int handle)
{
    std::shared_ptr<PlaybackContext> context;
    {
        std::lock_guard lock(mutex_);
        auto it =
            std::find_if(listed_.begin(), listed_.end(), [handle](const auto& c) { return c->handle == handle; });
        if (it == listed_.end())
            return -1;
        context = *it;
        // Unlisted before the wait, so a second Stop or a Command for this handle gets -1
        // meanwhile.
        listed_.erase(it);
        // The flag is set while the lock is held: the context is shared, never freed under us.
        std::lock_guard contextLock(context->mutex);
        context->stop = 2;
        context->signalled = true;
    }
    // Both locks are free by now. The ending thread needs mutex_ before it signals doneFd, so
    // waiting with it held would keep that signal from coming.
    context->event.notify_all();
    // The playback's messages to the caller's windows are delivered while waiting.
    if (!PumpingWait::Wait(context->doneFd.Get()))
        vtrace("TerminateThread\n");  // not forced: it ends by itself
    vtrace("Thread end ...\n");
    return 0;
}

void PlaybackList::StopAll()
{
    // The handles are copied first because Stop locks mutex_ itself, which is not recursive, and
    // erases from listed_. A playback that ends in between merely makes its Stop return -1.
    std::vector<int> handles;
    {
        std::lock_guard lock(mutex_);
        for (const auto& c : listed_)
            handles.push_back(c->handle);
    }
    for (int handle : handles)
        Stop(handle);
}

void PlaybackList::Thread(PlaybackList* list, std::shared_ptr<PlaybackContext> context,
                          std::shared_ptr<PlaybackClock> clock, int codecId)
{
    std::vector<RecordNodeRow> rows;
    // A failed search and an empty one are treated alike: the thread ends without an end message.
    const bool found = context->index->Search(context->start.c_str(), context->end.c_str(), context->devId, rows) &&
                       !rows.empty();
    context->index.reset();  // the database connection ends with the search
    if (found) {
        // Stays 6 if Loop throws, so the window is told of a failure. An exception leaving a
        // thread function would end the whole process.
        int endCode = 6;
        try {
            endCode = Loop(*context, rows, *clock, codecId);
        } catch (...) {
            vtrace("playback failed.\n");
        }
        // Sent while the handle is still reserved, so it cannot already belong to a newer
        // playback.
        HostWindowRegistry::Instance().SendMessage(context->window, VISTREL_MSG_PLAYBACK_END,
                                                   static_cast<uintptr_t>(context->handle),
                                                   static_cast<intptr_t>(endCode));
    }
    vtrace("PlayBack thread exit.\n");
    {
        std::lock_guard lock(list->mutex_);
        // Stop may have erased the entry already, hence the test before erasing.
        auto it = std::find(list->listed_.begin(), list->listed_.end(), context);
        if (it != list->listed_.end())
            list->listed_.erase(it);
        auto running = std::find(list->running_.begin(), list->running_.end(), context->handle);
        if (running != list->running_.end())
            list->running_.erase(running);
    }
    const uint64_t one = 1;
    // Comes after the list is updated: once Stop wakes, the handle is free again and this thread
    // no longer touches the list.
    [[maybe_unused]] ssize_t n = ::write(context->doneFd.Get(), &one, sizeof one);
}

// The result becomes the end message's code: 5 after the last node, 6 on failure, or on a stop the
// state then in force (1, 2 or 3).
int PlaybackList::Loop(PlaybackContext& context, const std::vector<RecordNodeRow>& rows, PlaybackClock& clock,
                       int codecId)
{
    PlaybackEngine engine(context.window, clock);
    if (!engine.Open(codecId)) {
        vtrace("could not open codec\n");
        return 6;  // nothing could be shown
    }
    // Thread calls this only with at least one row, so index 0 exists.
    size_t current = 0;
    if (engine.OpenNode(rows[current]) != 0)
        return 6;
    // Each node's span in seconds, parsed once: a seek looks through every node.
    std::vector<std::pair<int64_t, int64_t>> spans;
    spans.reserve(rows.size());
    for (const auto& row : rows) {
        SYSTEMTIME s{}, e{};
        if (RecordTime::Parse(row.startTime.c_str(), s) && RecordTime::Parse(row.endTime.c_str(), e))
            spans.emplace_back(RecordTime::ToTime64(s), RecordTime::ToTime64(e));
        else
            spans.emplace_back(0, 0);  // holds no time
    }
    // Nothing is played until command 2 arrives; the loop waits in this state.
    int state = 1;
    int64_t lastSecond = -1;
    auto report = [&](const SYSTEMTIME& t) {
        const int64_t second = RecordTime::ToTime64(t);
        // Frames within one second give a single message: at 25 frames a second, 24 of 25 calls
        // return here.
        if (second == lastSecond)
            return;
        lastSecond = second;
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                      t.wMinute, t.wSecond);
        // The text lives on this stack only until report returns, so a receiver that keeps it must
        // copy it.
        HostWindowRegistry::Instance().SendMessage(context.window, VISTREL_MSG_PLAYBACK_TIME,
                                                   static_cast<uintptr_t>(context.handle),
                                                   reinterpret_cast<intptr_t>(text));
    };
    for (;;) {
        int command = 0;
        float speed = 1.0f;
        SYSTEMTIME seek{};
        {
            std::unique_lock lock(context.mutex);
            // Tested before the command is taken, so a stop overrides a command still pending.
            if (context.stop)
                return state;
            command = context.command;
            // Emptying the slot makes each command run once; 0 matches no case below.
            context.command = 0;
            speed = context.speed;
            seek = context.seekTime;
        }
        // The speed is kept beside the one command slot: a start or pause sent right after a
        // speed change overwrites the code, never the speed the caller was told was set.
        engine.SetSpeed(speed);
        switch (command) {
        case 1:
        case 2:
        case 3:
            state = command;
            break;
        case 5: {
            const int64_t t = RecordTime::ToTime64(seek);
            for (size_t i = 0; i < rows.size(); ++i) {
                // The end is exclusive: with nodes 10:00 to 10:05 and 10:05 to 10:10, a seek to
                // 10:05 opens the second. It also keeps a 0,0 span from ever matching. If no node
                // holds the time, the position stays as it was.
                if (spans[i].first <= t && t < spans[i].second) {
                    if (engine.OpenNode(rows[i]) != 0)
                        return 6;
                    // Playback goes on from this node, so the nodes after it follow in order.
                    current = i;
                    SYSTEMTIME shown{};
                    if (engine.Seek(seek, shown) == 0)
                        report(shown);
                    break;
                }
            }
            break;
        }
        case 7:
            engine.Redraw();
            break;
        default:
            break;
        }
        // Only state 2 fetches frames. After a pause, the flag set by that very command lets the
        // first wait return at once; the next pass really sleeps. The time-out just leads to
        // another pass.
        if (state != 2) {
            std::unique_lock lock(context.mutex);
            if (!context.event.wait_for(lock, std::chrono::milliseconds(1000),
                                        [&] { return context.signalled || context.stop; }))
                vtrace("WaitForSingleObject timeout\n");
            context.signalled = false;
            continue;
        }
        SYSTEMTIME time{};
        const int rc = engine.NextFrame(time);
        // A result of 2 moves on to the next node; going through the loop's top lets a stop or
        // command in between nodes take effect.
        if (rc == 2) {
            if (++current >= rows.size())
                return 5;
            if (engine.OpenNode(rows[current]) != 0)
                return 6;
            continue;
        }
        if (rc < 0)
            return 6;
        report(time);
    }
}
