#include "FolderLister.h"

#include "LocalFileName.h"

#include <QMetaObject>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stop_token>

struct FolderLister::State
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    struct Request
    {
        QString folder;
        uint64_t serial;
    };
    std::optional<Request> request;
    std::stop_source running{std::nostopstate};
    // Cleared first thing as the lister goes: nothing is posted to it after.
    FolderLister *receiver = nullptr;
    bool stopping = false;
    bool threadEnded = false;
};

FolderLister::FolderLister(QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->receiver = this;
    m_thread = std::thread(&FolderLister::work, m_state);
}

FolderLister::~FolderLister()
{
    bool ended = false;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->receiver = nullptr;
        m_state->stopping = true;
        m_state->request.reset();
        m_state->running.request_stop();
        m_state->wake.notify_all();
        ended = m_state->ended.wait_for(lock, kEndWait, [this] { return m_state->threadEnded; });
    }
    if (ended) {
        m_thread.join();
    } else {
        // Still in the file system; the thread keeps the shared state and ends on its own.
        m_thread.detach();
        std::fprintf(stderr, "a folder listing did not end in time; leaving its thread\n");
    }
}

void FolderLister::list(const QString &folder, Done done)
{
    m_done = std::move(done);
    std::lock_guard lock(m_state->mutex);
    m_state->request = State::Request{folder, ++m_serial};
    m_state->running.request_stop();
    m_state->wake.notify_one();
}

void FolderLister::cancel()
{
    ++m_serial;
    m_done = nullptr;
    std::lock_guard lock(m_state->mutex);
    m_state->request.reset();
    m_state->running.request_stop();
}

void FolderLister::deliver(uint64_t serial, std::vector<QByteArray> paths)
{
    if (serial != m_serial || !m_done)
        return;
    // The callback may list again; it is called once.
    const Done done = std::exchange(m_done, nullptr);
    done(std::move(paths));
}

void FolderLister::work(const std::shared_ptr<State> &state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return state->stopping || state->request; });
        if (state->stopping)
            break;
        const State::Request request = std::move(*state->request);
        state->request.reset();
        state->running = std::stop_source();
        const std::stop_token stop = state->running.get_token();
        lock.unlock();
        const QStringList names = LocalFileName::entries(request.folder, LocalFileName::Kinds::FoldersAndFiles,
                                                         Qt::CaseSensitive, true, stop);
        std::vector<QByteArray> paths;
        paths.reserve(size_t(names.size()));
        const QString prefix = request.folder + QLatin1Char('/');
        for (const QString &name : names) {
            if (stop.stop_requested())
                break;
            paths.push_back(LocalFileName::encode(prefix + name));
        }
        lock.lock();
        if (!stop.stop_requested() && state->receiver) {
            FolderLister *receiver = state->receiver;
            QMetaObject::invokeMethod(
                receiver,
                [receiver, serial = request.serial, paths = std::move(paths)]() mutable {
                    receiver->deliver(serial, std::move(paths));
                },
                Qt::QueuedConnection);
        } else {
            // A listing no longer wanted is let go without the lock.
            lock.unlock();
            std::vector<QByteArray>().swap(paths);
            lock.lock();
        }
    }
    state->threadEnded = true;
    state->ended.notify_all();
}
