#pragma once
// Control of kavix_fake, the scriptable stand-in for the Kavix library in unit
// tests: queued frames, table bytes, a result per command, a latch that holds a
// command, Http_* counters and a call log. A test links kavix_fake or Kavix,
// never both.
//
// Threads: every function may be called from any thread; one mutex guards the
// fake's state and is never held while a held command waits.
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kavix_fake {

enum class Command { Name, Pass, ClearPass, FpsRes, Reboot, Table, Frame };

struct Call {
    std::string function; // "SendChangeName"
    std::string arguments; // "Lab 3", "25 1280 720", "" for none
    std::thread::id thread;
};

class KavixFake {
public:
    // Back to the start: link closed, no frames, no table, every result 1, no latch, empty log.
    static void reset();

    // The next Get_Frame calls return these, one each (cut to the frame capacity).
    static void queueFrame(std::vector<unsigned char> bytes);
    // Bytes getResolutionParmas copies into a block it keeps; nullopt gives NULL.
    static void setTable(std::optional<std::vector<unsigned char>> bytes);
    // What a Send* call returns (1, 0 or -1); for Table, <= 0 gives NULL.
    static void setResult(Command command, int result);

    // The next call of command waits inside until release() or CloseSocket
    // (then it returns -1, Get_Frame NULL); holdBound ends the wait so if neither comes.
    static void hold(Command command);
    static bool waitUntilHeld(Command command, std::chrono::milliseconds bound);
    static void release();
    static constexpr std::chrono::seconds holdBound{10};

    static int httpStarts();
    static int httpStops();
    static std::vector<Call> calls();
};

} // namespace kavix_fake
