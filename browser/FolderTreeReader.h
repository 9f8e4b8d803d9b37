#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "LatestJobThread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Reads the subfolders of a folder tree on a thread of its own, a level at a time from the top, so
// the window never waits for a tree of many folders or a slow disk. One walk at a time: a new one,
// or a cancel, asks the one before to stop and drops what it found. What is found waits here until
// the GUI thread takes it, as much at a time as it wants: a folder always after its parent.
// Folders are named relative to the top ("" the top itself), as "a" and "a/b"; neither links nor
// hidden names; each folder's subfolders by name.
// Threads: the walks' thread (LatestJobThread) holds the one mutex; it guards what a walk found
// too. The file system is read without it.
class FolderTreeReader : public QObject
{
    Q_OBJECT
public:
    // Subfolders of one folder, by name.
    struct Branch
    {
        QString parent;
        QStringList names;
    };

    explicit FolderTreeReader(QObject *parent = nullptr);
    // Asks the walk to stop and waits for it, bounded; one stuck in the file system is left to end
    // on its own.
    ~FolderTreeReader() override;

    // GUI thread. `more` is called on it whenever folders of this walk wait to be taken, and once
    // more when the walk has ended; unless read() or cancel() comes first.
    void read(const QString &top, std::function<void()> more);
    void cancel();
    // At most `most` of the folders found so far, in the order found.
    std::vector<Branch> take(qsizetype most);
    // A walk was asked for, and it has not ended or not all it found was taken.
    bool isBusy() const;

private:
    struct Found;
    // Returns with the lock held. reader: the posts' receiver.
    static void walk(const QString &top, uint64_t serial, const std::shared_ptr<Found> &found,
                     FolderTreeReader *reader, LatestJobThread::Turn &turn);
    void deliver();

    // Kept by the walks too: one may outlive the reader.
    std::shared_ptr<Found> m_found;
    uint64_t m_serial = 0;
    std::function<void()> m_more;
    // Last: it goes first, before what its posts reach.
    LatestJobThread m_jobs;
};
