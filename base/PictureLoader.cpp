#include "PictureLoader.h"

#include "PictureLoaderNudge.h"
#include "PictureThreads.h"

#include <QObject>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::atomic<int> &runningCount()
{
    static std::atomic<int> count{0};
    return count;
}

// The stops of every request not yet ended, of all loaders, for the end of the program.
struct Unended
{
    std::mutex mutex;
    std::vector<std::stop_source> stops;
};

Unended &unended()
{
    // Never destroyed: a decode thread may end its request while the program ends.
    alignas(Unended) static unsigned char storage[sizeof(Unended)];
    static Unended *const all = new (storage) Unended;
    return *all;
}

} // namespace

// Counted among the unended from when it is made until its last holder lets it go.
struct PictureLoader::Request
{
    Request(uint64_t id, std::function<void(std::stop_token)> work)
        : id(id), work(std::move(work))
    {
        std::lock_guard lock(unended().mutex);
        unended().stops.push_back(stop);
    }
    ~Request()
    {
        Unended &all = unended();
        std::lock_guard lock(all.mutex);
        all.stops.erase(std::find(all.stops.begin(), all.stops.end(), stop));
    }
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

    const uint64_t id;
    std::stop_source stop;
    const std::function<void(std::stop_token)> work;
};

struct PictureLoader::Shared
{
    std::mutex mutex;
    // Null once the loader is gone.
    QObject *receiver = nullptr;
    uint64_t wanted = 0;
    // The wanted request's stop, asked for once another request or none is wanted.
    std::stop_source wantedStop{std::nostopstate};
    // Under the mutex: the wanted request, decoding or not yet begun, is wanted no more.
    void stopWanted()
    {
        wantedStop.request_stop();
        wantedStop = std::stop_source(std::nostopstate);
    }
    int running = 0;
    std::shared_ptr<Request> waiting;
    // The wanted request whose work ended, kept here until the loader's thread takes it: the
    // posted call carries nothing but the nudge.
    std::optional<uint64_t> arrived;
};

PictureLoader::PictureLoader()
    : m_receiver(std::make_unique<PictureLoaderNudge>([this] { deliver(); }))
    , m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = m_receiver.get();
}

PictureLoader::~PictureLoader()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->receiver = nullptr;
        m_shared->wanted = 0;
        m_shared->stopWanted();
        m_shared->waiting.reset();
        m_shared->arrived.reset();
    }
    // Takes the nudges already posted with it.
    m_receiver.reset();
}

void PictureLoader::load(const QString &path, const PictureDecoder::Options &options, Done done)
{
    // Written by the decode thread before its request counts as ended, read after.
    auto result = std::make_shared<PictureDecoder::Result>();
    run(
        [path, options, result](std::stop_token stop) {
            PictureDecoder::Options stoppable = options;
            stoppable.stop = stop;
            // Memory the other decodes hold is given back as they end: the picture waits again
            // (each wait bounded, all of them ended by the stop) rather than being called unreadable.
            do
                *result = PictureDecoder::readFile(path, stoppable);
            while (result->outcome == PictureDecoder::Outcome::Busy && !stop.stop_requested());
        },
        [result, done = std::move(done)] {
            if (done)
                done(std::move(*result));
        });
}

void PictureLoader::run(std::function<void(std::stop_token)> work, std::function<void()> done)
{
    const uint64_t id = m_nextId++;
    m_wanted = id;
    m_done = std::move(done);
    auto request = std::make_shared<Request>(id, std::move(work));
    std::lock_guard lock(m_shared->mutex);
    m_shared->wanted = id;
    m_shared->stopWanted();
    m_shared->wantedStop = request->stop;
    if (m_shared->running >= kMaxRunning) {
        m_shared->waiting = std::move(request);
        return;
    }
    ++m_shared->running;
    ++runningCount();
    PictureThreads::instance().run([shared = m_shared, request = std::move(request)] { runRequest(shared, request); });
}

void PictureLoader::cancel()
{
    m_wanted = 0;
    m_done = nullptr;
    std::lock_guard lock(m_shared->mutex);
    m_shared->wanted = 0;
    m_shared->stopWanted();
    m_shared->waiting.reset();
    m_shared->arrived.reset();
}

void PictureLoader::stopAll()
{
    Unended &all = unended();
    std::lock_guard lock(all.mutex);
    for (std::stop_source &stop : all.stops)
        stop.request_stop();
}

int PictureLoader::runningEverywhere()
{
    return runningCount().load();
}

bool PictureLoader::waitForAll(std::chrono::milliseconds bound)
{
    // Polled: nothing the decode threads touch may be destroyed while they run.
    const auto end = std::chrono::steady_clock::now() + bound;
    while (runningCount().load() > 0) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void PictureLoader::runRequest(std::shared_ptr<Shared> shared, std::shared_ptr<Request> request)
{
    std::unique_lock lock(shared->mutex);
    while (request) {
        // Superseded before it started: not decoded at all.
        if (shared->wanted == request->id) {
            lock.unlock();
            request->work(request->stop.get_token());
            lock.lock();
            // Stopped, it is wanted no more (or the program ends): nothing to show.
            if (shared->receiver && shared->wanted == request->id && !request->stop.stop_requested()) {
                shared->arrived.emplace(request->id);
                QMetaObject::invokeMethod(shared->receiver, "nudge", Qt::QueuedConnection);
            }
        }
        request = std::move(shared->waiting);
    }
    --shared->running;
    --runningCount();
}

void PictureLoader::deliver()
{
    std::optional<uint64_t> arrived;
    {
        std::lock_guard lock(m_shared->mutex);
        arrived.swap(m_shared->arrived);
    }
    if (!arrived || *arrived != m_wanted)
        return;
    m_wanted = 0;
    const std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done();
}
