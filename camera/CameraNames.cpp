/*
 * Keeps two strings under one mutex, the friendly name being fetched on demand.
 */
#include "CameraNames.h"

void CameraNames::Reset(const QString &friendlyName)
{
    std::lock_guard lock(m_mutex);
    m_friendlyName = friendlyName;
    m_modelId.clear();
}

QString CameraNames::FriendlyName(const std::function<QString()> &query)
{
    std::lock_guard lock(m_mutex);
    // An empty answer does not count as known, so the next call asks query again.
    if (m_friendlyName.isEmpty())
        m_friendlyName = query();
    return m_friendlyName;
}

QString CameraNames::ModelId() const
{
    std::lock_guard lock(m_mutex);
    return m_modelId;
}

void CameraNames::SetModelId(const QString &modelId)
{
    std::lock_guard lock(m_mutex);
    m_modelId = modelId;
}
