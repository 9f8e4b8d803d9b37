#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "LatestJobThread.h"

#include <cstdint>
#include <functional>
#include <vector>

// Lists the directory page's folders on a thread of its own, so the window never waits for a
// folder of many files or a slow disk. One listing at a time: a new one, or a cancel, asks the one
// before to stop and drops its result. The entries' full paths (folders first, then files, by
// name; no links, no hidden names) come back on the GUI thread in one piece.
// Threads: the listings' thread (LatestJobThread) holds the one mutex; a listing runs without it.
class FolderLister : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(std::vector<QByteArray> paths)>;

    explicit FolderLister(QObject *parent = nullptr);
    // Asks the listing to stop and waits for it, bounded; one stuck in the file system is left to
    // end on its own.
    ~FolderLister() override;

    // GUI thread. done is called on it with the paths, unless list() or cancel() comes first.
    void list(const QString &folder, Done done);
    void cancel();
    // A listing asked for has not come back yet.
    bool isBusy() const { return bool(m_done); }

private:
    void deliver(uint64_t serial, std::vector<QByteArray> paths);

    uint64_t m_serial = 0;
    Done m_done;
    // Last: it goes first, before what its posts reach.
    LatestJobThread m_jobs;
};
