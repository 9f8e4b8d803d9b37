/*
 * Implements the C functions of kavix.h over one shared state that a test scripts through
 * KavixFake. Each C call logs itself before anything can refuse it, then answers from the open and
 * started flags, the scripted results and the queued data. The send functions and the table query
 * go through runCommand, which shares a single latch with Get_Frame: a test arms it with hold,
 * waits in waitUntilHeld, then calls release.
 */
#include "KavixFake.h"

#include "kavix.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace kavix_fake {

namespace {

struct FakeState {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool started = false;
    int starts = 0;
    int stops = 0;
    std::deque<std::vector<unsigned char>> frames;
    std::optional<std::vector<unsigned char>> table;
    std::map<Command, int> results;
    std::optional<Command> holding;
    bool held = false;
    bool released = false;
    unsigned generation = 0; // bumped by CloseSocket and reset
    std::vector<Call> log;
    // Both live as long as the process, like the real library's.
    std::unique_ptr<unsigned char[]> buffer{new unsigned char[KAVIX_FRAME_BUFFER_SIZE]()};
    std::vector<std::unique_ptr<std::vector<unsigned char>>> tables;
};

FakeState &state()
{
    static FakeState s;
    return s;
}

// The caller must already hold the mutex, which also keeps the log in the order the calls got in.
void record(FakeState &s, const char *function, std::string arguments)
{
    s.log.push_back({function, std::move(arguments), std::this_thread::get_id()});
}

// Waits inside a held call; false when the wait ended without a release.
bool passHold(FakeState &s, std::unique_lock<std::mutex> &lock, Command command)
{
    // An empty holding compares unequal to every command, so an unarmed latch lets the call
    // through.
    if (s.holding != command)
        return true;
    const unsigned generation = s.generation;
    // Disarmed before the wait, so the latch catches one call and a second call of the same
    // command passes.
    s.holding.reset();
    s.held = true;
    s.released = false;
    s.changed.notify_all();
    // wait_for gives up the mutex while it sleeps, which lets release, CloseSocket and reset get
    // in; callers must recheck state they read before.
    const bool ended =
        s.changed.wait_for(lock, KavixFake::holdBound, [&] { return s.released || s.generation != generation; });
    s.held = false;
    // If a release and a close both land before this thread wakes, the changed generation wins and
    // the call fails.
    return ended && s.generation == generation;
}

int runCommand(Command command, const char *function, std::string arguments)
{
    FakeState &s = state();
    std::unique_lock lock(s.mutex);
    record(s, function, std::move(arguments));
    if (!s.open)
        return -1;
    if (!passHold(s, lock, command))
        return -1;
    // Looked up after the hold, so a result set while the call is held still counts; a command
    // with no entry gives 1.
    const auto it = s.results.find(command);
    return it == s.results.end() ? 1 : it->second;
}

} // namespace

void KavixFake::reset()
{
    FakeState &s = state();
    std::lock_guard lock(s.mutex);
    s.open = s.started = false;
    s.starts = s.stops = 0;
    s.frames.clear();
    s.table.reset();
    s.results.clear();
    s.holding.reset();
    // Ends a call still held, which then fails. The buffer and the table blocks are left alone
    // because callers may keep pointers to them.
    ++s.generation;
    s.log.clear();
    s.changed.notify_all();
}

void KavixFake::queueFrame(std::vector<unsigned char> bytes)
{
    std::lock_guard lock(state().mutex);
    state().frames.push_back(std::move(bytes));
}

void KavixFake::setTable(std::optional<std::vector<unsigned char>> bytes)
{
    std::lock_guard lock(state().mutex);
    state().table = std::move(bytes);
}

void KavixFake::setResult(Command command, int result)
{
    std::lock_guard lock(state().mutex);
    state().results[command] = result;
}

void KavixFake::hold(Command command)
{
    std::lock_guard lock(state().mutex);
    state().holding = command;
    // Keeps waitUntilHeld from reporting a hold that was armed earlier.
    state().held = false;
}

// There is one latch, so the wait is for whichever call sits in it; false means the bound passed
// first.
bool KavixFake::waitUntilHeld(Command, std::chrono::milliseconds bound)
{
    FakeState &s = state();
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, bound, [&] { return s.held; });
}

// Works only on a call already held, since passHold clears the flag on entry; wait for
// waitUntilHeld to return true first.
void KavixFake::release()
{
    std::lock_guard lock(state().mutex);
    state().released = true;
    state().changed.notify_all();
}

int KavixFake::httpStarts()
{
    std::lock_guard lock(state().mutex);
    return state().starts;
}

int KavixFake::httpStops()
{
    std::lock_guard lock(state().mutex);
    return state().stops;
}

std::vector<Call> KavixFake::calls()
{
    std::lock_guard lock(state().mutex);
    return state().log;
}

} // namespace kavix_fake

using namespace kavix_fake;

extern "C" {

int StartSocket(void)
{
    FakeState &s = state();
    std::lock_guard lock(s.mutex);
    record(s, "StartSocket", {});
    s.open = true;
    return 0;
}

int CloseSocket(void)
{
    FakeState &s = state();
    std::lock_guard lock(s.mutex);
    record(s, "CloseSocket", {});
    const bool was = s.open;
    s.open = s.started = false;
    ++s.generation;
    s.changed.notify_all();
    return was ? 0 : -1;
}

int Http_Start(void)
{
    FakeState &s = state();
    std::lock_guard lock(s.mutex);
    record(s, "Http_Start", {});
    if (!s.open || s.started)
        return -1;
    s.started = true;
    // A refused start is not counted, whereas Http_Stop counts even when nothing was running.
    ++s.starts;
    return 0;
}

int Http_Stop(void)
{
    FakeState &s = state();
    std::lock_guard lock(s.mutex);
    record(s, "Http_Stop", {});
    s.started = false;
    ++s.stops;
    return 0;
}

unsigned char *Get_Frame(void)
{
    FakeState &s = state();
    std::unique_lock lock(s.mutex);
    record(s, "Get_Frame", {});
    // started is tested again because Http_Stop may run during the hold; it does not end the hold,
    // but the frame call then gives NULL after the release.
    if (!s.started || !passHold(s, lock, Command::Frame) || !s.started)
        return nullptr;
    uint32_t count = 0;
    if (!s.frames.empty()) {
        const auto &frame = s.frames.front();
        count = uint32_t(std::min<size_t>(frame.size(), KAVIX_FRAME_CAPACITY));
        std::memcpy(s.buffer.get(), frame.data(), count);
        s.frames.pop_front();
    }
    // Lowest byte first whatever the host's order: a count of 70000 (0x11170) is stored as 70 11
    // 01 00. An empty queue stores 0 and leaves the old picture bytes in place.
    for (int i = 0; i < 4; ++i)
        s.buffer[KAVIX_FRAME_COUNT_OFFSET + i] = static_cast<unsigned char>(count >> (8 * i));
    return s.buffer.get();
}

int SendChangeName(const char *name) { return runCommand(Command::Name, "SendChangeName", name ? name : ""); }
int SendChangePass(const char *password)
{
    return runCommand(Command::Pass, "SendChangePass", password ? password : "");
}
int SendClearPass(void) { return runCommand(Command::ClearPass, "SendClearPass", {}); }
int SendChangeFpsRes(int fps, int width, int height)
{
    return runCommand(Command::FpsRes, "SendChangeFpsRes",
                      std::to_string(fps) + " " + std::to_string(width) + " " + std::to_string(height));
}
int SendReboot(void) { return runCommand(Command::Reboot, "SendReboot", {}); }

unsigned char *getResolutionParmas(void)
{
    // runCommand has let go of the mutex by the time it returns, so it can be locked again below.
    if (runCommand(Command::Table, "getResolutionParmas", {}) <= 0)
        return nullptr;
    FakeState &s = state();
    std::lock_guard lock(s.mutex);
    if (!s.table)
        return nullptr;
    // Equal contents get the block handed out before, so repeated queries do not add blocks.
    for (const auto &kept : s.tables)
        if (*kept == *s.table)
            return kept->data();
    s.tables.push_back(std::make_unique<std::vector<unsigned char>>(*s.table));
    return s.tables.back()->data();
}

} // extern "C"
