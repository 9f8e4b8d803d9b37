#pragma once

#include "CompareHost.h"
#include "PageState.h"
#include "PenStore.h"
#include "PictureNamer.h"
#include "QInitFileSetting.h"
#include "ToolTypes.h"
#include "VideoPageParts.h"
#include "WindowParts.h"
#include "WindowStrategy.h"
#include "WindowValues.h"

#include <QCursor>
#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QList>
#include <QRect>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QAboutDialog;
class BrowserHost;
class QExitTipWidget;
class IMarkHost;
class QFullSrnMark;
class QShortcut;
class QSettingsDialog;
class QMainWidget;
class QNavigationWidget;
class QProgressDialog;
class FrameRouter;
class QuorvelHost;
class QuorvelMarkHost;
class QuorvelNavigationHost;
class QAssisDevWidget;
class QWinMarkToolBar;
class QuorvelVideoHost;
class QuorvelBrowserHost;
class QuorvelCompareHost;
class QuorvelExtrasHost;
class QuorvelRecordContext;
class QuorvelWindowPort;
class AssistHost;
class QVideoShowWidget;
class VideoHost;
class qerrorWidget;
class QTimer;
class OcrProgressReport;
class OvInterface;
class ZoomViewer;
class FirstPictureWork;
class ResolutionStepper;

// The main window. Its settings record is loaded before any of its widgets exist and is
// written when the window is destroyed. Camera frames pass its frame router, which reads what
// the window publishes; everything else runs on the GUI thread.
class Quorvel : public QMainWindow, public QInitFileSetting
{
    Q_OBJECT
public:
    // ov: the device interface, which outlives the window; the window's hosts reach it here.
    // Stores itself in `*mainWnd` (the pointer GetMainWnd returns) before building anything.
    // `strategy`: the program's additions; null gives the USB program's.
    // videoPage: the program's video page parts (the USB page's when not given).
    Quorvel(OvInterface &ov, std::atomic<Quorvel *> *mainWnd, std::unique_ptr<WindowStrategy> strategy = nullptr,
            VideoPageParts videoPage = VideoPageParts::usb());
    ~Quorvel() override;

    // ---- what the other windows and the hosts read and write ----
    // What the other windows and the hosts read; the parts that change a value (the hosts, the
    // settings, a test's set-up) ask for EditValues.
    const WindowValues &Values() const { return m_values; }
    WindowValues &EditValues() { return m_values; }
    // The page state the frame router reads.
    const PageState &State() const { return m_state; }
    // The window's parts, null until made: the page switcher, the wheel with its annotation
    // toolbar, the screen annotation layers and the assistant-camera window (SetAssistWindow).
    const WindowParts &Parts() const { return m_parts; }
    QMainWidget *Pages() const { return mainWidget; }
    QNavigationWidget *Wheel() const { return navigation; }
    QWinMarkToolBar *MarkToolBar() const { return m_parts.MarkToolBar(); }
    QFullSrnMark *ScreenMark() const { return screenMark; }
    QAssisDevWidget *AssistWindow() const { return m_assisWidget; }

    // ---- helpers ----
    void PlaceToolBars();
    void RestoreNormalWindow();
    // The page of a view type (ViewType) with the window's own bookkeeping: the zoom viewer
    // closed, the view type, the screen annotation layers, the video page's pop-ups.
    void ShowPage(ViewType viewType);

    // ---- frames: the device interface's frame sink, which routes them to the views ----
    FrameRouter &Router() const { return *m_router; }
    // GUI thread: the assistant-camera window the routers feed (null: none).
    void SetAssistWindow(QAssisDevWidget *assist);
    // The pages exist: the routers may reach their views (pagesReady).
    void PublishRoutes(QMainWidget *pages);
    // What the video page asks of this window.
    VideoHost *GetVideoHost() const;
    const VideoPageParts &GetVideoPageParts() const { return m_videoPageParts; }
    // What the annotation layers (live view and screen) ask of this window.
    IMarkHost *GetMarkHost() const;
    // What the comparison page asks of this window.
    CompareHost *GetCompareHost() const;
    // What the picture viewer and the directory page ask of this window.
    BrowserHost &GetBrowserHost() const;
    // What the assistant window asks of this window.
    AssistHost *GetAssistHost() const;
    // The video page's resolution stepper (null with the USB bar).
    ResolutionStepper *Stepper() const;
    // Tests: a stepper in place of the bar's; null gives the bar's back.
    void SetResolutionStepper(ResolutionStepper *stepper);
    // The program's additions; never null.
    WindowStrategy &Strategy() const { return *m_strategy; }

    // ---- pens and palette (the surfaces are handed the store itself) ----
    PenStore &Pens() { return m_pens; }
    // The eraser's width also sets the cursor of the surface it draws on.
    void SetToolPenWidth(int toolType, int width);
    int GetToolMarkType(int toolType) const;
    void UpdateScreenMarkLayers();
    void UpdateScreenMarkLayersByTool();
    void ResetMarkTool();

    // ---- file names ----
    // The folder pictures are saved into ("/Picture/Path"), the one place every page asks.
    QString WorkFolder() const;
    // A new, unused picture name in the work folder, "yyyy-MM-dd_hhmmss.EXT"; a second name
    // within the same second gets "_001", "_002", ... so the folder's name order stays the
    // order of the requests. Any thread.
    QString NewSaveFileName();
    // The clock of new file names (tests); null restores the system clock.
    void SetNameClock(PictureNamer::Clock clock) { m_names.SetClock(std::move(clock)); }
    QString NewOmrFileName(const QString &subFolder);
    static QString GetFormatName(int index);
    // The last name NewSaveFileName gave; any thread.
    QString LastSavedFileName() const { return m_names.LastName(); }
    // A picture saved under a name NewSaveFileName gave took the next free one; any thread.
    void SavedFileTookName(const QString &asked, const QString &taken) { m_names.Took(asked, taken); }

    // The settings dialog; null until SetPath first opens it.
    QSettingsDialog *GetSettingsDialog() const { return m_settingsDialog.get(); }

    // ---- the window's small windows, each null until first used ----
    QWidget *ZoomBackdrop() const;
    QWidget *ZoomPicture() const;
    qerrorWidget *FaultWindow() const { return faultWindow; }
    QProgressDialog *OcrProgress() const;
    QAboutDialog *DeviceMessageBox() const { return deviceMessageBox; }
    QExitTipWidget *ExitTip() const { return exitTip; }
    // The last geometry that was neither at the origin nor of the screen's size.
    QRect NormalGeometry() const { return normalGeometry; }

    // Runs each step of ExitSoft(1) by name first (tests follow the order).
    void SetExitStepTrace(std::function<void(const QString &)> trace) { m_exitStepTrace = std::move(trace); }

    // The display went away and the process is ending without unwinding: the recordings are
    // finished, every camera thread stopped and the settings saved; nothing is shown.
    void FinishWithoutDisplay();

    // The one box for device and barcode messages: a new message replaces the box.
    void ShowDeviceMessage(const QString &text);

signals:
    void ConsigWndDevStoped(int iDev);

public slots:
    void setBtnColorSlot(int index);
    void ExitSoft(int n);
    void SetPath();
    void switchToVideo();
    void switchToPresent();
    void switchToSnap();
    void switchToDesktop();
    // Ctrl+F on the desktop page where its input layer never takes the keyboard: the video
    // page comes back as from the wheel.
    void LeaveDesktopPage();
    // Command 137 of the video page, a comparison pane and the screen annotation: the first
    // call shows a plain backdrop over the desktop, later ones toggle between it and a
    // zoomable picture of the camera taken when the viewer was made.
    void ToggleZoomViewer();
    void switchToDirectory();
    void switchToRec();
    void switchAutoCrop();
    void slot_scan2();
    void slot_barcode();
    void slot_findError();
    void ExitSystem();
    void ShowAboutDlg();
    void HanleOcrValue(int flag, int ret);
    void HandleSaveOcr(int ret);

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The page of a view type, leaving the zoom viewer open (it is shown over the desktop).
    void EnterPage(ViewType viewType);
    bool AcceptGeometry(const QRect &g) const;
    // A new geometry that is neither at the origin nor of the screen's size: the wheel (moved
    // by `shift`), the pages and the program's bars follow it.
    void FollowGeometry(const QPoint &shift);
    void ApplyEraserCursor(const QCursor &cursor);
    // newPage: the page has just been switched (see QFullSrnMark::ShowOverPage).
    void SetScreenLayers(int buttonId, bool newPage);
    void TraceExit(const char *step);

    OvInterface &m_ov;
    std::atomic<Quorvel *> *m_mainWndSlot = nullptr;
    WindowValues m_values;
    PageState m_state;
    WindowParts m_parts;
    // Owned here; the parts set guards them for the hosts. The wheel owns the annotation toolbar.
    QMainWidget *mainWidget = nullptr;
    QNavigationWidget *navigation = nullptr;
    QAssisDevWidget *m_assisWidget = nullptr;
    QFullSrnMark *screenMark = nullptr;
    std::function<void(const QString &)> m_exitStepTrace;
    VideoPageParts m_videoPageParts;
    std::unique_ptr<WindowStrategy> m_strategy;
    ResolutionStepper *m_stepperOverride = nullptr;
    std::unique_ptr<FrameRouter> m_router;
    std::unique_ptr<QuorvelHost> m_host;
    std::unique_ptr<QuorvelVideoHost> m_videoHost;
    std::unique_ptr<QuorvelCompareHost> m_compareHost;
    std::unique_ptr<QuorvelBrowserHost> m_browserHost;
    std::unique_ptr<QuorvelExtrasHost> m_extrasHost;
    std::unique_ptr<QuorvelRecordContext> m_recordContext;
    std::unique_ptr<QuorvelWindowPort> m_port;
    PenStore m_pens;
    // Ctrl+F of the whole program, live while the desktop page is up; a child of the wheel,
    // which shows on every page. Null where the desktop's input layer takes the keyboard.
    QPointer<QShortcut> m_leaveDesktop;
    std::unique_ptr<QuorvelMarkHost> m_markHost;
    std::unique_ptr<QuorvelNavigationHost> m_navHost;
    PictureNamer m_names{imagename};
    std::unique_ptr<OcrProgressReport> m_ocr;
    std::unique_ptr<ZoomViewer> m_zoom;
    // The recognizer's languages load once the first picture shows.
    std::unique_ptr<FirstPictureWork> m_afterFirstPicture;
    // The settings dialog, null until first opened.
    std::unique_ptr<QSettingsDialog> m_settingsDialog;
    // Deleted by the destructor; none has a parent.
    qerrorWidget *faultWindow = nullptr;
    QAboutDialog *deviceMessageBox = nullptr;
    QExitTipWidget *exitTip = nullptr;
    QAboutDialog *aboutBox = nullptr;
    QRect normalGeometry;
};

// The one main window; null until its constructor has run and again after its destructor.
Quorvel *GetMainWnd();
// Where the program's main window registers itself (pass to the constructor).
std::atomic<Quorvel *> *MainWndSlot();
