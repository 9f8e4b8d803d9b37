#pragma once
// The main camera's names: its friendly name and model id.
// Threads: any thread, briefly (library threads read the model id for a device button).
// m_mutex guards both names; nothing is taken under it but the friendly name's query.
#include <QString>

#include <functional>
#include <mutex>

class CameraNames
{
public:
    // Another main camera: its friendly name; its model id is not known yet.
    void Reset(const QString &friendlyName);
    // The friendly name, asked of query while none is known.
    QString FriendlyName(const std::function<QString()> &query);
    QString ModelId() const;
    void SetModelId(const QString &modelId);

private:
    mutable std::mutex m_mutex;
    QString m_friendlyName;
    QString m_modelId;
};
