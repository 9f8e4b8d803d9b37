/*
 * Keeps the camera objects in list order, which can differ from the library's index: PosOf
 * translates between the two, and Renew and TakePlace use it to swap an entry without moving it.
 * Models noted as missing wait in a second list until Returned removes them.
 */
#include "CameraList.h"

void CameraList::Enumerate()
{
    // Appends without clearing, so a second call on a filled list would list the cameras twice.
    const int count = ovGetDevCount(1);
    for (int i = 0; i < count; ++i)
        m_devices.append(new QCamaraDevice(nullptr, ovCreateDevice(1, i), i));
}

int CameraList::FirstMain() const
{
    // Type is the outer loop: a type 1 camera at position 3 wins over a type 2 camera at position
    // 0.
    for (const int type : {1, 2})
        for (int i = 0; i < m_devices.size(); ++i)
            if (m_devices[i]->GetType() == type)
                return i;
    return -1;
}

bool CameraList::IsAssist(const QCamaraDevice *d, CamDevice mainHandle)
{
    return d && (d->GetType() == 2 || d->GetType() == 3) && (mainHandle == 0 || d->GetHandle() != mainHandle);
}

QString CameraList::FirstAssistModelId(CamDevice mainHandle) const
{
    for (const QCamaraDevice *d : m_devices)
        if (IsAssist(d, mainHandle))
            return d->GetModelId();
    return {};
}

int CameraList::AssistCount(CamDevice mainHandle) const
{
    return int(std::count_if(m_devices.begin(), m_devices.end(),
                             [mainHandle](const QCamaraDevice *d) { return IsAssist(d, mainHandle); }));
}

int CameraList::PosOf(int libraryIndex) const
{
    for (int i = 0; i < m_devices.size(); ++i)
        if (m_devices[i]->GetIndex() == libraryIndex)
            return i;
    return -1;
}

void CameraList::Renew(int libraryIndex, CamDevice handle)
{
    const int pos = PosOf(libraryIndex);
    if (pos < 0)
        return;
    QCamaraDevice *old = m_devices[pos];
    old->ClearHandle();
    m_devices[pos] = new QCamaraDevice(nullptr, handle, libraryIndex);
    delete old;
}

void CameraList::TakePlace(QCamaraDevice *device)
{
    const int pos = PosOf(device->GetIndex());
    if (pos < 0 || m_devices[pos] == device)
        return;
    QCamaraDevice *old = m_devices[pos];
    old->ClearHandle();
    m_devices[pos] = device;
    // An object with a parent is left to that parent; the others go once the event loop runs
    // again.
    if (old->parent() == nullptr)
        old->deleteLater();
}

std::optional<bool> CameraList::Returned(const QString &modelId)
{
    int found = -1;
    // A former main camera is preferred: with an assistant and a main entry of one model, the main
    // entry is taken and the other stays missing.
    for (int i = 0; i < m_missing.size(); ++i)
        if (m_missing[i].modelId.compare(modelId, Qt::CaseInsensitive) == 0 && (found < 0 || m_missing[i].wasMain))
            found = i;
    if (found < 0)
        return std::nullopt;
    return m_missing.takeAt(found).wasMain;
}

void CameraList::StopPreviews()
{
    for (QCamaraDevice *d : std::as_const(m_devices))
        if (d->GetHandle() && d->GetState() != 0)
            d->StopPreview();
}

void CameraList::Release()
{
    for (QCamaraDevice *d : std::as_const(m_devices)) {
        d->ReleaseDevice();
        delete d;
    }
    m_devices.clear();
}
