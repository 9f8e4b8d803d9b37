#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Lists the directory page's folders on a thread of its own, so the window never waits for a
// folder of many files or a slow disk. One listing at a time: a new one, or a cancel, asks the one
// before to stop and drops its result. The entries' full paths (folders first, then files, by
// name; no links, no hidden names) come back on the GUI thread in one piece.
// Threads: one mutex guards the folder asked for, the running listing's stop and the receiver;
// the listing itself runs without it.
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

    static constexpr std::chrono::milliseconds kEndWait{300};

private:
    struct State;
    static void work(const std::shared_ptr<State> &state);
    void deliver(uint64_t serial, std::vector<QByteArray> paths);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
    uint64_t m_serial = 0;
    Done m_done;
};
