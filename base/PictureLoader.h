#pragma once
// Decodes picture files for one view off the GUI thread (on PictureThreads), so a picture that
// takes seconds to decode never holds the window. One request is wanted at a time: a newer one
// supersedes the older, whose decode is asked to stop and whose result is dropped. The result
// reaches the view on the thread that made the loader, through a queued call; once the loader is
// gone no result reaches anyone, and its decode is asked to stop.
// At most kMaxRunning decodes of one loader run at once (superseded ones among them); a request
// beyond that waits for one to end, and only the newest such request is kept.
// Threads: one mutex guards what the decode threads and the loader share (the wanted request and
// its stop, the count of running decodes, the waiting request, the request whose work ended, the
// receiver); it is held only to read or change these, to ask a decode to stop and to post the
// nudge that makes the loader take a result, never while a picture is decoded or a result is
// handled. A second, process-wide mutex guards the stops of all requests not yet ended.
#include "PictureDecoder.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>

class PictureLoaderNudge;

class PictureLoader
{
public:
    using Done = std::function<void(PictureDecoder::Result)>;

    static constexpr int kMaxRunning = 3;

    PictureLoader();
    ~PictureLoader();
    PictureLoader(const PictureLoader &) = delete;
    PictureLoader &operator=(const PictureLoader &) = delete;

    // Starts decoding path with options on a thread of its own; done runs later on this
    // loader's thread with the result, unless load, run or cancel is called again first. The
    // loader's own stop takes the place of the one in options. A decode that finds the memory
    // held by other decodes waits again until it is given back (or the request is dropped):
    // done never gets Outcome::Busy.
    void load(const QString &path, const PictureDecoder::Options &options, Done done);
    // The same for other work on a picture (another reader of the file): work runs on a picture
    // thread with the request's stop, then done on this loader's thread, both as for load. What
    // work leaves for done is theirs to share; work stopped before its end hands nothing on.
    void run(std::function<void(std::stop_token)> work, std::function<void()> done);
    // Drops the wanted request: its decode is asked to stop, its result reaches no one.
    void cancel();
    // A request waits for its result.
    bool waiting() const { return m_wanted != 0; }

    // Decodes of all loaders running now (superseded ones among them), for tests and the end of
    // the program.
    static int runningEverywhere();
    // At the end of the program: asks every decode of every loader to stop. A stopped decode's
    // result reaches no one.
    static void stopAll();
    // Then waits, at most `bound`, until no decode runs, so the program's own end does not take
    // down what a decode still uses. True when none runs.
    static bool waitForAll(std::chrono::milliseconds bound);

private:
    struct Shared;
    struct Request;
    static void runRequest(std::shared_ptr<Shared> shared, std::shared_ptr<Request> request);
    // On the loader's thread: runs the wanted request's done once its work has ended.
    void deliver();

    std::unique_ptr<PictureLoaderNudge> m_receiver;
    std::shared_ptr<Shared> m_shared;
    uint64_t m_wanted = 0;
    uint64_t m_nextId = 1;
    std::function<void()> m_done;
};
