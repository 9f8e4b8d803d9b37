#include "Quorvel.h"

#include "AnnotationTool.h"
#include "BuildTraits.h"
#include "CommandIds.h"
#include "LangPackage.h"
#include "MarkCursors.h"
#include "OvInterface.h"
#include "ProgramPaths.h"
#include "ScratchFile.h"
#include "QAboutDialog.h"
#include "QAssisDevWidget.h"
#include "QConstrastSigWidget.h"
#include "qerrorWidget.h"
#include "QExitTipWidget.h"
#include "QFullSrnMark.h"
#include "qimagePrintWidget.h"
#include "QMainWidget.h"
#include "QMarkItem.h"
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
#include "ViewTypes.h"
#include "WindowStrategy.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QProgressDialog>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

#include "ov.h"
#include "ovr.h"

Quorvel::Quorvel(std::atomic<Quorvel *> *mainWnd, QWidget *parent, Qt::WindowFlags flags)
    : Quorvel(mainWnd, nullptr, parent, flags)
{
}

Quorvel::Quorvel(std::atomic<Quorvel *> *mainWnd, std::unique_ptr<WindowStrategy> strategy, QWidget *parent,
                 Qt::WindowFlags flags, VideoPageParts videoPage)
    : QMainWindow(parent, flags)
    , m_mainWndSlot(mainWnd)
    , m_videoPageParts(std::move(videoPage))
    , m_strategy(strategy ? std::move(strategy) : std::make_unique<UsbWindowStrategy>())
    , m_router(std::make_unique<FrameRouter>(FrameRouter::Shell{pagesReady, exiting, m_CurViewType}))
    , m_host(std::make_unique<QuorvelHost>(*this))
    , m_videoHost(std::make_unique<QuorvelVideoHost>(*this))
    , m_compareHost(std::make_unique<QuorvelCompareHost>(*this))
    , m_browserHost(std::make_unique<QuorvelBrowserHost>(*this))
    , m_extrasHost(std::make_unique<QuorvelExtrasHost>(*this))
    , m_recordContext(std::make_unique<QuorvelRecordContext>(*this))
    , m_port(std::make_unique<QuorvelWindowPort>(*this, *m_extrasHost))
{
    // From a camera thread; the comparison page hears it on the GUI thread.
    connect(m_router.get(), &FrameRouter::PaneCameraStopped, this, &Quorvel::ConsigWndDevStoped);
    if (m_mainWndSlot)
        m_mainWndSlot->store(this);
    InitScreenMetrics();
    pagesReady = false;
    saveFolder = picturePath;
    autoCrop = false;

    m_strategy->StartCamera(*m_port);

    m_navHost = std::make_unique<QuorvelNavigationHost>(*this);
    navigation = new QNavigationWidget(m_navHost.get(), nullptr, m_strategy->MenuSpec());
    markToolBar = navigation->GetMarkToolBar();
    navigation->show();
    m_port->SetWheel(navigation);
    m_navHost->SetWheel(navigation);
    m_videoHost->SetWheel(navigation);
    m_compareHost->SetWheel(navigation);
    m_browserHost->SetWheel(navigation);
    m_extrasHost->SetWheel(navigation);
    m_strategy->WheelMade();

    // The live view's annotation layers reach the pens and the tool through it.
    m_markHost = std::make_unique<QuorvelMarkHost>(this, m_pens, navigation);
    mainWidget = new QMainWidget(this);
    mainWidget->show();
    setCentralWidget(mainWidget);
    m_navHost->SetPages(mainWidget->videoPage, mainWidget->presentPage, mainWidget->directoryPage,
                        mainWidget->recorderFrame);
    m_port->SetPages(mainWidget->videoPage, mainWidget->presentPage, mainWidget->snapPage, mainWidget->recorderFrame);
    m_videoHost->SetDirectoryPage(mainWidget->directoryPage);
    m_compareHost->SetVideoPage(mainWidget->videoPage);
    m_markHost->SetVideoPage(mainWidget->videoPage);
    m_extrasHost->SetPages(mainWidget->videoPage->GetVideoShow(), mainWidget->presentPage);
    m_strategy->PagesMade();

    screenMark = m_strategy->MakeScreenMark(this, m_markHost.get());
    UpdateScreenMarkLayers();

    connect(markToolBar, &QWinMarkToolBar::PostMarkVBtCmd, mainWidget->videoPage,
            &QVideoWidget::HandleBtnInd);
    connect(markToolBar, &QWinMarkToolBar::PostMarkVBtCmd, mainWidget->presentPage,
            &QVisualizer::HandleBtnInd);
    // Outside the video and comparison pages the toolbar serves the screen layers.
    connect(markToolBar, &QWinMarkToolBar::PostMarkVBtCmd, screenMark, &QFullSrnMark::HandleToolBarId);
    if (BuildTraits::current().screenMarks.inputOnTop) {
        // The input layer never takes the keyboard (so the toolbars stay above it): Ctrl+F is
        // the program's, reached from whichever of its windows has the keyboard.
        m_leaveDesktop = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), navigation);
        m_leaveDesktop->setContext(Qt::ApplicationShortcut);
        m_leaveDesktop->setEnabled(false);
        connect(m_leaveDesktop, &QShortcut::activated, this, &Quorvel::LeaveDesktopPage);
    }
    if (BuildTraits::current().comparison.stopsPanesOfOldCamera)
        connect(this, &Quorvel::ConsigWndDevStoped, mainWidget->presentPage, &QVisualizer::SigWndStop);

    ocrProgress = new QProgressDialog(nullptr);
    ocrProgress->resize(200, 80);
    ocrProgress->setWindowTitle(GetLangString(QStringLiteral("STRING_OCR")));
    ocrProgress->setLabelText(GetLangString(QStringLiteral("STRING_RuningOcr")));
    ocrProgress->setCancelButtonText(GetLangString(QStringLiteral("STRING_Cancel")));
    ocrProgress->setRange(0, 100);
    // A fresh progress dialog shows itself after its minimum duration; it waits for the
    // first progress report instead.
    ocrProgress->reset();
    ocrProgress->hide();
    OvInterface *ov = GetOvInterface();
    if (ov) {
        // Both from the recognition worker, queued: they arrive in the order it sent them.
        connect(ov, &OvInterface::SetOcrValueTimer, this, &Quorvel::HanleOcrValue, Qt::QueuedConnection);
        connect(ov, &OvInterface::OnSaveOcrFished, this, &Quorvel::HandleSaveOcr, Qt::QueuedConnection);
        connect(ov, &OvInterface::RecordEnded, navigation, &QNavigationWidget::RecordEnded);
    }

    const QString icon = ProgramPaths::ProgramFile(QStringLiteral("tql.png"));
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    setWindowTitle(QStringLiteral("Pravix"));

    const double scale = GetScaleFactor();
    setMinimumSize(int(scale * 500 + 10), int(scale * 600 + 10));

    m_strategy->Attach();
    // Frames reach the window once it is whole; until then the device interface drops them.
    if (ov) {
        ov->SetRecordContext(m_recordContext.get());
        ov->AttachHost(m_host.get());
    }
}

void Quorvel::FollowCameraLink()
{
    if (OvInterface *ov = GetOvInterface()) {
        // From the link's command thread.
        connect(ov, &OvInterface::GetResolutionCount, this, &Quorvel::HandlResolutionCount, Qt::QueuedConnection);
        connect(ov, &OvInterface::GetResolutionIndex, this, &Quorvel::HandlResolutionIndex, Qt::QueuedConnection);
        connect(ov, &OvInterface::sendWifiNameOrPass, this, &Quorvel::ChangeWifiNameOrPasReult, Qt::QueuedConnection);
        connect(ov, &OvInterface::OutPicFail, this, &Quorvel::HandlOutPicFail, Qt::QueuedConnection);
        connect(ov, &OvInterface::wifiNoConnect, this, &Quorvel::HandlwifiNoConnect, Qt::QueuedConnection);
    }
    resolutionTimer = new QTimer(this);
    connect(resolutionTimer, &QTimer::timeout, this, &Quorvel::timerGetResolutionIndextDown);
    resolutionTimer->start(1000);
}

Quorvel::~Quorvel()
{
    m_strategy->Detach();
    // Camera threads may still be routing: close the routes first, then wait for the ones
    // in flight before any window goes.
    exiting = true;
    pagesReady = false;
    if (m_mainWndSlot) {
        Quorvel *self = this;
        m_mainWndSlot->compare_exchange_strong(self, nullptr);
    }
    if (OvInterface *ov = GetOvInterface()) {
        ov->DetachHost();
        ov->SetRecordContext(nullptr);
    }
    // Waits for the routings in flight; after it no frame reaches a window.
    m_router->Publish({});
    m_router->SetStepper(nullptr);
    m_router->PublishAssist(nullptr, nullptr);

    auto drop = [](auto *&p) {
        delete p;
        p = nullptr;
    };
    m_settingsDialog.reset();
    drop(m_assisWidget);
    drop(ocrProgress);
    drop(exitTip);
    drop(screenMark);
    drop(mainWidget);
    drop(aboutBox);
    drop(deviceMessageBox);
    markToolBar = nullptr; // owned by the wheel
    drop(navigation);
    drop(zoomBackdrop);
    drop(zoomPicture);
    drop(faultWindow);
}

// ---------------------------------------------------------------- helpers

void Quorvel::NormalizeRotateAngle()
{
    const float a = viewAngle.load();
    if (a > 360)
        viewAngle = a - 360;
    else if (a < -360)
        viewAngle = a + 360;
}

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
    setWindowFlags(Qt::WindowFlags());
    const QRect g = geometry();
    move(normalGeometry.left() - g.left(), normalGeometry.top() - g.top());
    resize(normalGeometry.size());
}

// ---------------------------------------------------------------- frame routers

void Quorvel::DispatchVideoFrame(const QImage &image, const QString &modelId)
{
    m_router->DispatchVideoFrame(image, modelId);
}

void Quorvel::DispatchDeviceFrame(const QImage &image, const QString &devName)
{
    m_router->DispatchDeviceFrame(image, devName);
}

void Quorvel::PublishRoutes(QMainWidget *pages)
{
    FrameRouter::Routes routes;
    if (pages->videoPage)
        routes.live = &pages->videoPage->GetVideoShow()->Feed();
    if (pages->snapPage)
        routes.snap = &pages->snapPage->Feed();
    m_router->Publish(routes);
    ResolutionStepper *stepper = m_stepperOverride;
    if (!stepper && pages->videoPage)
        stepper = pages->videoPage->GetResolutionStepper();
    m_router->SetStepper(stepper);
}

void Quorvel::SetAssistWindow(QAssisDevWidget *assist)
{
    m_router->PublishAssist(assist ? &assist->Feed() : nullptr, assist ? &assist->SnapshotRequest() : nullptr);
    m_assisWidget = assist;
}

void Quorvel::SetResolutionStepper(ResolutionStepper *stepper)
{
    m_stepperOverride = stepper;
    m_router->SetStepper(Stepper());
}

ResolutionStepper *Quorvel::Stepper() const
{
    if (m_stepperOverride)
        return m_stepperOverride;
    return mainWidget && mainWidget->videoPage ? mainWidget->videoPage->GetResolutionStepper() : nullptr;
}

void Quorvel::HandleAddDev(QString idx)
{
    m_strategy->HandleAddDev(idx);
}

void Quorvel::HandleDeleteDve(QString strPid, bool recordingGoesOn)
{
    m_strategy->HandleDeleteDve(strPid, recordingGoesOn);
}

// ---------------------------------------------------------------- pens and palette

void Quorvel::ApplyEraserCursor(const QCursor &cursor)
{
    if (!mainWidget)
        return;
    switch (m_CurViewType.load()) {
    case ViewTypes::Video:
        mainWidget->videoPage->setCursor(cursor);
        break;
    case ViewTypes::Comparison:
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
    if (toolType == ToolTypes::Eraser)
        ApplyEraserCursor(EraserCursor(6 * width));
}

int Quorvel::GetToolMarkType(int toolType) const
{
    if (ToolTypes::HasLineStyle(toolType)) {
        // The line-style codes of the style pop-up; 0 is the plain pen.
        switch (m_pens.ToolPen(toolType)->styleCode) {
        case 1: return QMarkItem::Stroke;
        case 2: return QMarkItem::Line;
        case 3: return QMarkItem::Line;
        case 4: return QMarkItem::Arrow;
        case 5: return QMarkItem::WaveLine;
        default: return 0;
        }
    }
    if (toolType == ToolTypes::Shape)
        return AnnotationTool::ShapeMarkType(markToolBar ? markToolBar->GetCurShapeID() : 0);
    if (toolType == ToolTypes::Eraser)
        return QMarkItem::Eraser;
    if (toolType == ToolTypes::Text)
        return QMarkItem::Text;
    return 0;
}

void Quorvel::SetScreenLayers(int buttonId)
{
    m_curMarkButton = buttonId;
    if (m_leaveDesktop)
        m_leaveDesktop->setEnabled(m_CurViewType.load() == ViewTypes::Desktop);
    if (!screenMark)
        return;
    // The screen's marks belong to the desktop page: over any other page they would lie
    // over what the class is shown.
    if (m_CurViewType.load() != ViewTypes::Desktop) {
        screenMark->SetLayersVisible(false, false);
        return;
    }
    screenMark->SetLayersVisible(true, buttonId != CommandIds::MarkSelect);
}

void Quorvel::UpdateScreenMarkLayers()
{
    SetScreenLayers(markToolBar ? markToolBar->GetCurBtnID() : CommandIds::MarkSelect);
}

void Quorvel::UpdateScreenMarkLayersByTool()
{
    SetScreenLayers(markToolBar ? markToolBar->GetCurToolID() : CommandIds::MarkSelect);
}

void Quorvel::ResetMarkTool()
{
    if (markToolBar) {
        QWinMarkToolBar *bar = markToolBar;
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
    return index >= 0 && index < names.size() ? names[index] : names.value(0, QStringLiteral("JPG"));
}

QString Quorvel::WorkFolder() const
{
    return QDir::cleanPath(picturePath);
}

QString Quorvel::NewSaveFileName()
{
    return m_names.NewName(WorkFolder(), GetFormatName(imageFormat));
}

QString Quorvel::NewOmrFileName(const QString &subFolder)
{
    return m_names.NewName(QDir::cleanPath(picturePath + QStringLiteral("/OMR/") + subFolder), GetFormatName(imageFormat));
}

// ---------------------------------------------------------------- settings dialog

void Quorvel::SetPath()
{
    if (!m_settingsDialog) {
        OvInterface *ov = GetOvInterface();
        m_settingsDialog = std::make_unique<QSettingsDialog>(*this, ov ? ov->GetAudioDevCount() : 0);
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

void Quorvel::TellMissingOcrLanguages()
{
    // The library only logs a skipped language; the teacher hears of each one once.
    const int missing = ocrLanguageMask.load() & ~ovrGetInstalledOcrLanguages() & 0xFFF & ~m_ocrMissingTold;
    if (!missing)
        return;
    m_ocrMissingTold |= missing;
    QStringList names;
    for (int i = 0; i < QSettingsDialog::kOcrLanguageCount; ++i)
        if (missing & (1 << i))
            names << GetLangString(QSettingsDialog::OcrLanguageKey(i));
    UiServices::instance().information(nullptr, GetLangString(QStringLiteral("STRING_TITLE")),
                                       names.join(QStringLiteral(", ")) + u' '
                                           + GetLangString(QStringLiteral("STRING_OcrDataMissing")));
}


// ---------------------------------------------------------------- companion program

void Quorvel::HandleProgrameSet()
{
    m_strategy->HandleProgrameSet();
}

// ---------------------------------------------------------------- exit and small windows

void Quorvel::TraceExit(const char *step)
{
    if (exitStepTrace)
        exitStepTrace(QString::fromLatin1(step));
}

void Quorvel::ExitSoft(int n)
{
    if (n == 2) {
        if (exitTip)
            exitTip->hide();
        return;
    }
    if (n != 1)
        return;
    if (mainWidget && mainWidget->recorderFrame && mainWidget->recorderFrame->IsRecording()) {
        TraceExit("StopScreenRecord");
        mainWidget->recorderFrame->StopRecord();
    }
    if (navigation && navigation->m_recording == 1) {
        TraceExit("StopRecord");
        if (OvInterface *ov = GetOvInterface())
            ov->StopRecord();
    }
    TraceExit("StopPreview");
    if (OvInterface *ov = GetOvInterface())
        ov->StopPreview();
    TraceExit("exiting");
    exiting = true;
    TraceExit("quit");
    // exit(), not quit(): Qt 6's quit first asks every window to close, and the screen
    // annotation window refuses (it only hides), which would cancel the exit.
    QCoreApplication::exit(0);
}

void Quorvel::FinishWithoutDisplay()
{
    exiting = true;
    if (mainWidget && mainWidget->recorderFrame && mainWidget->recorderFrame->IsRecording())
        mainWidget->recorderFrame->FinishRecording();
    if (OvInterface *ov = GetOvInterface())
        ov->Shutdown();
    SaveIniFile();
}

void Quorvel::ExitSystem()
{
    if (!exitTip) {
        exitTip = new QExitTipWidget(nullptr);
        connect(exitTip, &QExitTipWidget::ReturenYesOrNo, this, &Quorvel::ExitSoft);
        const QRect screen = GetScreenRect();
        exitTip->move((screen.width() - exitTip->width()) / 2, (screen.height() - exitTip->height()) / 2);
        exitTip->setWindowModality(Qt::ApplicationModal);
    }
    exitTip->show();
}

void Quorvel::ShowAboutDlg()
{
    if (!aboutBox) {
        aboutBox = new QAboutDialog(nullptr, QString());
        const QRect screen = GetScreenRect();
        aboutBox->move((screen.width() - aboutBox->width()) / 2, (screen.height() - aboutBox->height()) / 2);
        aboutBox->setWindowModality(Qt::ApplicationModal);
    }
    aboutBox->show();
}

void Quorvel::slot_findError()
{
    if (!faultWindow)
        faultWindow = new qerrorWidget(nullptr);
    const int n = ovGetDevCount(1);
    OvInterface *ov = GetOvInterface();
    qerrorWidget::FaultTexts texts = qerrorWidget::CheckTexts(n, ov && ov->IsMainCameraOpen(), ov ? ov->GetDevState() : -1);
    if (!texts.first.isNull())
        faultWindow->findChild<QTextEdit *>(QStringLiteral("text_1"))->setText(texts.first);
    if (!texts.second.isNull())
        faultWindow->findChild<QTextEdit *>(QStringLiteral("text_2"))->setText(texts.second);
    faultWindow->show();
}

void Quorvel::timerDown()
{
    UiServices::instance().information(nullptr, GetLangString(QStringLiteral("STRING_TITLE")),
                                       QStringLiteral("timer test"));
}


// ---------------------------------------------------------------- page switches

void Quorvel::HideZoomViews()
{
    if (zoomBackdrop) zoomBackdrop->hide();
    if (zoomPicture) zoomPicture->hide();
}

void Quorvel::switchToVideo() { ShowPage(ViewTypes::Video); }
void Quorvel::switchToPresent() { ShowPage(ViewTypes::Comparison); }
void Quorvel::switchToSnap() { ShowPage(ViewTypes::Snap); }
void Quorvel::switchToDesktop() { ShowPage(ViewTypes::Desktop); }
void Quorvel::switchToDirectory() { ShowPage(ViewTypes::Directory); }

void Quorvel::switchToRec()
{
    HideZoomViews();
    if (mainWidget)
        mainWidget->switchToRec();
}

void Quorvel::ShowPage(int viewType)
{
    if (!m_strategy->SwitchesTo(viewType))
        return;
    HideZoomViews();
    EnterPage(viewType);
}

void Quorvel::LeaveDesktopPage()
{
    if (m_CurViewType.load() != ViewTypes::Desktop || !navigation)
        return;
    // As the wheel's video sector: the desktop page hid the video page, so the main window
    // coming back alone would show none.
    navigation->OnBtClick(CommandIds::NavVideo);
    navigation->OnBtState(CommandIds::NavVideo);
    navigation->update();
}

void Quorvel::ToggleZoomViewer()
{
    if (!zoomBackdrop) {
        zoomBackdrop = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::SubWindow);
        zoomBackdrop->setGeometry(GetScreenRect());
    }
    if (!zoomPicture) {
        auto *viewer = new qimagePrintWidget();
        viewer->setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
        zoomPicture = viewer;
        // A picture left from an earlier run must not pass for this capture if it comes late;
        // the viewer keeps the picture in memory, so the file goes once it is read.
        const ScratchFile scratch(ProgramPaths::DataFolder(), QStringLiteral("1111.jpg"));
        if (mainWidget && mainWidget->videoPage && !scratch.path().isEmpty())
            mainWidget->videoPage->TakeLiveSnapshot(scratch.path());
        UiServices::instance().sleep(std::chrono::milliseconds(500));
        viewer->loadImage(scratch.path());
    }
    if (zoomBackdrop->isHidden()) {
        zoomBackdrop->show();
        zoomPicture->hide();
    } else {
        zoomBackdrop->hide();
        zoomPicture->show();
    }
    EnterPage(ViewTypes::Desktop);
}

void Quorvel::EnterPage(int viewType)
{
    m_strategy->EnteringPage(viewType);
    if (!mainWidget)
        return;
    m_CurViewType = viewType;
    // The main window goes before the screen layers: without a compositor the desktop's input
    // layer takes its picture of the desktop as it shows.
    switch (viewType) {
    case ViewTypes::Video: mainWidget->switchToVideo(); break;
    case ViewTypes::Comparison: mainWidget->switchToPresent(); break;
    case ViewTypes::Snap: mainWidget->switchToSnap(); break;
    case ViewTypes::Directory: mainWidget->switchToDirectory(); break;
    default: mainWidget->switchToDesktop(); break;
    }
    UpdateScreenMarkLayers();
    if (viewType == ViewTypes::Video)
        return;
    // The video page's pop-ups stay with it.
    QVideoWidget *v = mainWidget->videoPage;
    v->HideResolutionPopup();
    v->HideScanPopup();
    v->HideColorPopup();
    if (viewType == ViewTypes::Comparison)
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
    autoCrop = !autoCrop.load();
    // The device interface finds the page's corners on every frame only while this is on.
    if (OvInterface *ov = GetOvInterface())
        ov->SetCornerDetection(autoCrop.load());
}

// ---------------------------------------------------------------- window events

bool Quorvel::AcceptGeometry(const QRect &g) const
{
    if (g.left() == 0 && g.top() == 0)
        return false;
    return !(g.height() == GetScreenHeight() && g.width() == GetScreenWidth());
}

void Quorvel::moveEvent(QMoveEvent *event)
{
    const QRect g = geometry();
    if (!AcceptGeometry(g))
        return;
    normalGeometry = g;
    const QPoint d = event->pos() - event->oldPos();
    if (navigation)
        navigation->SetScreenRect(g, d);
    if (mainWidget)
        mainWidget->ResizePages(g);
    m_strategy->GeometryChanged(g);
}

void Quorvel::resizeEvent(QResizeEvent *)
{
    const QRect g = geometry();
    if (!AcceptGeometry(g))
        return;
    normalGeometry = g;
    if (navigation)
        navigation->SetScreenRect(g, QPoint(0, 0));
    if (mainWidget)
        mainWidget->ResizePages(g);
    m_strategy->GeometryChanged(g);
}

void Quorvel::closeEvent(QCloseEvent *event)
{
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
    if (navigation)
        navigation->hide();
}

void Quorvel::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange || !navigation)
        return;
    if (windowState() & Qt::WindowMinimized)
        navigation->hide();
    else
        navigation->show();
}

// ---------------------------------------------------------------- the camera's size list

void Quorvel::HandlResolutionCount(int ncount)
{
    // The first report after the pages exist sets the count; a later fetch changes nothing.
    if (!pagesReady.load() || resolutionCountShown)
        return;
    ResolutionStepper *stepper = Stepper();
    if (!stepper)
        return;
    stepper->SetResolutionCount(ncount);
    resolutionCountShown = true;
    m_router->LabelNeedsRefresh();
}

void Quorvel::HandlResolutionIndex(int idx)
{
    if (ResolutionStepper *stepper = Stepper())
        stepper->SetCurIndex(idx);
    m_router->LabelNeedsRefresh();
}

void Quorvel::timerGetResolutionIndextDown()
{
    if (resolutionTimer)
        resolutionTimer->stop();
    const OvInterface *ov = GetOvInterface();
    const int position = ov ? ov->GetResolutionPosition() : -1;
    if (ResolutionStepper *stepper = Stepper())
        stepper->SetCurIndex(position);
    m_router->LabelNeedsRefresh(); // a stepper set to an unknown place is raised by the next frame
}

// ---------------------------------------------------------------- the camera's Wi-Fi

void Quorvel::SetWifi()
{
    m_strategy->SetWifi();
}

void Quorvel::ChangeWifiNameOrPass(int nId)
{
    m_strategy->ChangeWifiNameOrPass(nId);
}

void Quorvel::ChangeWifiNameOrPasReult(int type, const QString &sent)
{
    m_strategy->ChangeWifiNameOrPasReult(type, sent);
}

void Quorvel::HandlOutPicFail()
{
    UiServices::instance().programMessage(QMessageBox::Information, nullptr,
                                          GetLangString(QStringLiteral("STRING_OutPicErr")));
    ExitSoft(1);
}

void Quorvel::HandlwifiNoConnect()
{
    UiServices::instance().programMessage(QMessageBox::Information, nullptr,
                                          GetLangString(QStringLiteral("STRING_NoConnetWifi")));
    ExitSoft(1);
}
