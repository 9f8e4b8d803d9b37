#include "FolderTreeReader.h"

#include <QDirIterator>

#include <algorithm>
#include <deque>

// Guarded by the walks' mutex.
struct FolderTreeReader::Found
{
    // The walk whose findings are kept; any other's are dropped.
    uint64_t serial = 0;
    std::deque<Branch> branches;
    bool walking = false;
    // A call to the reader is on its way; it takes all that was found by then.
    bool posted = false;

    // With the mutex held.
    void notify(LatestJobThread::Turn &turn, FolderTreeReader *reader)
    {
        if (!posted)
            posted = turn.post([reader] { reader->deliver(); });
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
    , m_found(std::make_shared<Found>())
    , m_jobs(this, "a folder tree walk")
{
}

FolderTreeReader::~FolderTreeReader()
{
    std::deque<Branch> dropped;
    const std::unique_lock lock(m_jobs.mutex());
    dropped.swap(m_found->branches);
}

void FolderTreeReader::read(const QString &top, std::function<void()> more)
{
    m_more = std::move(more);
    std::deque<Branch> dropped;
    const std::unique_lock lock(m_jobs.mutex());
    m_found->serial = ++m_serial;
    m_found->walking = true;
    dropped.swap(m_found->branches);
    m_jobs.ask([this, top, serial = m_serial, found = m_found](LatestJobThread::Turn &turn) {
        walk(top, serial, found, this, turn);
        // Called only while this reader lives: it is the posts' receiver.
        if (found->serial == serial) {
            found->walking = false;
            found->notify(turn, this);
        }
    }, lock);
}

void FolderTreeReader::cancel()
{
    m_more = nullptr;
    std::deque<Branch> dropped;
    const std::unique_lock lock(m_jobs.mutex());
    m_found->serial = ++m_serial;
    m_found->walking = false;
    dropped.swap(m_found->branches);
    m_jobs.cancel(lock);
}

std::vector<FolderTreeReader::Branch> FolderTreeReader::take(qsizetype most)
{
    std::vector<Branch> taken;
    const std::unique_lock lock(m_jobs.mutex());
    std::deque<Branch> &found = m_found->branches;
    while (most > 0 && !found.empty()) {
        Branch &front = found.front();
        if (front.names.size() <= most) {
            most -= front.names.size();
            taken.push_back(std::move(front));
            found.pop_front();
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
    const std::unique_lock lock(m_jobs.mutex());
    return m_found->walking || !m_found->branches.empty();
}

void FolderTreeReader::deliver()
{
    {
        const std::unique_lock lock(m_jobs.mutex());
        m_found->posted = false;
    }
    // A call posted for a walk given up serves the one now: what it found may wait behind it.
    if (!m_more)
        return;
    // The callback may start another walk.
    const std::function<void()> more = m_more;
    more();
}

void FolderTreeReader::walk(const QString &top, uint64_t serial, const std::shared_ptr<Found> &found,
                            FolderTreeReader *reader, LatestJobThread::Turn &turn)
{
    const std::stop_token &stop = turn.stop();
    std::unique_lock<std::mutex> &lock = turn.lock();
    // A level at a time: the top's subfolders come first, whatever lies deeper.
    std::deque<QString> pending{QString()};
    while (!pending.empty() && !stop.stop_requested()) {
        const QString relative = std::move(pending.front());
        pending.pop_front();
        QStringList names = subfolders(relative.isEmpty() ? top : top + QLatin1Char('/') + relative, stop);
        if (names.isEmpty())
            continue;
        for (const QString &name : names)
            pending.push_back(relative.isEmpty() ? name : relative + QLatin1Char('/') + name);
        lock.lock();
        const bool wanted = found->serial == serial && !stop.stop_requested();
        if (wanted) {
            found->branches.push_back({relative, std::move(names)});
            found->notify(turn, reader);
        }
        lock.unlock();
        if (!wanted)
            break;
    }
    lock.lock();
}
