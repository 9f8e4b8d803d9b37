/*
 * Connects the Wi-Fi link's reports to the window and runs the panel for changing the network name
 * and password. The owner must set m_port before PagesMade and Attach, which use it untested;
 * Detach takes everything down again. A panel button checks its input and sends a request, and the
 * camera's reply arrives later in ChangeWifiNameOrPasReult, where the new value is stored. Reports
 * on camera sizes go on to m_sizes, which exists between PagesMade and Detach.
 */
#include "WifiWindowStrategy.h"

#include "CommandIds.h"
#include "LangPackage.h"
#include "OvInterface.h"
#include "QChangeWifiWidget.h"
#include "QNavigationWidget.h"
#include "QSnapWidget.h"
#include "ResolutionFollower.h"
#include "QInitFileSetting.h"
#include "ScreenMetrics.h"
#include "UiServices.h"
#include "ViewType.h"
#include "WifiFullSrnMark.h"
#include "WifiPasswordStore.h"
#include "WindowPort.h"

#include <QWidget>

namespace {
// The camera refuses shorter passwords; the panel says so before anything is sent.
constexpr int kMinPasswordLength = 8;
}

WifiWindowStrategy::WifiWindowStrategy(OvInterface &ov, std::unique_ptr<SecretBackend> backend,
                                       std::chrono::milliseconds bound)
    : m_ov(ov)
    , m_store(std::make_unique<WifiPasswordStore>(std::move(backend), bound))
{
}

WifiWindowStrategy::~WifiWindowStrategy() = default;

NavigationMenuSpec WifiWindowStrategy::WifiMenu()
{
    using N = QNavigationWidget;
    using S = NavigationMenuSpec;
    NavigationMenuSpec spec;
    spec.entries = {N::RecordScreen, N::RecordVideo, S::Separator, N::WifiSettings,
                    N::Setting,      S::LanguageMenu, S::Separator, N::Exit};
    spec.startRightExtra = 0;
    spec.startBottom = 197;
    spec.pageClicksResetTools = false;
    spec.modalMenuAtCursor = true;
    spec.cameraMenuState = false;
    spec.logHideToolBarCaption = true;
    return spec;
}

QFullSrnMark *WifiWindowStrategy::MakeScreenMark(QWidget *parent, IMarkHost *host)
{
    return new WifiFullSrnMark(parent, host);
}

void WifiWindowStrategy::WheelMade()
{
    // The link's frame thread starts here; frames are dropped until the pages exist.
    m_ov.StartPreview();
}

void WifiWindowStrategy::PagesMade()
{
    // From the link's command thread.
    connect(&m_ov, &OvInterface::GetResolutionCount, this, &WifiWindowStrategy::HandlResolutionCount,
            Qt::QueuedConnection);
    connect(&m_ov, &OvInterface::GetResolutionIndex, this, &WifiWindowStrategy::HandlResolutionIndex,
            Qt::QueuedConnection);
    connect(&m_ov, &OvInterface::sendWifiNameOrPass, this, &WifiWindowStrategy::ChangeWifiNameOrPasReult,
            Qt::QueuedConnection);
    connect(&m_ov, &OvInterface::OutPicFail, this, &WifiWindowStrategy::HandlOutPicFail, Qt::QueuedConnection);
    connect(&m_ov, &OvInterface::wifiNoConnect, this, &WifiWindowStrategy::HandlwifiNoConnect, Qt::QueuedConnection);
    // The bottom bar learns the camera's place in its list once, a second from now.
    WindowPort *port = m_port;
    // Both lambdas hold their own copy of the port pointer, which clearing m_port does not touch;
    // Detach therefore destroys the follower before the port is given up.
    m_sizes = std::make_unique<ResolutionFollower>(
        m_ov, port->Router(), [port] { return port->PagesReady(); }, [port] { return port->Stepper(); });
    m_sizes->Start();
}

void WifiWindowStrategy::Attach()
{
    QInitFileSetting &settings = m_port->Settings();
    m_store->Start(settings.wifiPassFound);
    // Start takes the text by reference, so it is cleared after the call; cleared earlier, the
    // store would see an empty string and read the keyring instead.
    settings.wifiPassFound.clear();
}

void WifiWindowStrategy::Detach()
{
    // Reports still queued find nothing to do.
    disconnect(&m_ov, nullptr, this, nullptr);
    // Queued calls already posted can still run after the disconnect, which is why the handlers
    // below test m_sizes, m_panel or m_port.
    m_sizes.reset();
    m_panel.reset();
    m_port = nullptr;
}

// Refuses just one case, the snapshot page asked for while it is active; with no port or no
// snapshot page the answer is true.
bool WifiWindowStrategy::SwitchesTo(ViewType viewType) const
{
    // The snapshot page already showing: nothing to do.
    const QSnapWidget *snap = m_port ? m_port->SnapPage() : nullptr;
    return !(viewType == ViewType::Snap && snap && snap->IsActive());
}

void WifiWindowStrategy::EnteringPage(ViewType viewType)
{
    // The full-screen program comes back maximised on the pages that show it.
    if (m_port && m_port->VideoPage() && viewType != ViewType::Snap && viewType != ViewType::Desktop)
        m_port->Window().showMaximized();
}

void WifiWindowStrategy::SetWifi()
{
    if (!m_port)
        return;
    if (!m_panel) {
        // Built at the first call and then reused, so its text and status flags survive between
        // openings.
        m_panel = std::make_unique<QChangeWifiWidget>(m_port->Settings().wifiName, m_store->Password());
        connect(m_panel.get(), &QChangeWifiWidget::Rebootwifi, this, &WifiWindowStrategy::ChangeWifiNameOrPass);
        const QRect screen = GetScreenRect();
        m_panel->move((screen.width() - m_panel->width()) / 2, (screen.height() - m_panel->height()) / 2);
    }
    // A panel left open under the main window comes up again.
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

void WifiWindowStrategy::Refresh()
{
    // Callers have tested m_panel already.
    m_panel->update();
}

void WifiWindowStrategy::ChangeWifiNameOrPass(int nId)
{
    if (!m_panel)
        return;
    using P = QChangeWifiWidget;
    switch (nId) {
    case CommandIds::WifiSendName:
        if (m_panel->Name().isEmpty()) {
            // The reason is set last, so it is the status shown.
            m_panel->SetFlag(P::SendFailed, true);
            m_panel->SetFlag(P::NameEmpty, true);
            m_panel->SetFlag(P::NameChanged, false);
            m_panel->SetFlag(P::PassChanged, false);
            Refresh();
        } else {
            m_ov.SetWifiName(m_panel->Name());
        }
        break;
    case CommandIds::WifiSendPass:
        // A password of 7 characters is refused here, one of 8 is sent. Nothing is stored yet, as
        // the camera may still turn it down.
        if (m_panel->Password().size() < kMinPasswordLength) {
            m_panel->SetFlag(P::SendFailed, true);
            m_panel->SetFlag(P::PassTooShort, true);
            m_panel->SetFlag(P::PassChanged, false);
            m_panel->SetFlag(P::NameChanged, false);
            Refresh();
        } else {
            m_ov.SetWifiPass(m_panel->Password());
        }
        break;
    case CommandIds::WifiRemovePass:
        // An empty password stands for removal, so it skips the length check above.
        m_ov.SetWifiPass(QString());
        break;
    case CommandIds::WifiReboot:
        m_ov.RequestReboot();
        break;
    default:
        break;
    }
}

// Handles replies by type: 0 a failure, 1 a new name, 2 a new password, 4 a removed password, 5
// the warning alone. Type 3 and other values are ignored. A reply that comes before the panel
// exists or after Detach is dropped.
void WifiWindowStrategy::ChangeWifiNameOrPasReult(int type, const QString &sent)
{
    if (!m_panel || !m_port)
        return;
    using P = QChangeWifiWidget;
    auto warnWeak = [this] {
        UiServices::instance().warning(&m_port->Window(), GetLangString(QStringLiteral("STRING_TITLE")),
                                       GetLangString(QStringLiteral("STRING_WifiWeak")));
        // Closing the box activates the main window, which would cover the panel.
        if (m_panel && m_panel->isVisible()) {
            m_panel->raise();
            m_panel->activateWindow();
        }
    };
    switch (type) {
    case 0:
        m_panel->SetFlag(P::SendFailed, true);
        Refresh();
        break;
    case 1:
        m_panel->SetFlag(P::SendFailed, false);
        m_panel->SetFlag(P::NameChanged, true);
        m_panel->SetFlag(P::NameEmpty, false);
        m_panel->SetFlag(P::PassTooShort, false);
        // The name the camera took, not what the box holds by now.
        m_port->Settings().wifiName = sent;
        Refresh();
        break;
    case 2:
        m_panel->SetFlag(P::SendFailed, false);
        m_panel->SetFlag(P::PassChanged, true);
        m_panel->SetFlag(P::PassTooShort, false);
        m_panel->SetFlag(P::NameEmpty, false);
        // Keeps what was actually sent, since the box may have been edited meanwhile; the store
        // also writes it to the keyring unless that is absent.
        m_store->SetPassword(sent);
        Refresh();
        break;
    case 4:
        for (P::Status s : {P::SendFailed, P::PassChanged, P::PassTooShort, P::NameEmpty, P::NameChanged})
            m_panel->SetFlag(s, false);
        m_panel->SetFlag(P::PassRemoved, true);
        m_panel->ClearPassword();
        // Passing the empty value on lets it replace the old password in the keyring as well,
        // where one answers.
        m_store->SetPassword(QString());
        Refresh();
        // Comes last, so the panel and the store are up to date before the message box opens.
        warnWeak();
        break;
    case 5:
        warnWeak();
        break;
    default:
        break;
    }
}

void WifiWindowStrategy::HandlResolutionCount(int ncount)
{
    if (m_sizes)
        m_sizes->CountReported(ncount);
}

void WifiWindowStrategy::HandlResolutionIndex(int idx)
{
    if (m_sizes)
        m_sizes->IndexReported(idx);
}

void WifiWindowStrategy::timerGetResolutionIndextDown()
{
    if (m_sizes)
        m_sizes->PositionDue();
}

QTimer *WifiWindowStrategy::PositionTimer() const
{
    // Null before PagesMade and after Detach, so callers must test it.
    return m_sizes ? m_sizes->Timer() : nullptr;
}

void WifiWindowStrategy::HandlOutPicFail()
{
    // The message comes before Exit, so the user learns the reason first. m_port is tested
    // afterwards because Detach may have cleared it by the time this runs.
    UiServices::instance().programMessage(QMessageBox::Information, nullptr,
                                          GetLangString(QStringLiteral("STRING_OutPicErr")));
    if (m_port)
        m_port->Exit();
}

void WifiWindowStrategy::HandlwifiNoConnect()
{
    UiServices::instance().programMessage(QMessageBox::Information, nullptr,
                                          GetLangString(QStringLiteral("STRING_NoConnetWifi")));
    if (m_port)
        m_port->Exit();
}

void WifiWindowStrategy::GeometryChanged(const QRect &geometry)
{
    // An existing panel is centred again on each new geometry; without one there is nothing to
    // move, and SetWifi places a new panel itself.
    if (m_panel)
        m_panel->MoveToCentreOf(geometry);
}
