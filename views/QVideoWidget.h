#pragma once

#include "AnnotationToolTarget.h"
#include "ICommandSink.h"
#include "QMoreSnapWidget.h"
#include "QPicMoldWidget.h"
#include "QProtractorWidget.h"
#include "QResolutionWidget.h"
#include "QScanBttonWidget.h"
#include "QTureColorWidget.h"

#include <QCursor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <chrono>
#include <memory>

class MoreSnapPopup;

class QSnapTipWidget;
class QTimer;
class QVideoShowWidget;
class QWindDnToolbar;
class VideoDevice;
class VideoHost;
class VideoRotateTarget;

// The video page: the live view over the whole page, the bottom toolbar and its
// pop-ups, the snapshot tip and the repeated snapshots. Every command of its bars
// goes through HandleBtnInd.
class ResolutionStepper;

class QVideoWidget : public QWidget, public ICommandSink, private AnnotationToolTarget
{
    Q_OBJECT
public:
    // popupParent: the main window, parent of the pop-ups (the page itself when null).
    // Without a host the page takes no command (as when another page is up).
    explicit QVideoWidget(QWidget *parent, VideoDevice *device = nullptr, VideoHost *host = nullptr,
                          QWidget *popupParent = nullptr);
    ~QVideoWidget() override;

    void LayoutPopups(int x, int y, int w, int h);
    void LayoutPopups(const QRect &geometry) { LayoutPopups(geometry.x(), geometry.y(), geometry.width(), geometry.height()); }
    void HideScanPopup();
    void HideResolutionPopup();
    void HideColorPopup();
    void HidePicModePopup();
    void ShowPropertyPanel();
    void StepResolution(int delta);
    // The menu's change of the camera's output type (2 MJPG, 1 YUY2): restart at the first size.
    void ChangeOutputType(int type);
    // Asks the camera for its next frame in path, with the live view's crop, deskew and angle.
    void TakeLiveSnapshot(const QString &name);

    // The repeated-snapshot pop-up the commands reach: the page's own unless a test gives
    // another (not owned).
    void SetMoreSnap(MoreSnapPopup *popup) { m_moreSnap = popup; }
    QMoreSnapWidget *GetMoreSnapWidget() const { return m_moreSnapPanel; }
    // Milliseconds per second of the repeat interval (tests shorten it).
    void SetSecondLength(std::chrono::milliseconds ms) { m_secondLength = ms; }
    void SetFreezeWait(std::chrono::milliseconds ms) { m_freezeWait = ms; }

    QVideoShowWidget *GetView() const { return m_view; }
    QVideoShowWidget *GetVideoShow() const { return m_view; }
    QWindDnToolbar *GetBottomBar() const { return m_bottomBar; }
    QWindDnToolbar *GetDnToolbar() const { return m_bottomBar; }
    // The bottom bar's resolution stepper; null for a bar without one (the USB bar).
    ResolutionStepper *GetResolutionStepper() const;
    QResolutionWidget *GetResolutionPopup() const { return m_resPopup; }
    int ResolutionIndex() const { return m_resIndex; }
    QTureColorWidget *GetColorPopup() const { return m_colorPopup; }
    QResolutionWidget *GetResPopup() const { return m_resPopup; }
    QPicMoldWidget *GetPicModePopup() const { return m_picModePopup; }
    QSnapTipWidget *GetSnapTip() const { return m_snapTip; }
    QTimer *GetRepeatTimer() const { return m_repeatTimer; }
    bool IsSelectOn() const { return m_selectOn; }
    bool IsAutoScan() const { return m_autoScan; }
    bool IsRepeatRunning() const { return m_repeatRunning; }
    int GetResIndex() const { return m_resIndex; }
    void SetResIndex(int index) { m_resIndex = index; }
    int GetRepeatDone() const { return m_repeatDone; }

public slots:
    void HandleBtnInd(int nBtID) override;
    void HandleScanFinished();
    // A snapshot that could not be saved: no tip, the folder named, a timed run stopped.
    void HandleScanFailed(const QString &path);
    void timerScannerDone();
    void HandleVideoViewRotator(float angle);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Dispatch(int id);
    void Snapshot();
    void Recognize();
    void FreezeOrResume();
    void FrameSizePreset(bool highDefinition);
    void ShowRestartedPreview();
    void StartRepeatedRun();
    void ApplyPicMode(int mode);
    void SelectResolution(int index);
    // The annotation tool buttons, through AnnotationTool's rows.
    AnnotationTool::Surface ToolSurface() const override { return AnnotationTool::VideoPage; }
    void FinishText() override;
    void SetViewMode(int mode) override;
    void SetToolType(int toolType) override;
    int CurrentToolMarkType() const override;
    void SetMarkType(int type) override;
    void SetToolCursor(const QCursor &cursor) override { setCursor(cursor); }
    int EraserDiameter() const override;

    QVideoShowWidget *m_view = nullptr;
    QWindDnToolbar *m_bottomBar = nullptr;
    MoreSnapPopup *m_moreSnap = nullptr;
    // The pop-ups belong to the main window: guarded, in case it goes first.
    QPointer<QScanBttonWidget> m_scanPopup;
    QPointer<QTureColorWidget> m_colorPopup;
    QPointer<QResolutionWidget> m_resPopup;
    QPointer<QPicMoldWidget> m_picModePopup;
    std::unique_ptr<VideoRotateTarget> m_rotateTarget;
    QPointer<QProtractorWidget> m_protractor;
    QPointer<QMoreSnapWidget> m_moreSnapPanel;
    QSnapTipWidget *m_snapTip = nullptr;
    bool m_selectOn = false;
    bool m_autoScan = false;
    bool m_repeatRunning = false;
    int m_resIndex = 0;
    int m_repeatCount = 0;
    int m_repeatDone = 0;
    int m_repeatInterval = 0;
    QTimer *m_repeatTimer = nullptr;

    VideoDevice *m_device;
    VideoHost *m_host;
    std::chrono::milliseconds m_secondLength{1000};
    std::chrono::milliseconds m_freezeWait{500};
};
