/*
 * Carries out what the navigation wheel asks for by handing it to the main window, its strategy,
 * the device interface or one of the pages. Pages and tool windows are fetched from the window's
 * parts at each call, and a request to one that does not exist is dropped or answered with a
 * default. Resolution requests go to the window's stepper first, and to the video page or the
 * device when there is none. Changing camera takes two steps: ShowCameraChooser opens the dialog,
 * and the dialog's signal leads to ChangVideoDevVBegin, which switches the device.
 */
#include "QuorvelNavigationHost.h"

#include "CommandIds.h"
#include "OvInterface.h"
#include "QAssisDevWidget.h"
#include "QChangeVideoWidget.h"
#include "QDirectoryWidget.h"
#include "QDirTreeWidget.h"
#include "QNavigationWidget.h"
#include "QResolutionWidget.h"
#include "QScreenRecRect.h"
#include "Quorvel.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "QWindDnToolbar.h"
#include "ResolutionStepper.h"
#include "ScreenMetrics.h"
#include "WindowParts.h"
#include "WindowStrategy.h"

#include <mutex>

void QuorvelNavigationHost::switchToVideo() { m_window.switchToVideo(); }
void QuorvelNavigationHost::switchToPresent() { m_window.switchToPresent(); }
void QuorvelNavigationHost::switchToSnap() { m_window.switchToSnap(); }
void QuorvelNavigationHost::switchToDesktop() { m_window.switchToDesktop(); }
void QuorvelNavigationHost::switchToDirectory() { m_window.switchToDirectory(); }
void QuorvelNavigationHost::ExitSystem() { m_window.ExitSystem(); }
void QuorvelNavigationHost::ExitSoft(int flag) { m_window.ExitSoft(flag); }
void QuorvelNavigationHost::SetPath() { m_window.SetPath(); }
void QuorvelNavigationHost::ShowAboutDlg() { m_window.ShowAboutDlg(); }
void QuorvelNavigationHost::slot_scan2() { m_window.slot_scan2(); }
void QuorvelNavigationHost::slot_barcode() { m_window.slot_barcode(); }
void QuorvelNavigationHost::slot_findError() { m_window.slot_findError(); }
// Like automatic exposure and the property reset further down, this goes to the window's strategy
// and not to the device interface, so a change in what it does belongs there.
void QuorvelNavigationHost::SetWifi() { m_window.Strategy().SetWifi(); }

bool QuorvelNavigationHost::GetExposureFlag(int index) const
{
    // There are two flags, 0 and 1. The range is tested first, so -1 or 2 gives false without
    // touching the array.
    return index >= 0 && index < 2 && m_window.Values().exposureUsable[static_cast<size_t>(index)];
}

void QuorvelNavigationHost::SetExposureFlag(int index, bool on)
{
    // An index out of range is ignored, in line with the false GetExposureFlag returns for it.
    if (index >= 0 && index < 2)
        m_window.EditValues().exposureUsable[static_cast<size_t>(index)] = on;
}

void QuorvelNavigationHost::SetLanguageIndex(int index) { m_window.lanuage = index; }

QVideoWidget *QuorvelNavigationHost::VideoPage() const
{
    return m_parts.VideoPage();
}

ViewMode QuorvelNavigationHost::GetLiveViewMode() const
{
    QVideoWidget *page = VideoPage();
    // With no video page the mode reads as Move.
    return page ? page->GetVideoShow()->GetMode() : ViewMode::Move;
}

void QuorvelNavigationHost::PostVideoCommand(int id)
{
    if (QVideoWidget *page = VideoPage())
        page->HandleBtnInd(id);
}

void QuorvelNavigationHost::ResetBottomBarState()
{
    // The page can exist without a bottom bar, so both are tested before the bar is used.
    if (QVideoWidget *page = VideoPage(); page && page->GetDnToolbar())
        page->GetDnToolbar()->OnBtState(CommandIds::None);
}

void QuorvelNavigationHost::SetCameraBtnsEnable(bool on)
{
    // A bar with a resolution stepper keeps its other buttons while recording.
    if (m_window.Stepper())
        return;
    if (QVideoWidget *page = VideoPage(); page && page->GetDnToolbar())
        page->GetDnToolbar()->SetCameraBtnsEnable(on);
}

void QuorvelNavigationHost::SetResolutionPopupEnable(bool on)
{
    // The stepper stands for the resolution pop-up: off while recording, back on only
    // when there is more than one size (the wheel asks with the count).
    if (ResolutionStepper *stepper = m_window.Stepper()) {
        stepper->SetEnable(on);
        // With a stepper the page's own pop-up is left as it is.
        return;
    }
    if (QVideoWidget *page = VideoPage(); page && page->GetResolutionPopup())
        page->GetResolutionPopup()->setEnabled(on);
}

int QuorvelNavigationHost::GetResolutionCount() const
{
    // Asks the same control that SetResolutionPopupEnable switches, so the count and the control
    // it enables belong together.
    if (const ResolutionStepper *stepper = m_window.Stepper())
        return stepper->ResolutionCount();
    return m_ov.QueryResolutionCount();
}

void QuorvelNavigationHost::RepaintBottomBar()
{
    if (QVideoWidget *page = VideoPage(); page && page->GetDnToolbar())
        page->GetDnToolbar()->update();
}

bool QuorvelNavigationHost::IsDeviceRemoved() const
{
    return m_ov.IsDeviceRemoved();
}

int QuorvelNavigationHost::GetAssistDeviceCount() const
{
    return m_ov.GetAssistDeviceCount();
}

bool QuorvelNavigationHost::IsFocusSupported() const
{
    return m_ov.IsFocusSupported();
}

int QuorvelNavigationHost::GetOutputType() const
{
    return m_ov.GetOutputType();
}

QString QuorvelNavigationHost::PictureFolder() const
{
    return m_window.WorkFolder();
}

bool QuorvelNavigationHost::StartRecord(const QString &fileName)
{
    return m_ov.StartRecord(fileName);
}

bool QuorvelNavigationHost::StopRecord()
{
    return m_ov.StopRecord();
}

void QuorvelNavigationHost::SetAutoFocus(bool on)
{
    m_ov.SetAutoFocus(on);
}

long QuorvelNavigationHost::GetExposureMax()
{
    return m_ov.GetVideoPropertyMax(3);
}

void QuorvelNavigationHost::SetAutoExposure(bool on)
{
    m_window.Strategy().SetAutoExposure(on);
}

bool QuorvelNavigationHost::IsScreenRecording() const
{
    const QScreenRecRect *frame = m_parts.RecorderFrame();
    // No recorder frame counts as not recording.
    return frame && frame->IsRecording();
}

void QuorvelNavigationHost::ShowScreenRecorder()
{
    if (QScreenRecRect *frame = m_parts.RecorderFrame())
        frame->show();
}

bool QuorvelNavigationHost::StopScreenRecord()
{
    if (!IsScreenRecording())
        return false;
    // IsScreenRecording has just returned true, which needs a frame, so the pointer is used
    // without another test. A false result can therefore mean that nothing was recording or that
    // StopRecord itself returned false.
    return m_parts.RecorderFrame()->StopRecord();
}

void QuorvelNavigationHost::SetBottomBarVisible(bool on)
{
    if (QVideoWidget *page = VideoPage(); page && page->GetDnToolbar())
        page->GetDnToolbar()->setVisible(on);
}

// window.Pens() is called during construction, so the window's pen store has to exist before this
// host is built.
QuorvelNavigationHost::QuorvelNavigationHost(Quorvel &window, OvInterface &ov, const WindowParts &parts)
    : m_window(window), m_ov(ov), m_parts(parts), m_markToolBarHost(window, window.Pens(), parts)
{
}

// Defaulted here and not in the header because deleting the chooser needs the full
// QChangeVideoWidget type, which the header only declares.
QuorvelNavigationHost::~QuorvelNavigationHost() = default;

void QuorvelNavigationHost::ShowCameraChooser()
{
    // The dialog is built and wired once, then reused. Connecting on each call instead would make
    // one choice run ChangVideoDevVBegin several times.
    if (!m_devChooser) {
        m_devChooser = std::make_unique<QChangeVideoWidget>(nullptr, 0, m_ov.GetDeviceList());
        QObject::connect(m_devChooser.get(), &QChangeVideoWidget::OpenningVideo,
                         [this](int n) { ChangVideoDevVBegin(n); });
        // The wheel is looked up when the callback runs, so it may appear or go after the chooser
        // was built.
        m_devChooser->SetKeepOnTop([this] {
            if (QNavigationWidget *wheel = m_parts.Wheel())
                wheel->KeepOnTop(QPoint(0, 0));
        });
        const QRect screen = GetScreenRect();
        // Half the spare space on each axis centres the dialog: a 600 by 400 chooser on a 1920 by
        // 1080 screen goes to (660, 340). This happens on the first call, so a dialog the user has
        // moved is not centred again.
        m_devChooser->move((screen.width() - m_devChooser->width()) / 2,
                           (screen.height() - m_devChooser->height()) / 2);
        m_devChooser->setModal(true);
    }
    m_devChooser->show();
}

void QuorvelNavigationHost::ChangVideoDevVBegin(int nDevId)
{
    // A negative number means no row was chosen. The chooser is tested too, because this method is
    // public and can be called before the dialog was ever built.
    if (nDevId < 0 || !m_devChooser)
        return;
    // The row's camera as the chooser knew it, wherever it stands in the list now.
    QCamaraDevice *d = m_devChooser->DeviceAt(nDevId);
    const QList<QCamaraDevice *> *list = m_ov.GetDeviceList();
    // The row number is not a device index: if row 2's camera has moved up to position 1 since the
    // chooser listed it, 1 is what the device interface needs. A camera that has left the list
    // gives -1 and the switch is dropped.
    const int index = d && list ? int(list->indexOf(d)) : -1;
    if (index < 0)
        return;
    // Checked with the current index, not the row. Without a comparison page there is no pane to
    // conflict with.
    QVisualizer *present = m_parts.ComparisonPage();
    if (present && present->IsDeviceShown(index))
        return;
    m_ov.ChangeDevice(index);
}

void QuorvelNavigationHost::ShowAssistantWindow()
{
    if (QAssisDevWidget *assist = m_parts.AssistWindow()) {
        // An existing window is reused, and shown only if its device opens.
        if (assist->OpenDevice())
            assist->show();
        return;
    }
    // A first assistant window needs the main camera open; an existing one, handled above, is not
    // held to this.
    if (!m_ov.IsMainCameraOpen())
        return;
    // Built aside, then published to the frame routers.
    m_window.SetAssistWindow(new QAssisDevWidget(nullptr, &m_ov, m_window.GetAssistHost()));
}

void QuorvelNavigationHost::ResetVideoProperty()
{
    m_window.Strategy().ResetVideoProperty();
}

void QuorvelNavigationHost::ChangeOutputType(int type)
{
    if (QVideoWidget *page = VideoPage())
        page->ChangeOutputType(type);
}

void QuorvelNavigationHost::DirectorySetLanguage(int index)
{
    if (QDirectoryWidget *page = m_parts.DirectoryPage())
        page->setLanguage(index);
}

void QuorvelNavigationHost::DirectoryRetranslateMenu()
{
    // The directory page may exist without its tree, so both are tested.
    if (QDirectoryWidget *page = m_parts.DirectoryPage(); page && page->tree())
        page->tree()->retranslateMenu();
}
