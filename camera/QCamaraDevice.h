#pragma once
// One camera of the camera library that is not the main camera.
#include "ov.h"

#include <QObject>
#include <QString>

#include <atomic>

class QCamaraDevice : public QObject
{
    Q_OBJECT
public:
    QCamaraDevice(QObject *parent, CamDevice handle, int index);
    ~QCamaraDevice() override;

    CamDevice GetHandle() const { return m_handle.load(); }
    int GetIndex() const { return m_index; }
    // The model id ("&pid_XXXX" of the display name).
    QString GetPid() const;
    int GetResolutionCount() const;
    // Restarts the preview at sizeIndex; 0 started.
    int Reopen(int sizeIndex);

private:
    std::atomic<CamDevice> m_handle{0};
    int m_index = -1;
};
