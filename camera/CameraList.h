#pragma once
// The cameras of the camera library in the program's order, and the ones that went missing
// and are waited for. GUI thread only.
#include "QCamaraDevice.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class CameraList
{
public:
    CameraList() = default;
    CameraList(const CameraList &) = delete;
    CameraList &operator=(const CameraList &) = delete;
    ~CameraList() { Release(); }

    // Every camera the library has now.
    void Enumerate();
    // The main camera at start: the first of type 1, else of type 2; -1 without one.
    int FirstMain() const;
    // The first assistant camera's model id; empty without one. An assistant camera is one of
    // type 2 or 3 that is not the main camera (mainHandle): a lone camera of an unknown model
    // is the main one only.
    QString FirstAssistModelId(CamDevice mainHandle) const;
    int Count() const { return int(m_devices.size()); }
    int AssistCount(CamDevice mainHandle) const;
    // Whether d is an assistant camera beside the main camera of mainHandle.
    static bool IsAssist(const QCamaraDevice *d, CamDevice mainHandle);
    QCamaraDevice *At(int pos) const { return m_devices[pos]; }
    // Null while the list is empty.
    const QList<QCamaraDevice *> *List() const { return m_devices.isEmpty() ? nullptr : &m_devices; }
    // The list position of a library index; -1 when not listed.
    int PosOf(int libraryIndex) const;

    // The camera of a library index has a new handle; the old one is released already.
    void Renew(int libraryIndex, CamDevice handle);
    // device takes the place of the entry of its library index.
    void TakePlace(QCamaraDevice *device);
    // The entry at pos leaves the list.
    std::unique_ptr<QCamaraDevice> Take(int pos) { return std::unique_ptr<QCamaraDevice>(m_devices.takeAt(pos)); }
    // Listed last; the list owns it.
    void Append(QCamaraDevice *device) { m_devices.append(device); }

    void NoteMissing(const QString &modelId, bool wasMain) { m_missing.append({modelId, wasMain}); }
    bool AnyMissing() const { return !m_missing.isEmpty(); }
    // A camera of modelId came back: no longer missing; whether it was the main camera, or
    // nothing when none of that model was missing.
    std::optional<bool> Returned(const QString &modelId);

    // Ends every camera's running preview.
    void StopPreviews();
    // Every camera released and gone.
    void Release();

private:
    struct MissingCamera {
        QString modelId;
        bool wasMain = false;
    };
    QList<QCamaraDevice *> m_devices;
    QList<MissingCamera> m_missing;
};
