#pragma once
// One camera of the camera library: its handle, library index and types.
#include "ov.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>

class QCamaraDevice : public QObject
{
    Q_OBJECT
public:
    QCamaraDevice(QObject *parent, CamDevice handle, int index);
    ~QCamaraDevice() override;

    int ReleaseDevice();
    void ClearHandle() { m_handle.store(0); }

    CamDevice GetHandle() const { return m_handle.load(); }
    int GetIndex() const { return m_index; }
    int GetType() const { return m_type; }
    int GetSubtype() const { return m_subtype; }
    void SetSubtype(int t) { m_subtype = t; }
    int GetState() const;
    QString GetFriendlyName() const;
    QString GetPid() const;
    // The model id read when the object was made; kept after the camera has gone.
    QString GetModelId() const { return m_modelId; }
    int GetResolutionCount() const { return m_count; }
    int GetResolutionCountFor(int type) const;
    QSize GetResolutionSize(int index, int type) const;

    int Reopen(int sizeIndex);
    void ReopenWith(int outputType, int sizeIndex);
    int Pause();
    int Resume();
    int StopPreview();

    // Frame callback of the cameras opened by ReopenWith (library thread).
    static void AssistFrameCallback(CamDevice device, CamImage frame);

signals:
    void TypeChanged(int type);
    void SizeChanged(int sizeIndx);
    void OpenFinished(int nresult);

private:
    std::atomic<CamDevice> m_handle;
    int m_index;
    int m_type = 0;
    int m_subtype = 0;
    int m_count = 0;
    QString m_modelId;
};
