#pragma once

#include "CamImageHolder.h"
#include "OvHost.h"
#include "QCamaraDevice.h"
#include "ov.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The device interface: the program's one way to its cameras. This version finds the
// main camera, previews it and reports arrivals and removals to the host.
class OvInterface : public QObject
{
    Q_OBJECT
public:
    explicit OvInterface(QObject *parent = nullptr);
    ~OvInterface() override;

    // The main window (or a test's fake) that frames go to. Detaching returns only
    // when no callback still uses the host.
    void AttachHost(OvHost *host);
    void DetachHost();

    bool IsMainCameraOpen() const { return m_main.load() != 0; }
    CamDevice GetMainDevice() const { return m_main.load(); }
    int GetDevState() const;
    int GetSubtype() const;
    void SetOutputType(int t) { m_outputType.store(t); }
    int GetOutputType() const { return m_outputType.load(); }
    int GetSizeIndex() const { return m_sizeIndex.load(); }
    void SetSizeIndex(int index) { m_sizeIndex.store(index); }
    bool IsPortraitModel() const { return m_portrait.load(); }
    QString GetModelPid() const;
    QString GetAssistModelId() const;
    const QList<QCamaraDevice *> *GetDeviceList() const { return &m_devices; }
    int GetVideoPropertyMax(int i) const;

    int StartPreview();
    int StartPreviewSize1(int sizeIndex);
    int StopPreview();

    // "&pid_XXXX" of a camera's display name, upper case; empty for none.
    static QString ModelIdOf(CamDevice dev);
    static void DeviceChangeCallback(int devClass, int index, int event);
    static void VideoFrameCallback(CamDevice device, CamImage frame, int n);
    static void DeviceFrameCallback(CamDevice device, CamImage frame, int n);
    // GUI thread: a camera arrived (1) or left (2).
    void OnDeviceEvent(int index, int event);

    // Demo cameras named by OV_DEMO_CAMERAS when it is set ("2", or "10a4:1,0585:2":
    // model id and type per camera), else the V4L2 capture devices.
    int GetDeviceCount() const;

    // The same rules on given inputs (tests).
    static int CountDemoCameras(const QString &list);
    static int CountCaptureNodes(const QString &devFolder = QStringLiteral("/dev"));

    // Still-image editing for the viewer (GUI thread). One edit image, loaded
    // from its file by the first operation and changed in place by the next.
    void ReleaseStillImage(const QString &unused = QString());
    // Puts a picture back as the edit image (undo, redo); a given path becomes its source path.
    void SetStillImage(const QImage &image, const QString &path = QString());
    bool HasStillImage() const;
    // Writes the edit image to newPath only; the viewer's current file is never written.
    // 0 saved, -1 without an edit image or when the save fails.
    int SaveStillImage(const QString &newPath, const QString &currentPath);

    void AutoCropStillImage(const QString &path, QImage *out);
    void EmbossStillImage(const QString &path, QImage *out);
    void ThreshStillImage(const QString &path, QImage *out);
    void FilterStillImage(const QString &path, QImage *out);
    void DelBackStillImage(const QString &path, QImage *out);
    void RotateLeftStillImage(const QString &path, QImage *out);
    void RotateRightStillImage(const QString &path, QImage *out);
    void SharpenStillImage(const QString &path, QImage *out);
    void SoftenStillImage(const QString &path, QImage *out);

    // Regions of a picture; rectangle coordinates are truncated to whole pixels.
    int CropImage(const QImage &image, QRectF rect, CamImage *out);
    // The save's result (0 saved; 0 too when path is empty and nothing is saved).
    int SaveImageRegion(const QString &path, const QImage &image, QRectF rect);
    // A new 3-channel image, top above bottom; the caller releases it. 0 on failure.
    CamImage JoinImagesVertical(CamImage top, CamImage bottom);
    // Cuts rect into rows x cols cells and stacks them in reading order; the
    // save's result, -1 for rows or cols below 1 (nothing saved).
    int ComposeImageCells(const QString &path, const QImage &image, QRectF rect, int rows, int cols);

private:
    template <class Op>
    void EditStillImage(const QString &path, QImage *out, Op &&op);

    CamImageHolder m_stillImage;
    QString m_stillPath;

    class HostUse;
    void OpenMainCamera();

    OvHost *m_host = nullptr;
    int m_hostUsers = 0;
    mutable std::mutex m_hostMutex;
    std::condition_variable m_hostIdle;

    bool m_devsStarted = false;
    std::atomic<CamDevice> m_main{0};
    int m_mainIndex = -1;
    mutable std::mutex m_infoMutex;
    QString m_modelId;
    QString m_assistModelId;
    std::atomic<int> m_outputType{2};
    std::atomic<int> m_sizeIndex{0};
    std::atomic<bool> m_portrait{false};
    QList<QCamaraDevice *> m_devices;
    // GUI thread: model ids by library index, and cameras removed and not yet back.
    QHash<int, QString> m_knownModels;
    QStringList m_missing;
    bool m_mainMissing = false;
};

// The one device interface; set by its constructor.
OvInterface *GetOvInterface();
