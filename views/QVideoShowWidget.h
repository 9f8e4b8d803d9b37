#pragma once

#include "CaptureRegion.h"
#include "FrameSlot.h"
#include "IViewGeometry.h"
#include "ShownPicture.h"
#include "ViewType.h"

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
#include <optional>

class CompareHost;
class IFrameSwitch;
class IMarkHost;
class LiveMarkLayers;
class LiveViewAngle;
class PressEndWatch;
class QMsgWnd;
class QTimer;
class VideoDevice;
class VideoHost;
class VideoMarkLayer;

// One camera image (live frames or a still) with its zoom, 1:1, fit, rotation, pan
// and rectangle selection. Camera frames reach it through its frame slot (any thread); the
// view itself is the GUI thread's.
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
    // A frame that came before the window was shown is laid out now: the window's first paint
    // shows it fitted, where the queued layout would come after that paint and paint again.
    void ShowWaitingFrame();
    ~QVideoShowWidget() override;

    // GUI thread: a picture shown as a camera frame would be (stills).
    void setImage(const QImage &image);
    // Where the frame router offers this view's camera frames, and reads its camera name
    // and active flag (camera threads).
    FrameSlot &Feed() { return m_feed; }
    // Any thread: the newest frame, shown or about to be.
    QImage CurrentImage() const { return m_feed.Newest(); }
    // GUI thread: the picture the view paints (the frame it took last).
    const QImage &ShownImage() const { return m_image; }
    int FrameCount() const { return m_feed.Count(); }
    void SetDeviceName(const QString &name) { m_feed.SetName(name); }
    QString GetDeviceName() const { return DevName(); }
    QString DevName() const { return m_feed.Name(); }
    QString PrevDevName() const { return m_feed.PrevName(); }
    // Clears the previous name when it is `name`; true when it did. One caller wins.
    bool TakePrevDevName(const QString &name) { return m_feed.TakePrevName(name); }
    void SetActive(bool on) { m_feed.SetActive(on); }
    bool IsActive() const { return m_feed.IsActive(); }
    void SetMode(ViewMode mode);
    ViewMode GetMode() const { return m_mode; }
    void ZoomIn();
    void ZoomOut();
    void SetZoomStep(int step);
    void SetZoom(int percent);
    void ZoomAtPoint(int percent, QPoint centre, bool fromFit);
    void FitToWindow();
    void ActualSize();
    void RotateView(int degrees);
    int SnapZoomToStep(int percent, int *step);
    // The zoom step whose percent lies nearest percent.
    static int NearestStep(int percent);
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
    // GUI thread: what a snapshot takes now (CaptureRegionChanged publishes it).
    CaptureRegion GetCaptureRegion() const;
    // Tells the device the size the live picture is drawn at, or none while the view shows no
    // live picture (hidden, another page, frozen); the view's own changes tell it themselves.
    void PublishShownSize();
    // The camera's size of the picture shown (a frame decoded smaller carries it).
    QSize FrameSize() const { return m_frameSize; }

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
    QRect ImageRect() const override { return m_imageRect; }
    QTransform ViewMatrix() const override { return m_viewMatrix; }
    QPoint PaneOffset() const override { return m_paneHome ? m_paneHome() : QPoint(); }

    int GetZoom() const { return m_zoom; }
    int GetZoomStep() const { return m_zoomStep; }
    int GetAngle() const { return m_angle; }
    // The window's live angle this view writes as it turns; null for a pane or a view without host.
    LiveViewAngle *GetLiveAngle() const { return m_liveAngle; }
    int GetRotate() const { return m_rotate; }
    void SetRotate(int degrees) { m_rotate = degrees; }
    QRect GetImageRect() const { return m_imageRect; }
    QRect GetSelRect() const { return m_selRect; }
    int GetHandle() const { return m_handle; }
    QTransform GetViewMatrix() const { return m_viewMatrix; }
    QMsgWnd *GetZoomTip() const { return m_zoomTip; }

signals:
    void ChangePixZoom(int zoom);
    // GUI thread: a new frame was taken for the next paint; the one after, a frame that lays
    // the picture out again.
    void VideoFramePlay();
    void VideoNewsizeFramePlay();
    // GUI thread, once: the view painted its first picture (from inside that paint).
    void FirstPicturePainted();
    void WheelMedieaZoom(int delta, QPoint pos);
    // A press inside the image: the page closes its pop-ups.
    void PressedInImage();
    // The live view (never a pane) now shows this whole-degree angle; the protractor reads it.
    void ViewTurned(int degrees);
    // GUI thread: the mode or the selection in image pixels changed (the frame router takes
    // it for captures on camera threads).
    void CaptureRegionChanged(const CaptureRegion &region);

private slots:
    // The frame slot has a new frame (one request waits at most).
    void OnFrameReady();
    void LayOutNewFrame();
    void timeOutFunc();
    // The camera switched resolution: the next frame fits again and the marks are gone.
    void OnChangedResolFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class FrameChange { None, Same, NewSize };
    // The newest frame of the slot becomes the picture.
    FrameChange AdoptNewestFrame();
    // Adopts the newest frame and asks for its repaint or its layout (now or queued).
    void ShowNewestFrame(bool layOutNow);
    void QueueLayout();
    QPoint Inverse(QPointF p) const;
    void RefreshCaptureRegion();
    void SetCursorShape(Qt::CursorShape shape);
    bool PortraitCamera() const;
    std::optional<ViewType> HostViewType() const;
    // A drag holds the picture still: the device interface takes no frames until the release.
    void HoldFrames(bool hold);
    // The drag is over, by its release or without it: the picture runs again.
    void EndPress();

    FrameSlot m_feed;
    bool m_isPane;
    bool m_laidOut = false;
    // The layout is a fit the teacher has not zoomed, turned or panned since: it follows the
    // view's size.
    bool m_fitStands = false;
    QSize m_fitSize; // the view's size the last fit was made for
    bool m_refitOnNewWidth = false;
    bool m_holdFrames = true;
    bool m_antialiased = false;
    bool m_paintedPicture = false; // a start is timed to its first picture
    ViewMode m_mode = ViewMode::Move;
    int m_zoom = 100;
    int m_angle = 0;
    int m_rotate = 0;
    VideoMarkLayer *m_markLayer = nullptr; // not owned
    std::unique_ptr<LiveMarkLayers> m_liveLayers;
    std::function<QPoint()> m_paneHome;
    std::function<void(QPoint)> m_panePressed;
    int m_zoomStep = 50;
    QImage m_image;
    // The camera's size of m_image, which lays it out: a frame decoded smaller is drawn into the
    // rectangle its whole frame would fill.
    QSize m_frameSize;
    QSize m_shownSize; // last told to the device
    ShownPicture m_shown; // the GUI thread's, in paint
    QRect m_viewRect;
    QTransform m_viewMatrix;
    QRect m_imageRect;
    int m_appliedZoom = 100;
    QTransform m_zoomMatrix;
    QTimer *m_tipTimer; // child
    QPoint m_origin;
    QPoint m_zoomCentre;
    bool m_pressed = false;
    bool m_framesHeld = false; // by this drag
    PressEndWatch *m_pressEnd; // child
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
    LiveViewAngle *const m_liveAngle;
    CompareHost *m_paneHost = nullptr;
    IMarkHost *m_markHost = nullptr;
    int m_tipInterval = 2000;
    CaptureRegion m_region;
};
