#pragma once
// The assistant-camera window: a second camera's picture in a small frameless window that
// can be moved, resized and shown full screen, with buttons to close, turn the picture,
// take a snapshot into "Assist Files", record, and choose the output type and frame size.
#include "AssistSnapshotRequest.h"
#include "FrameSlot.h"
#include "IBtEvent.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QReadWriteLock>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

class AssistHost;
class OvInterface;
class QCamaraDevice;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QSnapTipWidget;
class QTitleTip;
class QVirBtton;

class QAssisDevWidget : public QWidget, public IBtEvent
{
    Q_OBJECT
public:
    // Takes the first camera of type 2 or 3 of ov, opens it and shows itself when that works.
    // ov and host are not owned and outlive the window.
    QAssisDevWidget(QWidget *parent, OvInterface *ov, AssistHost *host);
    // A window for frames routed by model id, with no camera of its own to open.
    explicit QAssisDevWidget(const QString &modelId, QWidget *parent = nullptr);
    ~QAssisDevWidget() override;

    bool OpenDevice();
    bool OpenDeviceAt(int index);
    QString GetDevPid() const { return m_modelId; }
    QCamaraDevice *GetCamera() const { return m_camera; }
    // The facade drops and returns the camera when it is unplugged and comes back.
    void SetCamera(QCamaraDevice *camera);

    // GUI thread: a picture shown as a camera frame would be.
    void SetImage(const QImage &image);
    // Where the frame router offers this window's camera frames (camera threads); its name
    // is the window's model id.
    FrameSlot &Feed() { return m_feed; }
    int FrameCount() const { return m_feed.Count(); }
    // Any thread: the newest frame.
    QImage CurrentFrame() const { return m_feed.Newest(); }

    // The pending snapshot as the frame thread takes it (camera threads reach it through the
    // frame router).
    AssistSnapshotRequest &SnapshotRequest() { return m_snapRequest; }
    bool TakeSnapshotRequest(const QString &modelId, float *angle, QString *path) const
    {
        return m_snapRequest.Pending(modelId, angle, path);
    }

    int GetAngle() const { return m_angle; }
    QTransform GetRotation() const { return m_rotation; }
    QRect GetPictureRect() const;
    bool IsRecording() const { return m_recording; }
    QString GetSnapshotPath() const;
    QSize GetFrameSize() const { return m_frameSize; }
    int GetOutputType() const { return m_outputType; }
    int GetSizeIndex() const { return m_sizeIndex; }
    QVirBtton *GetButton(int uID) const;
    QDialog *GetSettingsDialog() const { return m_dialog; }
    QComboBox *GetSizeBox() const { return m_sizeBox; }
    QSnapTipWidget *GetSnapTip() const { return m_snapTip; }
    // The wait before the camera reopens at the new settings (tests shorten it).
    void SetReopenDelay(int ms) { m_reopenDelay = ms; }

    // IBtEvent
    void OnRepaint() override;
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) override;
    QPixmap *GetNormalBkPic(int) override { return nullptr; }
    QPixmap *GetOverBkPic(int) override { return m_hoverPics[0].get(); }
    QPixmap *GetDownBkPic(int) override { return m_hoverPics[2].get(); }
    QPixmap *GetDisBkPic(int) override { return nullptr; }

signals:
    void AssistScanFinished();
    void AssistScanFailed();

public slots:
    void HandleOpenFinished(int nState);
    void HandleAssistSnap();
    void HandleAssistSnapFailed();
    void setCamareOutPicAgr();
    void OnOutPicType(QString str);
    void OnSizeIndex(QString str);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void Build();
    void LoadButtons();
    void LayoutButtons();
    void UpdateRects();
    void Rotate(int delta);
    void Snapshot();
    void Record();
    void ShowSettings();
    void FillSizes();
    void StopRecordingIfRunning();
    int HitPart(QPoint pt) const;
    void ShowBox(const char *textId);
    // Refuses (with a box) a camera a comparison pane shows; false without a camera.
    bool MayOpen();
    // Reopens the camera at size index; false when it gave no handle.
    bool ReopenAt(int index);
    // The newest frame of the slot becomes the picture; an empty one is told once.
    void OnFrameReady();

    QString m_modelId;
    bool m_opened = false;
    int m_angle = 0;
    QSize m_frameSize;
    int m_outputType = 2;
    int m_sizeIndex = 0;
    int m_prevOutputType = 2;
    int m_cameraType = 2;
    QDialog *m_dialog = nullptr;
    QLabel *m_typeLabel = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QComboBox *m_typeBox = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QPushButton *m_okButton = nullptr;
    QTransform m_rotation;
    bool m_dragging = false;
    bool m_hasCamera = false;
    bool m_fullScreen = false;
    QPoint m_pressPoint;
    QPoint m_anchor;
    QRect m_windowRect;
    QRect m_pictureRect;
    QRect m_savedRect;
    QRect m_innerRect;
    std::unique_ptr<QPixmap> m_hoverPics[3];
    FrameSlot m_feed{FrameSlot::EmptyFrames::Reported};
    QImage m_frame; // what is painted
    AssistSnapshotRequest m_snapRequest;
    int m_hitPart = -1;
    QCamaraDevice *m_camera = nullptr;
    QList<QVirBtton *> m_buttons;
    QTitleTip *m_tip = nullptr;
    QSnapTipWidget *m_snapTip = nullptr;
    bool m_recording = false;
    bool m_emptyBoxShown = false;
    int m_reopenDelay = 500;
    OvInterface *m_ov = nullptr;
    AssistHost *m_host = nullptr;
};
