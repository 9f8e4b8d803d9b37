/*
 * Turns calls from the device interface into state a test can check. Video frames, clicks and the
 * assistant snapshot request are written and read under one mutex, and tests read them back
 * through getters that return copies. Page state such as paused or the view type is atomic and set
 * directly by the test. Device arrivals, removals, size fields and notices are plain members
 * without a lock, so the calls that fill them and the checks must stay on one thread. An assistant
 * snapshot runs from requestAssistSnapshot through PendingAssistSnapshot to the saved or failed
 * call.
 */
#pragma once
// The main window and its frame router as the device interface sees them (attached as both
// host and frame sink): records what reaches it and answers with values the test sets. Safe
// to call from the library's threads.
#include "FrameSink.h"
#include "OvHost.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QReadWriteLock>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class FakeOvHost : public OvHost, public FrameSink
{
public:
    explicit FakeOvHost(QString folder)
        : m_folder(std::move(folder))
    {
    }

    void DispatchVideoFrame(const QImage &image, const QString &modelId) override
    {
        // Image, model id and count change under one lock, so a test that sees frameCount() above
        // 0 also finds the image and id stored. QImage shares its pixels on assignment, which
        // keeps the lock short.
        std::lock_guard lock(m_mutex);
        lastFrame = image;
        frameModelIds.append(modelId);
        ++frames;
    }
    void DispatchDeviceFrame(const QImage &image, const QString &modelId) override
    {
        std::lock_guard lock(m_mutex);
        lastDeviceFrame = image;
        deviceFrameModelIds.append(modelId);
    }
    // The page as the frame sink reads it for the device interface.
    CaptureValues LiveCaptureValues() const override
    {
        std::lock_guard lock(m_mutex);
        return values;
    }
    bool noBackground() const override { return noBg.load(); }
    bool paused() const override { return isPaused.load(); }
    ViewType m_CurViewType() const override { return viewType.load(); }
    QString NewSaveFileName() override
    {
        // fetch_add gives each caller its own number, even on several threads or before the first
        // picture is written. A number whose file exists is used up: with snap0.bmp on disk the
        // first call returns snap1.bmp and leaves the counter at 2.
        for (;;) {
            const QString name = QDir(m_folder).filePath(QStringLiteral("snap%1.bmp").arg(m_next.fetch_add(1)));
            if (!QFile::exists(name))
                return name;
        }
    }
    // File names handed out so far.
    int namesGiven() const { return m_next.load(); }
    void PictureTookName(const QString &asked, const QString &taken) override
    {
        std::lock_guard lock(m_mutex);
        tookNames.emplace_back(asked, taken);
    }
    // The names pictures took instead of those asked, in order (under m_mutex).
    std::vector<std::pair<QString, QString>> tookNames;
    int ocrLanguageMask() const override { return ocrMask.load(); }
    QReadWriteLock &captureLock() override { return lock; }
    void HandleAddDev(const QString &modelId) override
    {
        // The record comes before the callback, so a callback that runs the event loop already
        // finds this arrival listed.
        added.append(modelId);
        if (onAdd)
            onAdd(modelId);
    }
    void HandleDeleteDve(const QString &modelId, bool) override
    {
        deleted.append(modelId);
        if (onDelete)
            onDelete(modelId);
    }
    void SetVideoSizeField(int sizeIndex) override { videoSize = sizeIndex; }
    void SetVideoOutPicField(int outputType) override { videoOutPic = outputType; }
    void PostBtClick(int commandId) override
    {
        std::lock_guard lock(m_mutex);
        clicks.push_back(commandId);
    }
    QCamaraDevice *AssistCamera() const override { return assist; }
    void SetAssistCamera(QCamaraDevice *device) override { assist = device; }
    // Asking does not use up the request: it is answered the same way until the saved or failed
    // call clears it. The model is compared without case, so a request for 10A4 matches 10a4. The
    // outputs are written only when the result is true.
    bool PendingAssistSnapshot(const QString &modelId, float *angle, QString *path) override
    {
        std::lock_guard lock(m_mutex);
        if (!assistPending || modelId.compare(assistModel, Qt::CaseInsensitive) != 0)
            return false;
        *angle = assistAngle;
        *path = assistPath;
        return true;
    }
    void AssistSnapshotSaved(const QString &) override
    {
        // Clearing the request and raising the count are one step, so a test that sees nothing
        // pending can rely on the count.
        std::lock_guard lock(m_mutex);
        assistPending = false;
        ++assistSaved;
    }
    void AssistSnapshotFailed() override
    {
        std::lock_guard lock(m_mutex);
        assistPending = false;
        ++assistFailed;
    }
    void RecordCannotStart(const QString &path, RecordStartCause cause) override
    {
        notices.push_back({Notice::CannotStart, 0, path, cause});
    }
    void RecordStopped(int failure, const QString &path) override
    {
        notices.push_back({Notice::Stopped, failure, path});
    }
    void RecordSaved(const QString &path) override { notices.push_back({Notice::Saved, 0, path}); }

    int frameCount() const
    {
        std::lock_guard lock(m_mutex);
        return frames;
    }
    QImage frame() const
    {
        std::lock_guard lock(m_mutex);
        return lastFrame;
    }
    QStringList modelIds() const
    {
        std::lock_guard lock(m_mutex);
        return frameModelIds;
    }
    std::vector<int> clickList() const
    {
        std::lock_guard lock(m_mutex);
        return clicks;
    }
    // A new request replaces the one before it. The four fields change together, so another thread
    // cannot pair the new model with the old path.
    void requestAssistSnapshot(const QString &model, float angle, const QString &path)
    {
        std::lock_guard lock(m_mutex);
        assistModel = model;
        assistAngle = angle;
        assistPath = path;
        assistPending = true;
    }
    int assistSavedCount() const
    {
        std::lock_guard lock(m_mutex);
        return assistSaved;
    }
    int assistFailedCount() const
    {
        std::lock_guard lock(m_mutex);
        return assistFailed;
    }
    bool assistStillPending() const
    {
        std::lock_guard lock(m_mutex);
        return assistPending;
    }

    std::atomic<bool> noBg{false};
    std::atomic<bool> isPaused{false};
    std::atomic<ViewType> viewType{ViewType::Video};
    std::atomic<int> ocrMask{1};
    QReadWriteLock lock;
    // GUI-thread records.
    QStringList added, deleted;
    // Optional; run synchronously on the thread that reports the device.
    std::function<void(const QString &)> onAdd;
    std::function<void(const QString &)> onDelete;
    // -1 means the interface has not set the field yet.
    int videoSize = -1, videoOutPic = -1;
    QCamaraDevice *assist = nullptr;
    // What recording told the user.
    struct Notice {
        enum Kind { CannotStart, Stopped, Saved } kind;
        int failure;
        QString path;
        RecordStartCause cause = RecordStartCause::CannotWrite; // of CannotStart
    };
    std::vector<Notice> notices;

private:
    // Mutable so that const getters can lock it. It is not recursive: a method that holds it must
    // not call another one that locks.
    mutable std::mutex m_mutex;
    QString m_folder;
    std::atomic<int> m_next{0};
    CaptureValues values;
    QImage lastFrame, lastDeviceFrame;
    QStringList frameModelIds, deviceFrameModelIds;
    int frames = 0;
    std::vector<int> clicks;
    QString assistModel, assistPath;
    float assistAngle = 0;
    bool assistPending = false;
    int assistSaved = 0;
    int assistFailed = 0;
};
