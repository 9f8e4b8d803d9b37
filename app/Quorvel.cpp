/*
 * Joins the device interface, the wheel, the pages and the screen annotation layers into one
 * program window and owns their lifetimes. The constructor starts the camera, makes wheel, pages
 * and layers in that order, and attaches to the device interface last; the destructor closes the
 * frame routes before it deletes any window. Frames travel from the device interface through the
 * router to the feeds named in PublishRoutes. A page request runs through ShowPage, which asks the
 * strategy, to EnterPage, which stores the view type, switches the page and then sets the screen
 * layers. That view type also decides where the eraser cursor goes.
 */
#include "Quorvel.h"

#include "AnnotationTool.h"
#include "BuildTraits.h"
#include "CommandIds.h"
#include "FileHelpers.h"
#include "FirstPictureWork.h"
#include "LangPackage.h"
#include "MarkCursors.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "QAboutDialog.h"
#include "QAssisDevWidget.h"
#include "QConstrastSigWidget.h"
#include "QDirectoryWidget.h"
#include "qerrorWidget.h"
#include "QExitTipWidget.h"
#include "QFullSrnMark.h"
#include "QMainWidget.h"
#include "QNavigationWidget.h"
#include "QScreenRecRect.h"
#include "QSettingsDialog.h"
#include "QSnapWidget.h"
#include "QuorvelBrowserHost.h"
#include "QuorvelCompareHost.h"
#include "QuorvelExtrasHost.h"
#include "QuorvelHost.h"
#include "QuorvelMarkHost.h"
#include "QuorvelNavigationHost.h"
#include "QuorvelRecordContext.h"
#include "QuorvelVideoHost.h"
#include "QuorvelWindowPort.h"
#include "OcrProgressReport.h"
#include "ZoomViewer.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "QWindDnToolbar.h"
#include "QWinMarkToolBar.h"
#include "ResolutionStepper.h"
#include "FrameRouter.h"
#include "ScreenMetrics.h"
#include "ToolTypes.h"
#include "UiServices.h"
#include "UsbWindowStrategy.h"
#include "ViewType.h"
#include "WindowStrategy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QShortcut>
#include <QTextEdit>

#include <algorithm>

#include "ov.h"

// The hosts are made before any window exists; m_parts is filled step by step in the body as the
// wheel, the pages and the screen layers appear. A null strategy means a UsbWindowStrategy.
Quorvel::Quorvel(OvInterface &ov, std::atomic<Quorvel *> *mainWnd, std::unique_ptr<WindowStrategy> strategy,
                 VideoPageParts videoPage)
    : m_ov(ov)
    , m_mainWndSlot(mainWnd)
    , m_videoPageParts(std::move(videoPage))
    , m_strategy(strategy ? std::move(strategy) : std::make_unique<UsbWindowStrategy>(ov))
    , m_router(std::make_unique<FrameRouter>(FrameRouter::Shell{m_state.pagesReady, m_state.exiting, m_state.m_CurViewType, m_values},
                                             [&ov] { return ov.GetResolutionPosition(); }))
    , m_host(std::make_unique<QuorvelHost>(*this, m_parts))
    , m_videoHost(std::make_unique<QuorvelVideoHost>(*this, m_parts))
    , m_compareHost(std::make_unique<QuorvelCompareHost>(*this, ov, m_parts))
    , m_browserHost(std::make_unique<QuorvelBrowserHost>(*this, ov, m_parts))
    , m_extrasHost(std::make_unique<QuorvelExtrasHost>(*this, m_parts))
    , m_recordContext(std::make_unique<QuorvelRecordContext>(*this, ov, m_parts))
    , m_port(std::make_unique<QuorvelWindowPort>(*this, m_parts, *m_extrasHost))
    // The live view's annotation layers reach the pens and the tool through it.
    , m_markHost(std::make_unique<QuorvelMarkHost>(this, m_pens, m_parts))
    , m_navHost(std::make_unique<QuorvelNavigationHost>(*this, ov, m_parts))
    , m_zoom(std::make_unique<ZoomViewer>())
{
    // From a camera thread; the comparison page hears it on the GUI thread.
    connect(m_router.get(), &FrameRouter::PaneCameraStopped, this, &Quorvel::ConsigWndDevStoped);
    if (m_mainWndSlot)
        m_mainWndSlot->store(this);
    InitScreenMetrics();
    m_values.saveFolder = picturePath;
    // Before any page, dialog or save asks for it.
    MakeFolderPath(picturePath);

    m_strategy->StartCamera(*m_port);

    // The wheel has no parent and is a window of its own. It does not follow the main window by
    // itself, so the window event handlers move, show and hide it, and the destructor deletes it.
    navigation = new QNavigationWidget(m_navHost.get(), nullptr, m_strategy->MenuSpec());
    navigation->show();
    m_parts.SetWheel(navigation);
    m_strategy->WheelMade();

    mainWidget = new QMainWidget(this, ov, m_parts);
    mainWidget->show();
    setCentralWidget(mainWidget);
    m_parts.SetPages(mainWidget);
    m_strategy->PagesMade();

    screenMark = m_strategy->MakeScreenMark(this, m_markHost.get());
    m_parts.SetScreenMark(screenMark);
    UpdateScreenMarkLayers();

    QWinMarkToolBar *markToolBar = m_parts.MarkToolBar();
    connect(markToolBar, &QWinMarkToolBar::PostMarkVBtCmd, mainWidget->videoPage, &QVideoWidget::HandleBtnInd);
    connect(markToolBar, &QWinMarkToolBar::PostMarkVBtCmd, mainWidget->presentPage, &QVisualizer::HandleBtnInd);
    // Outside the video and comparison pages the toolbar serves the screen layers.
    connect(markToolBar, &QWinMarkToolBar::PostMarkVBtCmd, screenMark, &QFullSrnMark::HandleToolBarId);
    if (BuildTraits::current().screenMarks.inputOnTop) {
        // The input layer never takes the keyboard (so the toolbars stay above it): Ctrl+F is
        // the program's, reached from whichever of its windows has the keyboard.
        m_leaveDesktop = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), navigation);
        m_leaveDesktop->setContext(Qt::ApplicationShortcut);
        // SetScreenLayers enables it while the desktop page is current and disables it on the
        // others, where Ctrl+F then has no effect here.
        m_leaveDesktop->setEnabled(false);
        connect(m_leaveDesktop, &QShortcut::activated, this, &Quorvel::LeaveDesktopPage);
    }
    if (BuildTraits::current().comparison.stopsPanesOfOldCamera)
        connect(this, &Quorvel::ConsigWndDevStoped, mainWidget->presentPage, &QVisualizer::SigWndStop);

    m_ocr = std::make_unique<OcrProgressReport>(ov);
    // Both from the recognition worker, queued: they arrive in the order it sent them.
    connect(&ov, &OvInterface::SetOcrValueTimer, this, &Quorvel::HanleOcrValue, Qt::QueuedConnection);
    connect(&ov, &OvInterface::OnSaveOcrFished, this, &Quorvel::HandleSaveOcr, Qt::QueuedConnection);
    connect(&ov, &OvInterface::RecordEnded, navigation, &QNavigationWidget::RecordEnded);

    const QString icon = ProgramPaths::ProgramFile(QStringLiteral("tql.png"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    setWindowTitle(QStringLiteral("Pravix"));

    const double scale = GetScaleFactor();
    // A scale of 1.5 gives 760 by 910.
    setMinimumSize(int(scale * 500 + 10), int(scale * 600 + 10));

    m_strategy->Attach();
    // Frames reach the router once the window is whole and its routes are published; until
    // then the device interface drops them.
    ov.SetRecordContext(m_recordContext.get());
    ov.AttachHost(m_host.get());
    ov.AttachFrameSink(m_router.get());
    m_afterFirstPicture = std::make_unique<FirstPictureWork>(
        mainWidget->videoPage ? mainWidget->videoPage->GetVideoShow() : nullptr, FirstPictureWork::kBound,
        [&ov] { ov.PrepareRecognizer(); });
}

Quorvel::~Quorvel()
{
    m_strategy->Detach();
    // Camera threads may still be routing: close the routes first, then wait for the ones
    // in flight before any window goes.
    m_state.exiting = true;
    m_state.pagesReady = false;
    if (m_mainWndSlot) {
        Quorvel *self = this;
        // Clears the slot only if it still names this window; a pointer stored since by another
        // window is left alone.
        m_mainWndSlot->compare_exchange_strong(self, nullptr);
    }
    m_ov.DetachHost();
    m_ov.SetRecordContext(nullptr);
    // Waits for the routings in flight; after it no frame reaches a window.
    m_router->Publish({});
    m_router->SetStepper(nullptr);
    m_router->PublishAssist(nullptr, nullptr);
    m_router->PublishCaptureRegion({});

    // Nulling the pointer matters as much as the delete: events raised by later deletions can
    // reach handlers here that test these pointers before using them.
    auto drop = [](auto *&p) {
        delete p;
        p = nullptr;
    };
    m_settingsDialog.reset();
    drop(m_assisWidget);
    m_ocr.reset();
    drop(exitTip);
    drop(screenMark);
    drop(mainWidget);
    drop(aboutBox);
    drop(deviceMessageBox);
    drop(navigation);
    m_zoom.reset();
    drop(faultWindow);
}

// ---------------------------------------------------------------- helpers

void Quorvel::PlaceToolBars()
{
    if (navigation)
        navigation->SetScreenRect(geometry(), QPoint(0, 0));
    if (mainWidget && mainWidget->videoPage)
        mainWidget->videoPage->GetDnToolbar()->SetScreenRect(geometry());
    m_strategy->PlaceBars(geometry());
}

void Quorvel::RestoreNormalWindow()
{
    // Changing the flags of a visible window makes Qt hide it, so whoever calls this has to show
    // it again.
    setWindowFlags(Qt::WindowFlags());
    const QRect g = geometry();
    move(normalGeometry.left() - g.left(), normalGeometry.top() - g.top());
    resize(normalGeometry.size());
}

// ---------------------------------------------------------------- frame routers

void Quorvel::PublishRoutes(QMainWidget *pages)
{
    // Works from the pages passed in and does not read mainWidget, so it can run before that
    // pointer is set. A missing page leaves its route at the default. Calling it again is allowed:
    // Qt::UniqueConnection keeps the region signal from being connected twice.
    FrameRouter::Routes routes;
    if (pages->videoPage) {
        QVideoShowWidget *live = pages->videoPage->GetVideoShow();
        routes.live = &live->Feed();
        // Captures on camera threads read the selection from the router, never the view.
        connect(live, &QVideoShowWidget::CaptureRegionChanged, m_router.get(), &FrameRouter::PublishCaptureRegion,
                Qt::UniqueConnection);
        // The signal brings only later changes, so the present selection is handed over once here.
        m_router->PublishCaptureRegion(live->GetCaptureRegion());
    }
    if (pages->snapPage)
        routes.snap = &pages->snapPage->Feed();
    m_router->Publish(routes);
    ResolutionStepper *stepper = m_stepperOverride;
    if (!stepper && pages->videoPage)
        stepper = pages->videoPage->GetResolutionStepper();
    m_router->SetStepper(stepper);
    // Raised last, once routes, capture region and stepper are in place, because the router was
    // given this flag along with m_state.exiting.
    m_state.pagesReady = true;
}

void Quorvel::SetAssistWindow(QAssisDevWidget *assist)
{
    // The feed and the snapshot request go to the router as a pair, and null withdraws both. The
    // destructor withdraws them likewise before it deletes the window.
    m_router->PublishAssist(assist ? &assist->Feed() : nullptr, assist ? &assist->SnapshotRequest() : nullptr);
    m_assisWidget = assist;
    m_parts.SetAssistWindow(assist);
}

void Quorvel::SetResolutionStepper(ResolutionStepper *stepper)
{
    m_stepperOverride = stepper;
    // Asks Stepper() instead of passing the argument on, so that null brings back the video page's
    // stepper and does not leave the router without one.
    m_router->SetStepper(Stepper());
}

ResolutionStepper *Quorvel::Stepper() const
{
    if (m_stepperOverride)
        return m_stepperOverride;
    return mainWidget && mainWidget->videoPage ? mainWidget->videoPage->GetResolutionStepper() : nullptr;
}

// ---------------------------------------------------------------- pens and palette

void Quorvel::ApplyEraserCursor(const QCursor &cursor)
{
    if (!mainWidget)
        return;
    // The cursor goes to the surface of the current page: the video page, the current comparison
    // pane if there is one, or the screen input layer on the remaining pages.
    switch (m_state.m_CurViewType.load()) {
    case ViewType::Video:
        mainWidget->videoPage->setCursor(cursor);
        break;
    case ViewType::Comparison:
        if (QConstrastSigWidget *pane = mainWidget->presentPage->CurrentPane())
            pane->setCursor(cursor);
        break;
    default:
        if (screenMark)
            screenMark->InputLayer().setCursor(cursor);
        break;
    }
}

void Quorvel::SetToolPenWidth(int toolType, int width)
{
    m_pens.SetToolPenWidth(toolType, width);
    // The cursor is made from 6 * width, so a width of 5 passes 30. Other tools leave the cursor
    // unchanged.
    if (toolType == ToolTypes::Eraser)
        ApplyEraserCursor(EraserCursor(6 * width));
}

int Quorvel::GetToolMarkType(int toolType) const
{
    const QToolPen *pen = ToolTypes::HasLineStyle(toolType) ? m_pens.ToolPen(toolType) : nullptr;
    const QWinMarkToolBar *bar = MarkToolBar();
    return AnnotationTool::ToolMarkType(toolType, pen ? pen->styleCode : 0, bar ? bar->GetCurShapeID() : 0);
}

void Quorvel::SetScreenLayers(int buttonId, bool newPage)
{
    if (m_leaveDesktop)
        m_leaveDesktop->setEnabled(m_state.m_CurViewType.load() == ViewType::Desktop);
    if (!screenMark)
        return;
    const bool shown = ShowsScreenMarks(m_state.m_CurViewType.load());
    // With MarkSelect the marks can stay shown while the input layer is off. On a page without
    // screen marks both are off, whatever the button.
    const bool input = shown && buttonId != CommandIds::MarkSelect;
    // ShowOverPage is for a page switch still in progress, SetLayersVisible for a change of tool
    // on a page already shown.
    if (newPage)
        screenMark->ShowOverPage(shown, input);
    else
        screenMark->SetLayersVisible(shown, input);
}

void Quorvel::UpdateScreenMarkLayers()
{
    SetScreenLayers(MarkToolBar() ? MarkToolBar()->GetCurBtnID() : CommandIds::MarkSelect, false);
}

void Quorvel::UpdateScreenMarkLayersByTool()
{
    SetScreenLayers(MarkToolBar() ? MarkToolBar()->GetCurToolID() : CommandIds::MarkSelect, false);
}

void Quorvel::ResetMarkTool()
{
    if (QWinMarkToolBar *bar = MarkToolBar()) {
        // Both IDs change before OnBtState and the repaint. A toolbar already on MarkSelect is
        // left alone, yet the input layer below is hidden in either case.
        if (bar->GetCurToolID() != CommandIds::MarkSelect) {
            bar->SetCurBtnID(CommandIds::MarkSelect);
            bar->SetCurToolID(CommandIds::MarkSelect);
            bar->OnBtState(CommandIds::MarkSelect);
            bar->update();
        }
    }
    if (screenMark)
        screenMark->InputLayer().hide();
}

// ---------------------------------------------------------------- file names

QString Quorvel::GetFormatName(int index)
{
    // The program's table: the settings dialog lists the same names in the same order.
    const QStringList &names = BuildTraits::current().imageFormats;
    // An index outside the table gives its first name, and an empty table gives JPG, so a bad
    // stored number still leads to a format.
    return index >= 0 && index < names.size() ? names[index] : names.value(0, QStringLiteral("JPG"));
}

QString Quorvel::WorkFolder() const
{
    // Made when missing (a first start, a folder removed meanwhile): every dialog and save
    // starts inside it, never in the working folder.
    const QString folder = QDir::cleanPath(picturePath);
    MakeFolderPath(folder);
    return folder;
}

QString Quorvel::NewSaveFileName()
{
    return m_names.NewName(WorkFolder(), GetFormatName(m_values.imageFormat));
}

QString Quorvel::NewOmrFileName(const QString &subFolder)
{
    // For the subfolder "a" the folder is the picture path followed by /OMR/a. Unlike WorkFolder,
    // this method does not make the folder itself.
    return m_names.NewName(QDir::cleanPath(picturePath + QStringLiteral("/OMR/") + subFolder), GetFormatName(m_values.imageFormat));
}

// ---------------------------------------------------------------- settings dialog

void Quorvel::SetPath()
{
    // Built at the first opening and kept, so the audio devices listed are those found then. This
    // window is itself the settings record that the dialog edits, hence *this.
    if (!m_settingsDialog) {
        QStringList audio;
        for (int i = 0; i < m_ov.GetAudioDevCount(); ++i)
            audio << m_ov.GetAudioDevName(i);
        m_settingsDialog = std::make_unique<QSettingsDialog>(*this, m_pens, m_values, audio, [this] {
            if (QDirectoryWidget *page = m_parts.DirectoryPage())
                page->refreshWorkFolder();
        });
    }
    m_settingsDialog->Refresh();
    m_settingsDialog->setWindowModality(Qt::ApplicationModal);
    m_settingsDialog->show();
    ResetMarkTool();
}

void Quorvel::setBtnColorSlot(int index)
{
    if (m_settingsDialog)
        m_settingsDialog->setBtnColorSlot(index);
}



// ---------------------------------------------------------------- exit and small windows

QWidget *Quorvel::ZoomBackdrop() const { return m_zoom->Backdrop(); }
QWidget *Quorvel::ZoomPicture() const { return m_zoom->Picture(); }
QProgressDialog *Quorvel::OcrProgress() const { return m_ocr->Dialog(); }

void Quorvel::TraceExit(const char *step)
{
    if (m_exitStepTrace)
        m_exitStepTrace(QString::fromLatin1(step));
}

void Quorvel::ExitSoft(int n)
{
    // The answer code: 2 hides the question and stays, 1 leaves, other values are ignored.
    // closeEvent passes 1 itself, so closing the window asks nothing.
    if (n == 2) {
        if (exitTip)
            exitTip->hide();
        return;
    }
    if (n != 1)
        return;
    // The screen recording and the camera recording are separate, so each is checked and stopped,
    // before the preview stops and the exit flag goes up.
    if (mainWidget && mainWidget->recorderFrame && mainWidget->recorderFrame->IsRecording()) {
        TraceExit("StopScreenRecord");
        mainWidget->recorderFrame->StopRecord();
    }
    if (navigation && navigation->m_recording == 1) {
        TraceExit("StopRecord");
        m_ov.StopRecord();
    }
    TraceExit("StopPreview");
    m_ov.StopPreview();
    TraceExit("exiting");
    m_state.exiting = true;
    TraceExit("quit");
    // exit(), not quit(): Qt 6's quit first asks every window to close, and the screen
    // annotation window refuses (it only hides), which would cancel the exit.
    QCoreApplication::exit(0);
}

void Quorvel::FinishWithoutDisplay()
{
    // Unlike ExitSoft, this raises the exit flag first and does not end the event loop; it shuts
    // the device interface down and writes the settings file itself.
    m_state.exiting = true;
    if (mainWidget && mainWidget->recorderFrame && mainWidget->recorderFrame->IsRecording())
        mainWidget->recorderFrame->FinishRecording();
    m_ov.Shutdown();
    SaveIniFile();
}

void Quorvel::ExitSystem()
{
    if (!exitTip) {
        exitTip = new QExitTipWidget(nullptr);
        // ReturenYesOrNo carries the code that ExitSoft reads. The box is made once, without a
        // parent, so the destructor deletes it; aboutBox is handled the same way.
        connect(exitTip, &QExitTipWidget::ReturenYesOrNo, this, &Quorvel::ExitSoft);
        exitTip->setWindowModality(Qt::ApplicationModal);
    }
    exitTip->show();
}

void Quorvel::ShowAboutDlg()
{
    if (!aboutBox) {
        aboutBox = new QAboutDialog(nullptr, QString());
        aboutBox->setWindowModality(Qt::ApplicationModal);
    }
    aboutBox->show();
}

void Quorvel::slot_findError()
{
    if (!faultWindow)
        faultWindow = new qerrorWidget(nullptr);
    const int n = ovGetDevCount(1);
    // The pause command stops the preview, which the library then reports closed.
    int state = m_ov.GetDevState();
    if (state == qerrorWidget::StateClosed && m_values.paused.load())
        state = qerrorWidget::StatePaused;
    // A null text means no change, so that box keeps what it showed before; an empty but non-null
    // text would clear it.
    qerrorWidget::FaultTexts texts = qerrorWidget::CheckTexts(n, m_ov.IsMainCameraOpen(), state);
    if (!texts.first.isNull())
        faultWindow->findChild<QTextEdit *>(QStringLiteral("text_1"))->setText(texts.first);
    if (!texts.second.isNull())
        faultWindow->findChild<QTextEdit *>(QStringLiteral("text_2"))->setText(texts.second);
    // A window left open under the main window would keep the new texts out of sight.
    faultWindow->show();
    faultWindow->raise();
    faultWindow->activateWindow();
}

// ---------------------------------------------------------------- page switches

void Quorvel::switchToVideo() { ShowPage(ViewType::Video); }
void Quorvel::switchToPresent() { ShowPage(ViewType::Comparison); }
void Quorvel::switchToSnap() { ShowPage(ViewType::Snap); }
void Quorvel::switchToDesktop() { ShowPage(ViewType::Desktop); }
void Quorvel::switchToDirectory() { ShowPage(ViewType::Directory); }

void Quorvel::switchToRec()
{
    // Bypasses ShowPage: the strategy is not asked, and this method itself neither sets the view
    // type nor touches the screen layers.
    m_zoom->Hide();
    if (mainWidget)
        mainWidget->switchToRec();
}

void Quorvel::ShowPage(ViewType viewType)
{
    // A refusal comes before anything changes: the zoom viewer and the current page stay.
    if (!m_strategy->SwitchesTo(viewType))
        return;
    m_zoom->Hide();
    EnterPage(viewType);
}

void Quorvel::LeaveDesktopPage()
{
    if (m_state.m_CurViewType.load() != ViewType::Desktop || !navigation)
        return;
    // As the wheel's video sector: the desktop page hid the video page, so the main window
    // coming back alone would show none.
    navigation->OnBtClick(CommandIds::NavVideo);
    navigation->OnBtState(CommandIds::NavVideo);
    navigation->update();
}

void Quorvel::ToggleZoomViewer()
{
    m_zoom->Toggle([this](const QString &path) {
        if (mainWidget && mainWidget->videoPage)
            mainWidget->videoPage->TakeLiveSnapshot(path);
    });
    // EnterPage directly, not ShowPage, which would hide the zoom viewer just toggled and let the
    // strategy refuse the switch.
    EnterPage(ViewType::Desktop);
}

void Quorvel::EnterPage(ViewType viewType)
{
    m_strategy->EnteringPage(viewType);
    if (!mainWidget)
        return;
    // Set before the layers are updated, because SetScreenLayers reads the new page from here, not
    // from an argument.
    m_state.m_CurViewType = viewType;
    // The main window goes before the screen layers: without a compositor the desktop's input
    // layer takes its picture of the desktop as it shows.
    switch (viewType) {
    case ViewType::Video: mainWidget->switchToVideo(); break;
    case ViewType::Comparison: mainWidget->switchToPresent(); break;
    case ViewType::Snap: mainWidget->switchToSnap(); break;
    case ViewType::Directory: mainWidget->switchToDirectory(); break;
    default: mainWidget->switchToDesktop(); break;
    }
    // The page's windows are still on their way to the screen: the layers come over them once
    // they are there.
    SetScreenLayers(MarkToolBar() ? MarkToolBar()->GetCurBtnID() : CommandIds::MarkSelect, true);
    if (viewType == ViewType::Video)
        return;
    // The video page's pop-ups stay with it.
    QVideoWidget *v = mainWidget->videoPage;
    // These three close on leaving for any other page; the one behind HidePicModePopup closes only
    // for the comparison page and is left as it is on the rest.
    v->HideResolutionPopup();
    v->HideScanPopup();
    v->HideColorPopup();
    if (viewType == ViewType::Comparison)
        v->HidePicModePopup();
}

VideoHost *Quorvel::GetVideoHost() const
{
    return m_videoHost.get();
}

IMarkHost *Quorvel::GetMarkHost() const
{
    return m_markHost.get();
}

CompareHost *Quorvel::GetCompareHost() const
{
    return m_compareHost.get();
}

BrowserHost &Quorvel::GetBrowserHost() const
{
    return *m_browserHost;
}

AssistHost *Quorvel::GetAssistHost() const
{
    return m_extrasHost.get();
}

void Quorvel::switchAutoCrop()
{
    m_values.autoCrop = !m_values.autoCrop.load();
    // The device interface finds the page's corners on every frame only while this is on.
    m_ov.SetCornerDetection(m_values.autoCrop.load());
}

// ---------------------------------------------------------------- window events

bool Quorvel::AcceptGeometry(const QRect &g) const
{
    // Keeps full-screen geometry from becoming the normal one. On a 1920 by 1080 screen a window
    // at (0, 0) is refused whatever its size, one at (0, 40) sized 800 by 600 passes, and one of
    // 1920 by 1080 is refused anywhere.
    if (g.left() == 0 && g.top() == 0)
        return false;
    return !(g.height() == GetScreenHeight() && g.width() == GetScreenWidth());
}

void Quorvel::FollowGeometry(const QPoint &shift)
{
    const QRect g = geometry();
    // A refused geometry changes nothing: normalGeometry, which RestoreNormalWindow goes back to,
    // keeps its last accepted value, and wheel and pages are not told.
    if (!AcceptGeometry(g))
        return;
    normalGeometry = g;
    if (navigation)
        navigation->SetScreenRect(g, shift);
    if (mainWidget)
        mainWidget->ResizePages(g);
    m_strategy->GeometryChanged(g);
}

// The shift is the distance moved: from (100, 100) to (130, 90) gives (30, -10). A resize passes
// zero.
void Quorvel::moveEvent(QMoveEvent *event) { FollowGeometry(event->pos() - event->oldPos()); }
void Quorvel::resizeEvent(QResizeEvent *) { FollowGeometry(QPoint(0, 0)); }

void Quorvel::closeEvent(QCloseEvent *event)
{
    // ExitSoft stops recordings and preview first; its QCoreApplication::exit only tells the event
    // loop to end, so control comes back here and the event can be accepted.
    ExitSoft(1);
    event->accept();
}

void Quorvel::showEvent(QShowEvent *)
{
    // Some platforms report a minimised window as shown.
    if (navigation && !isMinimized())
        navigation->show();
}

void Quorvel::hideEvent(QHideEvent *)
{
    // Also runs when a page hides the main window; a page that keeps the wheel has to show it
    // again afterwards, for which QMainWidget has ShowWheel.
    if (navigation)
        navigation->hide();
}

void Quorvel::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange || !navigation)
        return;
    // Leaving the minimised state shows the wheel again, and so does a change to maximised or full
    // screen.
    if (windowState() & Qt::WindowMinimized)
        navigation->hide();
    else
        navigation->show();
}
