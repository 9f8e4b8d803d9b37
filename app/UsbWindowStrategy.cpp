/*
 * Ties the device interface to the main window through the WindowPort that StartCamera stores.
 * WheelMade, PagesMade and Attach then build on that pointer: the first two use it unchecked, so
 * StartCamera has to come first. Page changes and device events reach the window's parts through
 * the same port, asking for each part when needed because it may be null. Detach clears the port
 * and the panel, after which the page, device and panel calls do nothing.
 */
#include "UsbWindowStrategy.h"

#include "LangPackage.h"
#include "OvInterface.h"
#include "ProcessList.h"
#include "ProgramPaths.h"
#include "QAssisDevWidget.h"
#include "QCamaraDevice.h"
#include "QConstrastSigWidget.h"
#include "QFullSrnMark.h"
#include "QInitFileSetting.h"
#include "QNavigationWidget.h"
#include "QPicMoldWidget.h"
#include "QResolutionWidget.h"
#include "QScreenRecRect.h"
#include "QVideoPropertyChange.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "QWindDnToolbar.h"
#include "ViewType.h"
#include "WindowPort.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "ov.h"

// The two companion hooks start as the real process check and the real detached start, so
// HandleProgrameSet works without SetCompanionHooks.
UsbWindowStrategy::UsbWindowStrategy(OvInterface &ov)
    : m_ov(ov)
    , m_isProgramRunning([](const QString &name) { return ProcessList::IsProgramRunning(name); })
    , m_startDetached([](const QString &program, const QStringList &args) {
        return QProcess::startDetached(program, args);
    })
{
}

UsbWindowStrategy::~UsbWindowStrategy() = default;

NavigationMenuSpec UsbWindowStrategy::MenuSpec() const
{
    return NavigationMenuSpec::usb();
}

QFullSrnMark *UsbWindowStrategy::MakeScreenMark(QWidget *parent, IMarkHost *host)
{
    return new QFullSrnMark(parent, host);
}

void UsbWindowStrategy::StartCamera(WindowPort &port)
{
    m_port = &port;
    // The limit is inclusive: a reported maximum of 10000 leaves exposure usable, 10001 does not.
    port.SetExposureUsable(m_ov.GetVideoPropertyMax(3) <= 10000);
    const QInitFileSetting &settings = port.Settings();
    // The stored size, and for subtype 3 the stored output, are handed over before StartPreview.
    // With another subtype the interface keeps the output type it has.
    m_ov.SetSizeIndex(settings.videoSize);
    if (m_ov.GetSubtype() == 3)
        m_ov.SetOutputType(settings.videoOutPic);
    m_ov.StartPreview();
}

void UsbWindowStrategy::WheelMade()
{
    // Both connections are queued, so the slots run from the wheel's event loop even when a camera
    // thread emits the signal. They end by themselves when the wheel or the interface is
    // destroyed.
    QNavigationWidget *wheel = m_port->Wheel();
    if (!wheel)
        return;
    // A camera change refreshes the menu; the camera's record button records like the menu entry.
    connect(&m_ov, &OvInterface::DeviceChanged, wheel, &QNavigationWidget::ChangVideoDevFinished, Qt::QueuedConnection);
    connect(&m_ov, &OvInterface::OnBtnRecord, wheel, &QNavigationWidget::onVideoRec, Qt::QueuedConnection);
}

void UsbWindowStrategy::PagesMade()
{
    // The window is the panel's parent, while the bottom toolbar gets a plain pointer that Detach
    // must take back before the panel goes.
    m_panel = new QVideoPropertyChange(&m_port->Window(), &m_ov, &m_port->PropertyHost());
    m_panel->hide();
    if (QVideoWidget *page = m_port->VideoPage())
        page->GetDnToolbar()->SetPropertyPanel(m_panel);
}

void UsbWindowStrategy::Attach()
{
    // The model may be learnt only later, on any thread (its display name not readable yet): the
    // defaults are applied again then. Checked again after connecting, so none learnt between is lost.
    if (m_ov.GetModelPid().isEmpty()) {
        // Several emissions may already be queued when the first one runs. Disconnecting succeeds
        // for the first alone, and a call still queued after a disconnect finds the connection
        // gone and does nothing.
        m_modelWait = connect(&m_ov, &OvInterface::ModelKnown, this, [this] {
            if (disconnect(m_modelWait)) // once, though several threads may learn it
                ApplyStartDefaults();
        }, Qt::QueuedConnection);
        if (!m_ov.GetModelPid().isEmpty())
            disconnect(m_modelWait); // learnt meanwhile: applied below
    }
    // Runs even while the model is unknown, so the size and the picture mode need not wait for it;
    // a later ModelKnown repeats the whole step.
    ApplyStartDefaults();
    // With this object as context, the timer's call is dropped if the strategy is destroyed within
    // the five seconds.
    QTimer::singleShot(5000, this, &UsbWindowStrategy::HandleProgrameSet);
}

// May run twice, so each step sets a state outright instead of adding to one. The view angle is
// touched only for a portrait model; otherwise it stays as it was.
void UsbWindowStrategy::ApplyStartDefaults()
{
    if (!m_port)
        return;
    // A camera mounted upright shows its picture turned.
    if (m_ov.IsPortraitModel())
        m_port->SetViewAngle(90.0f);
    if (QVideoWidget *page = m_port->VideoPage()) {
        const int sizeIndex = m_ov.GetSizeIndex();
        // The popup and the page each hold the resolution step, so both get the same index, read
        // back from the interface and not from the settings.
        page->GetResolutionPopup()->StepIndex(sizeIndex);
        page->StepResolution(sizeIndex);
        // Output type 2 enables both the toolbar and the picture mode popup; with another type
        // both are disabled.
        const bool picMode = m_ov.GetOutputType() == 2;
        page->GetDnToolbar()->SetEnable(picMode);
        page->GetPicModePopup()->SetEnable(picMode);
    }
}

// The order matters: the model connection ends first, then the toolbar forgets the panel, and only
// then is the panel deleted. Deleting it here also removes it from its parent window, which
// therefore does not delete it again. A second call finds no port and returns.
void UsbWindowStrategy::Detach()
{
    disconnect(m_modelWait);
    if (!m_port)
        return;
    if (QVideoWidget *page = m_port->VideoPage())
        page->GetDnToolbar()->SetPropertyPanel(nullptr);
    delete m_panel;
    m_panel = nullptr;
    m_port = nullptr;
}

void UsbWindowStrategy::EnteringPage(ViewType viewType)
{
    // The windowed program keeps its bars beside the pages that hide it.
    if (m_port && (viewType == ViewType::Snap || viewType == ViewType::Desktop))
        m_port->PlaceToolBars();
}

void UsbWindowStrategy::PageShown(ViewType viewType)
{
    if (!m_port)
        return;
    switch (viewType) {
    // Returns early because the shared step after the switch would enable the camera entry again.
    // The next other page shown does that, unless a recording runs.
    case ViewType::Comparison:
        // The comparison page's panes choose their cameras themselves.
        if (QNavigationWidget *wheel = m_port->Wheel())
            wheel->EnableChangeDev(false);
        return;
    case ViewType::Directory:
        m_port->Window().setVisible(true);
        break;
    default:
        break;
    }
    EnableChangeDevUnlessRecording();
}

// Two recorders count: the wheel's own and the screen recorder frame. While either runs the entry
// is left as it is, not disabled. The caller has already checked m_port.
void UsbWindowStrategy::EnableChangeDevUnlessRecording()
{
    QNavigationWidget *wheel = m_port->Wheel();
    if (!wheel || wheel->m_recording != 0)
        return;
    if (QScreenRecRect *frame = m_port->RecorderFrame(); frame && frame->IsRecording())
        return;
    wheel->EnableChangeDev(true);
}

void UsbWindowStrategy::PlaceBars(const QRect &geometry)
{
    if (m_panel)
        m_panel->SetScreenRect(geometry);
}

void UsbWindowStrategy::SetAutoExposure(bool on)
{
    if (m_panel)
        m_panel->SetAutoExposure(on);
}

void UsbWindowStrategy::ResetVideoProperty()
{
    if (m_panel)
        m_panel->ResetProperty();
}

// ---------------------------------------------------------------- device events

void UsbWindowStrategy::HandleAddDev(const QString &idx)
{
    QVideoWidget *videoPage = m_port ? m_port->VideoPage() : nullptr;
    if (!videoPage)
        return;
    // The main camera comes first: its preview restarts only if the live view was active, and a
    // non-zero result ends the program.
    if (idx == m_ov.GetModelPid() && videoPage->GetVideoShow()->IsActive()) {
        if (m_ov.StartPreviewSize1(m_port->Settings().videoSize) != 0) {
            ovWriteInfo(1, "%s", "main camera did not restart after it came back; ending");
            m_port->Exit();
            return;
        }
    } else {
        const QList<QCamaraDevice *> *devices = m_ov.GetDeviceList();
        // Reopens the first listed device with this id and does nothing if none matches. A
        // negative argument picks the last resolution: with 6 of them, index 5.
        auto reopenFirst = [&](int sizeIndexFor) {
            for (QCamaraDevice *d : *devices) {
                if (d->GetPid() == idx) {
                    d->Reopen(sizeIndexFor >= 0 ? sizeIndexFor : d->GetResolutionCount() - 1);
                    return;
                }
            }
        };
        QAssisDevWidget *assist = m_port->AssistWindow();
        if (assist && assist->GetDevPid() == idx) {
            // A paused window reopens the camera at index 2, otherwise at its last resolution.
            reopenFirst(m_port->Paused() ? 2 : -1);
            return;
        }
        if (QVisualizer *comparison = m_port->ComparisonPage()) {
            for (QConstrastSigWidget *pane : comparison->Panes()) {
                QVideoShowWidget *view = pane->GetVideoShow();
                if (view->IsActive() && view->DevName() == idx) {
                    reopenFirst(2);
                    return;
                }
            }
        }
    }
    // Reached after a main camera restart, or when neither the assistant window nor an active
    // comparison pane was using the camera; those cases have returned above.
    if (idx == m_ov.GetAssistModelId())
        if (QNavigationWidget *wheel = m_port->Wheel())
            wheel->EnableAssistPreview(true);
}

void UsbWindowStrategy::HandleDeleteDve(const QString &strPid, bool recordingGoesOn)
{
    if (!m_port)
        return;
    if (strPid == m_ov.GetAssistModelId())
        if (QNavigationWidget *wheel = m_port->Wheel())
            wheel->EnableAssistPreview(false);
    // One box, shown without a loop of its own: a second modal box would lie under it and
    // take its clicks.
    m_port->ShowDeviceMessage(GetLangString(recordingGoesOn ? QStringLiteral("STRING_RecordCameraLeft")
                                                            : QStringLiteral("STRING_DevNoconect")));
}

// ---------------------------------------------------------------- companion program

void UsbWindowStrategy::SetCompanionHooks(std::function<bool(const QString &)> isRunning,
                                          std::function<bool(const QString &, const QStringList &)> startDetached)
{
    // Both must hold a callable, since HandleProgrameSet calls them unchecked and an empty
    // std::function throws.
    m_isProgramRunning = std::move(isRunning);
    m_startDetached = std::move(startDetached);
}

void UsbWindowStrategy::HandleProgrameSet()
{
    if (m_companionChecked)
        return;
    // Set before the attempt, so a failed start is not tried again by a later call.
    m_companionChecked = true;
    const QString name = QStringLiteral("Brenlo");
    if (m_isProgramRunning(name))
        return;
    // By absolute path from the program folder, no shell, no arguments.
    const QString program = QDir(ProgramPaths::ProgramFolder()).absoluteFilePath(QStringLiteral("Tovask/Brenlo"));
    // The file test comes first, so the start hook is not called for a missing or non-executable
    // file; both failures log the same line.
    if (!QFileInfo(program).isExecutable() || !m_startDetached(program, QStringList()))
        ovWriteInfo(3, "%s", "companion program not started");
}
