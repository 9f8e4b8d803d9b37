/*
 * Turns a folder into a list of encoded full paths on a worker thread and hands it to a callback.
 * list() stores the callback and asks for a job; the job reads and encodes, then posts to
 * deliver(), which runs on the lister's own thread. Both list() and cancel() raise m_serial, and
 * deliver() accepts only the current number.
 */
#include "FolderLister.h"

#include "LocalFileName.h"

FolderLister::FolderLister(QObject *parent)
    : QObject(parent)
    , m_jobs(this, "a folder listing")
{
}

FolderLister::~FolderLister() = default;

void FolderLister::list(const QString &folder, Done done)
{
    m_done = std::move(done);
    const std::unique_lock lock(m_jobs.mutex());
    // The serial is fixed here on the caller's thread; the job itself reads no members and uses
    // this only for the post.
    m_jobs.ask(
        [this, folder, serial = ++m_serial](LatestJobThread::Turn &turn) {
            const std::stop_token &stop = turn.stop();
            const QStringList names = LocalFileName::entries(folder, LocalFileName::Kinds::FoldersAndFiles,
                                                             Qt::CaseSensitive, true, stop);
            std::vector<QByteArray> paths;
            paths.reserve(size_t(names.size()));
            const QString prefix = folder + QLatin1Char('/');
            for (const QString &name : names) {
                if (stop.stop_requested())
                    break;
                paths.push_back(LocalFileName::encode(prefix + name));
            }
            std::unique_lock<std::mutex> &lock = turn.lock();
            // Stop requests are made under this mutex, so none can slip in between the check and
            // the post.
            lock.lock();
            // Called only while this lister lives: it is the post's receiver.
            if (!stop.stop_requested()
                && turn.post([this, serial, paths = std::move(paths)]() mutable { deliver(serial, std::move(paths)); }))
                return;
            // A listing no longer wanted is let go without the lock.
            lock.unlock();
        },
        lock);
}

void FolderLister::cancel()
{
    ++m_serial;
    m_done = nullptr;
    const std::unique_lock lock(m_jobs.mutex());
    m_jobs.cancel(lock);
}

void FolderLister::deliver(uint64_t serial, std::vector<QByteArray> paths)
{
    // A post already queued cannot be called back: if listing 1 has posted when listing 2 is asked
    // for, its paths arrive with serial 1 against 2 and are dropped.
    if (serial != m_serial || !m_done)
        return;
    // The callback may list again; it is called once.
    const Done done = std::exchange(m_done, nullptr);
    done(std::move(paths));
}
