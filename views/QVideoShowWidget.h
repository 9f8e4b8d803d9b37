#pragma once

#include "IViewGeometry.h"
#include "TurnedPicture.h"

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <array>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

class CompareHost;
class IFrameSwitch;
class IMarkHost;
class LiveMarkLayers;
class QMsgWnd;
class QTimer;
class VideoDevice;
class VideoHost;
class VideoMarkLayer;

// Mode and selection as the camera thread reads them for a capture.
struct CaptureRegion
{
    int mode = 0;
    QRect selection; // image pixels
};

// One camera image (live frames or a still) with its zoom, 1:1, fit, rotation, pan
// and rectangle selection. Frames may arrive on any thread; all else is GUI-thread.
class QVideoShowWidget : public QWidget, public IViewGeometry
{
    Q_OBJECT
public:
    QVideoShowWidget(QWidget *parent, QString devName, bool isPane, VideoDevice *device = nullptr,
                     VideoHost *host = nullptr);
    // The video page's view without seams (the frame router's form).
    QVideoShowWidget(const QString &devName, QWidget *parent);

    // How the two programs' live views differ.
    struct Form
    {
        // Refit on every change of frame width (else only while not laid out).
        bool refitOnNewWidth = false;
        // The device stops processing frames while the picture is panned.
        bool holdFramesWhilePanning = true;
        // Starts as large as the whole screen (else the work area).
        bool screenSized = false;
        // Turned pictures get smooth edges.
        bool antialiased = false;
    };
    // Set before frames arrive.
    void SetForm(Form form);
    ~QVideoShowWidget() override;

    void setImage(const QImage &image);
    QImage CurrentImage() const;
    QImage LastImage() const { return CurrentImage(); }
    int FrameCount() const { return m_frames.load(); }
    // The names are read by the frame router on camera threads.
    void SetDeviceName(QString name);
    QString GetDeviceName() const { return DevName(); }
    QString DevName() const;
    QString PrevDevName() const;
    // Clears the previous name when it is `name`; true when it did. One caller wins.
    bool TakePrevDevName(const QString &name);
    void SetActive(bool on) { m_active = on; }
    bool IsActive() const { return m_active; }
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    void ZoomIn();
    void ZoomOut();
    void SetZoomStep(int step);
    void SetZoom(int percent);
    void ZoomAtPoint(int percent, QPoint centre, bool fromFit);
    void FitToWindow();
    void ActualSize();
    void RotateView(int degrees);
    int SnapZoomToStep(int percent, int *step);
    static int StepPercent(int step);
    void MoveImage(QPoint delta);
    void SyncLayers();
    void DrawImage(QPainter *painter);
    int SetResolution(int index);
    void ToggleCropFrame() { m_showQuad = !m_showQuad; }
    void ResetLayout() { m_laidOut = false; }
    bool IsLaidOut() const { return m_laidOut; }
    QRect GetSelectRect() const;
    void ClearSelection();
    void SetSelectRect(QPoint topLeft, QPoint bottomRight);
    void DragSelectRect(QRect bounds, QPoint from, QPoint to);
    void UpdateHoverHandle(QPoint p, int angle);
    void WheelZoom(int delta, QPoint pos);
    void ShowZoomTip();
    // Safe from the camera thread: a copy the GUI thread keeps current.
    CaptureRegion GetCaptureRegion() const;

    // The layers the view drives; its own (made when the host has a mark host) unless replaced.
    void SetMarkLayer(VideoMarkLayer *layer) { m_markLayer = layer; }
    VideoMarkLayer *GetMarkLayer() const { return m_markLayer; }
    // The view's own annotation layers, or null.
    LiveMarkLayers *GetLiveMarkLayers() const { return m_liveLayers.get(); }
    // Makes the view's own annotation layers once (a pane's view gets its mark host here).
    void AttachMarkLayers(IMarkHost *host, IFrameSwitch *frames = nullptr);
    // A pane's view: home is the pane's place on the page; pressed hears a press on the
    // input layer (view coordinates) before the mark starts.
    void SetPaneLink(std::function<QPoint()> home, std::function<void(QPoint)> pressed);
    // A pane's view: the main window as the comparison page sees it (the camera's portrait
    // form, the view type, the frame switch and the video page's pop-ups).
    void SetPaneHost(CompareHost *host) { m_paneHost = host; }

    // The geometry the annotation layers follow (GUI thread).
    int ZoomPercent() const override { return m_zoom; }
    int RotationDegrees() const override { return m_angle; }
    QPoint PanOffset() const override { return m_origin; }
    QRect ImageRect() const override { return m_imageRect; }
    QTransform ViewMatrix() const override { return m_viewMatrix; }
    QPoint PaneOffset() const override { return m_paneHome ? m_paneHome() : QPoint(); }
    void SetTipInterval(int ms) { m_tipInterval = ms; }

    int GetZoom() const { return m_zoom; }
    int GetZoomStep() const { return m_zoomStep; }
    int GetAngle() const { return m_angle; }
    int GetRotate() const { return m_rotate; }
    void SetRotate(int degrees) { m_rotate = degrees; }
    QRect GetImageRect() const { return m_imageRect; }
    QRect GetSelRect() const { return m_selRect; }
    bool IsSelShown() const { return m_selShown; }
    int GetHandle() const { return m_handle; }
    QTransform GetViewMatrix() const { return m_viewMatrix; }
    QMsgWnd *GetZoomTip() const { return m_zoomTip; }

signals:
    void ChangePixZoom(int zoom);
    void VideoFramePlay();
    void VideoNewsizeFramePlay();
    void WheelMedieaZoom(int delta, QPoint pos);
    // A press inside the image: the page closes its pop-ups.
    void PressedInImage();
    // The live view (never a pane) now shows this whole-degree angle; the protractor reads it.
    void ViewTurned(int degrees);

private slots:
    void ChangeVideoImageUpdate();
    void ChangeNewSizeVideoImageUpdate();
    void timeOutFunc();
    // The camera switched resolution: the next frame fits again and the marks are gone.
    void OnChangedResolFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPoint Inverse(QPointF p) const;
    void RefreshCaptureRegion();
    void SetCursorShape(Qt::CursorShape shape);
    bool PortraitCamera() const;
    int HostViewType() const;
    // A drag holds the picture still: the device interface takes no frames until the release.
    void HoldFrames(bool hold);

    QString m_devName;
    QString m_prevDevName;
    bool m_isPane;
    std::atomic<bool> m_active{false};
    std::atomic<int> m_frames{0};
    mutable std::mutex m_nameLock; // guards the two names
    std::atomic<bool> m_laidOut{false};
    std::atomic<bool> m_refitOnNewWidth{false};
    std::atomic<bool> m_holdFrames{true};
    bool m_antialiased = false;
    int m_mode = 0;
    int m_zoom = 100;
    int m_angle = 0;
    int m_rotate = 0;
    VideoMarkLayer *m_markLayer = nullptr; // not owned
    std::unique_ptr<LiveMarkLayers> m_liveLayers;
    std::function<QPoint()> m_paneHome;
    std::function<void(QPoint)> m_panePressed;
    int m_zoomStep = 50;
    QImage m_image;
    TurnedPicture m_turned; // the GUI thread's, in paint
    QRect m_viewRect;
    QTransform m_viewMatrix;
    QRect m_imageRect;
    int m_appliedZoom = 100;
    QTransform m_zoomMatrix;
    QTimer *m_tipTimer; // child
    // Standard locks rather than Qt's: the thread sanitizer sees these. Threads: the last
    // on the frame route; the image lock before the view lock (docs/threads.md).
    mutable std::shared_mutex m_imageLock;
    mutable std::shared_mutex m_viewLock;
    QPoint m_origin;
    QPoint m_zoomCentre;
    bool m_pressed = false;
    QPoint m_lastPos;
    QPoint m_pressPos;
    QMsgWnd *m_zoomTip = nullptr; // child of the view
    QRect m_selRect;
    bool m_selShown = false;
    int m_handle = 0;
    std::array<QRect, 8> m_handles;
    bool m_showQuad = false;
    QPolygon m_quad;

    VideoDevice *m_device;
    VideoHost *m_host;
    CompareHost *m_paneHost = nullptr;
    IMarkHost *m_markHost = nullptr;
    int m_tipInterval = 2000;
    mutable std::mutex m_regionLock;
    CaptureRegion m_region;
};
