#pragma once

#include "CamImageHolder.h"
#include "IRecordContext.h"
#include "QAboutDialog.h"
#include "RecordHandle.h"
#include "ov.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

// The device interface: the program's one way to its cameras. For now it only counts them.
class OvInterface : public QObject
{
    Q_OBJECT
public:
    explicit OvInterface(QObject *parent = nullptr);
    ~OvInterface() override;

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

    // ---- recording of the main and assistant cameras (GUI thread) ----
public:
    // Camera, sizes, rates and settings come through this seam (not owned).
    void SetRecordContext(IRecordContext *context) { m_recordContext = context; }
    bool StartRecord(QString path);
    // Shows where the file went; false (recording kept for a retry) when the file was not finished.
    bool StopRecord();
    bool StartAssistRecord(QString path);
    bool StopAssistRecord();
    int GetAudioDevCount() const;
    QString GetAudioDevName(int n) const;

private:
    bool PrepareAndStart(RecordHandle &record, const QString &path, CamDevice camera, QSize size, int fps);

    IRecordContext *m_recordContext = nullptr;
    QString m_recordPath;
    std::unique_ptr<QAboutDialog> m_recordBox;
    // Last, so they go first: destroying a recorder finishes its file.
    RecordHandle m_mainRecord;
    RecordHandle m_assistRecord;
};

// The one device interface; set by its constructor.
OvInterface *GetOvInterface();
