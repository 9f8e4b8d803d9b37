#pragma once
// The assistant window's pending snapshot, as the camera thread that saves it sees it: the
// window files a request (GUI thread); the frame thread takes its path and angle and says
// how it went, which reaches the window queued.
// Threads: m_lock guards the path and angle; nothing is taken under it.
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>

class AssistSnapshotRequest : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // GUI thread: the next frame of modelId is to be saved at path, turned by angle.
    void File(const QString &modelId, const QString &path, float angle);
    // GUI thread: the camera the window shows.
    void SetModelId(const QString &modelId);
    // Any thread: when a snapshot of modelId is pending, its angle and path.
    bool Pending(const QString &modelId, float *angle, QString *path) const;
    // Any thread: the pending snapshot is on disk, or could not be saved.
    // taken: the path the picture took.
    void Saved(const QString &taken);
    void Failed();
    QString Path() const;

signals:
    void SavedSignal();
    void FailedSignal();

private:
    mutable std::mutex m_lock;
    QString m_modelId;
    QString m_path;
    float m_angle = 0;
    std::atomic<bool> m_pending{false};
};
