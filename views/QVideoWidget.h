#pragma once

#include "AnnotationToolTarget.h"
#include "CaptureOutcome.h"
#include "ColorMode.h"
#include "ICommandSink.h"
#include "QMoreSnapWidget.h"
#include "QPicMoldWidget.h"
#include "QProtractorWidget.h"
#include "QResolutionWidget.h"
#include "QScanBttonWidget.h"
#include "QSnapTipWidget.h"
#include "QTureColorWidget.h"
#include "VideoPageParts.h"

#include <QCursor>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>

class MoreSnapPopup;

class QTimer;
class ScratchCapture;
class QVideoShowWidget;
class QWindDnToolbar;
class VideoDevice;
class VideoHost;
class VideoRotateTarget;
class ResolutionStepper;

// The video page: the live view over the whole page, the bottom toolbar and its
// pop-ups, the snapshot tip and the repeated snapshots. Every command of its bars
// goes through HandleBtnInd, which runs the program's command table; the table's rows
// are mostly the shared handlers below.
class QVideoWidget : public QWidget, public ICommandSink, private AnnotationToolTarget
{
    Q_OBJECT
public:
    // popupParent: the main window, parent of the pop-ups (the page itself when null).
    // Without a host the page takes no command (as when another page is up).
    explicit QVideoWidget(QWidget *parent, VideoDevice *device = nullptr, VideoHost *host = nullptr,
                          QWidget *popupParent = nullptr, VideoPageParts parts = VideoPageParts::usb());
    ~QVideoWidget() override;

    void LayoutPopups(int x, int y, int w, int h);
    void LayoutPopups(const QRect &geometry) { LayoutPopups(geometry.x(), geometry.y(), geometry.width(), geometry.height()); }
    void HideScanPopup();
    void HideResolutionPopup();
    void HideColorPopup();
    void HidePicModePopup();
    // Every pop-up of the page and the bar's property panel.
    void HidePopups();
    void ShowPropertyPanel();
    void StepResolution(int delta);
    // The menu's change of the camera's output type (2 MJPG, 1 YUY2): restart at the first size.
    void ChangeOutputType(int type);
    // Asks the camera for its next frame in path, with the live view's crop, deskew and angle.
    void TakeLiveSnapshot(const QString &name);
    // The live angle in whole degrees, as captures take it; 0 without a host.
    int LiveAngleWhole() const;

    // The repeated-snapshot pop-up the commands reach: the page's own unless a test gives
    // another (not owned).
    void SetMoreSnap(MoreSnapPopup *popup) { m_moreSnap = popup; }
    QMoreSnapWidget *GetMoreSnapWidget() const { return m_moreSnapPanel; }
    // Milliseconds per second of the repeat interval (tests shorten it).
    void SetSecondLength(std::chrono::milliseconds ms) { m_secondLength = ms; }
    void SetFreezeWait(std::chrono::milliseconds ms) { m_freezeWait = ms; }
    // The clock the snapshot tip hides by (tests drive their own).
    void SetTipScheduler(QSnapTipWidget::Scheduler scheduler) { m_tipScheduler = std::move(scheduler); }

    VideoHost *GetHost() const { return m_host; }
    QVideoShowWidget *GetView() const { return m_view; }
    QVideoShowWidget *GetVideoShow() const { return m_view; }
    QWindDnToolbar *GetBottomBar() const { return m_bottomBar; }
    QWindDnToolbar *GetDnToolbar() const { return m_bottomBar; }
    // The bottom bar's resolution stepper; null for a bar without one (the USB bar).
    ResolutionStepper *GetResolutionStepper() const;
    QResolutionWidget *GetResolutionPopup() const { return m_resPopup; }
    QTureColorWidget *GetColorPopup() const { return m_colorPopup; }
    QResolutionWidget *GetResPopup() const { return m_resPopup; }
    QPicMoldWidget *GetPicModePopup() const { return m_picModePopup; }
    QSnapTipWidget *GetSnapTip() const { return m_snapTip; }
    QTimer *GetRepeatTimer() const { return m_repeatTimer; }
    // The wait for the live picture text recognition reads.
    ScratchCapture *GetRecognitionCapture() const { return m_recognitionCapture; }
    bool IsSelectOn() const { return m_selectOn; }
    bool IsRepeatRunning() const { return m_repeatRunning; }
    int GetResIndex() const { return m_resIndex; }

    // ---- shared command handlers (the programs' tables name them) ----
    void ShowColorPopup();
    void SetColourMode(::ColorMode mode);
    void FitView();
    void ShowActualSize();
    // 40/41: the live angle turned by degrees, and the live view to it.
    void TurnBy(float degrees);
    void ToggleSelect();
    void Snapshot();
    void ToggleAutoCrop();
    void ToggleAutoScan();
    void MoreScan();
    void CloseMoreSnap();
    void StartRepeatedRun();
    void StopRepeatedRun();
    void ShowProtractor();
    void ShowPicModePopup();
    void ApplyPicMode(int mode);
    void FrameSizePreset(bool highDefinition);
    void ShowResolutionPopup();
    // The resolution pop-up's 113/114: one size up or down.
    void StepPopupResolution(int delta);
    // Text recognition into the file the user names, refused before it starts when the file
    // cannot be written.
    void Recognize();
    enum class FreezeForm {
        ReopenDevice,    // the view stops only when bound to a device; resuming reopens it
        ViewAlwaysStops, // the view always stops; resuming only starts the preview
    };
    void FreezeOrResume(FreezeForm form);
    // A tool button of the annotation toolbar.
    void ApplyTool(int buttonId) { ApplyAnnotationTool(buttonId); }
    // The live view's annotation layer: 134 clear, 135 undo, 136 redo.
    void MarkCommand(int id);

public slots:
    void HandleBtnInd(int nBtID) override;
    void HandleScanFinished();
    // A snapshot that could not be saved: no tip, the folder named, a timed run stopped.
    // why: a SaveRefusal.
    void HandleScanFailed(const QString &path, int why);
    // A snapshot without a picture (the camera away): "STRING_ImageEmpty", a timed run stopped.
    void HandleCaptureRefused();
    void timerScannerDone();
    void HandleVideoViewRotator(float angle);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Recognition of a picture in the scratch folder (the frozen one, or the live picture
    // the camera wrote for it): the document's name is asked for, then the run starts.
    void RecognizePicture(const QString &picture, bool frozen);
    // The frozen picture is not there: the user is told why (the freeze's outcome).
    void TellFrozenPictureMissing(const QString &path);
    void ShowRestartedPreview();
    void SelectResolution(int index);
    // The annotation tool buttons, through AnnotationTool's rows.
    AnnotationTool::Surface ToolSurface() const override { return AnnotationTool::VideoPage; }
    void FinishText() override;
    void SetViewMode(ViewMode mode) override;
    void SetToolType(int toolType) override;
    int CurrentToolMarkType() const override;
    void SetMarkType(int type) override;
    void SetToolCursor(const QCursor &cursor) override { setCursor(cursor); }
    int EraserDiameter() const override;

    VideoPageParts m_parts;
    QVideoShowWidget *m_view = nullptr;
    QWindDnToolbar *m_bottomBar = nullptr;
    // The bar as a resolution stepper (null when it is none), found once: the frame router asks per frame.
    std::atomic<ResolutionStepper *> m_stepper{nullptr};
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
    // The live picture recognition waits for.
    ScratchCapture *m_recognitionCapture = nullptr;
    // What became of the frozen picture's capture at the last freeze.
    CaptureOutcome m_frozenOutcome = CaptureOutcome::NoPicture;

    VideoDevice *m_device;
    VideoHost *m_host;
    std::chrono::milliseconds m_secondLength{1000};
    std::chrono::milliseconds m_freezeWait{500};
    QSnapTipWidget::Scheduler m_tipScheduler;
};
