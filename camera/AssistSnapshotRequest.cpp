/*
 * Hands one snapshot request from the window to the frame thread and its outcome back. The strings
 * and the angle lie under m_lock, while the atomic m_pending says whether a request is open.
 */
#include "AssistSnapshotRequest.h"

void AssistSnapshotRequest::File(const QString &modelId, const QString &path, float angle)
{
    {
        std::lock_guard lock(m_lock);
        m_modelId = modelId;
        m_path = path;
        m_angle = angle;
    }
    // Raised last, so a thread that sees the flag also finds the new path and angle.
    m_pending.store(true, std::memory_order_release);
}

void AssistSnapshotRequest::SetModelId(const QString &modelId)
{
    std::lock_guard lock(m_lock);
    m_modelId = modelId;
}

bool AssistSnapshotRequest::Pending(const QString &modelId, float *angle, QString *path) const
{
    if (!m_pending.load(std::memory_order_acquire))
        return false;
    std::lock_guard lock(m_lock);
    if (modelId != m_modelId)
        return false;
    if (angle)
        *angle = m_angle;
    if (path)
        *path = m_path;
    return true;
}

void AssistSnapshotRequest::Saved(const QString &taken)
{
    {
        std::lock_guard lock(m_lock);
        if (!taken.isEmpty())
            m_path = taken;
    }
    // The exchange lets one caller alone close a request, so it is reported once.
    if (m_pending.exchange(false))
        emit SavedSignal();
}

void AssistSnapshotRequest::Failed()
{
    if (m_pending.exchange(false))
        emit FailedSignal();
}

QString AssistSnapshotRequest::Path() const
{
    std::lock_guard lock(m_lock);
    return m_path;
}
