#include "FolderTreeReader.h"

#include <QDirIterator>
#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

struct FolderTreeReader::State
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    struct Request
    {
        QString top;
        uint64_t serial;
    };
    std::optional<Request> request;
    std::stop_source running{std::nostopstate};
    // The walk whose findings are kept; any other's are dropped.
    uint64_t serial = 0;
    std::deque<Branch> found;
    bool walking = false;
    // A call to the receiver is on its way; it takes all that was found by then.
    bool posted = false;
    // Cleared first thing as the reader goes: nothing is posted to it after.
    FolderTreeReader *receiver = nullptr;
    bool stopping = false;
    bool threadEnded = false;

    // With the mutex held.
    void notify()
    {
        if (posted || !receiver)
            return;
        posted = true;
        FolderTreeReader *to = receiver;
        QMetaObject::invokeMethod(to, [to] { to->deliver(); }, Qt::QueuedConnection);
    }
};

namespace {

// A folder's subfolders by name; empty when it cannot be read or the walk was stopped.
QStringList subfolders(const QString &folder, const std::stop_token &stop)
{
    QStringList names;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (it.hasNext()) {
        if (stop.stop_requested())
            return {};
        it.next();
        names << it.fileName();
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

FolderTreeReader::FolderTreeReader(QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->receiver = this;
    m_thread = std::thread(&FolderTreeReader::work, m_state);
}

FolderTreeReader::~FolderTreeReader()
{
    bool ended = false;
    std::deque<Branch> dropped;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->receiver = nullptr;
        m_state->stopping = true;
        m_state->request.reset();
        m_state->running.request_stop();
        dropped.swap(m_state->found);
        m_state->wake.notify_all();
        ended = m_state->ended.wait_for(lock, kEndWait, [this] { return m_state->threadEnded; });
    }
    if (ended) {
        m_thread.join();
    } else {
        // Still in the file system; the thread keeps the shared state and ends on its own.
        m_thread.detach();
        std::fprintf(stderr, "a folder tree walk did not end in time; leaving its thread\n");
    }
}

void FolderTreeReader::read(const QString &top, std::function<void()> more)
{
    m_more = std::move(more);
    std::deque<Branch> dropped;
    std::lock_guard lock(m_state->mutex);
    m_state->serial = ++m_serial;
    m_state->request = State::Request{top, m_serial};
    m_state->walking = true;
    dropped.swap(m_state->found);
    m_state->running.request_stop();
    m_state->wake.notify_one();
}

void FolderTreeReader::cancel()
{
    m_more = nullptr;
    std::deque<Branch> dropped;
    std::lock_guard lock(m_state->mutex);
    m_state->serial = ++m_serial;
    m_state->request.reset();
    m_state->walking = false;
    dropped.swap(m_state->found);
    m_state->running.request_stop();
}

std::vector<FolderTreeReader::Branch> FolderTreeReader::take(qsizetype most)
{
    std::vector<Branch> taken;
    std::lock_guard lock(m_state->mutex);
    while (most > 0 && !m_state->found.empty()) {
        Branch &front = m_state->found.front();
        if (front.names.size() <= most) {
            most -= front.names.size();
            taken.push_back(std::move(front));
            m_state->found.pop_front();
        } else {
            taken.push_back({front.parent, front.names.first(most)});
            front.names.remove(0, most);
            most = 0;
        }
    }
    return taken;
}

bool FolderTreeReader::isBusy() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->walking || !m_state->found.empty();
}

void FolderTreeReader::deliver()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->posted = false;
    }
    // A call posted for a walk given up serves the one now: what it found may wait behind it.
    if (!m_more)
        return;
    // The callback may start another walk.
    const std::function<void()> more = m_more;
    more();
}

void FolderTreeReader::work(const std::shared_ptr<State> &state)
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
        // A level at a time: the top's subfolders come first, whatever lies deeper.
        std::deque<QString> pending{QString()};
        while (!pending.empty() && !stop.stop_requested()) {
            const QString relative = std::move(pending.front());
            pending.pop_front();
            QStringList names =
                subfolders(relative.isEmpty() ? request.top : request.top + QLatin1Char('/') + relative, stop);
            if (names.isEmpty())
                continue;
            for (const QString &name : names)
                pending.push_back(relative.isEmpty() ? name : relative + QLatin1Char('/') + name);
            lock.lock();
            const bool wanted = state->serial == request.serial && !stop.stop_requested();
            if (wanted) {
                state->found.push_back({relative, std::move(names)});
                state->notify();
            }
            lock.unlock();
            if (!wanted)
                break;
        }
        lock.lock();
        if (state->serial == request.serial) {
            state->walking = false;
            state->notify();
        }
    }
    state->threadEnded = true;
    state->ended.notify_all();
}
