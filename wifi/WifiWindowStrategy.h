#pragma once
// The Wi-Fi program's additions to the main window: the wheel's short menu, the link's start
// once the wheel exists, its reports (size list and position, command results, failures)
// once the pages exist, the full-screen pages, the camera's Wi-Fi panel with its field checks,
// and the password store. The settings keep the Wi-Fi name; the password lives in the store,
// never in the file.
#include "WindowStrategy.h"

#include <QObject>

#include <chrono>
#include <memory>

class OvInterface;
class QChangeWifiWidget;
class QTimer;
class ResolutionFollower;
class SecretBackend;
class WifiPasswordStore;

class WifiWindowStrategy : public QObject, public WindowStrategy
{
    Q_OBJECT
public:
    // ov: the device interface over the Wi-Fi link, which outlives the strategy. backend: where
    // the password is kept between runs; bound: how long a keyring answer is awaited.
    WifiWindowStrategy(OvInterface &ov, std::unique_ptr<SecretBackend> backend,
                       std::chrono::milliseconds bound = std::chrono::seconds(10));
    ~WifiWindowStrategy() override;

    // The wheel's menu of the Wi-Fi program.
    static NavigationMenuSpec WifiMenu();

    NavigationMenuSpec MenuSpec() const override { return WifiMenu(); }
    QFullSrnMark *MakeScreenMark(QWidget *parent, IMarkHost *host) override;
    void StartCamera(WindowPort &port) override { m_port = &port; }
    void WheelMade() override;
    void PagesMade() override;
    void Attach() override;
    void Detach() override;
    bool SwitchesTo(ViewType viewType) const override;
    void EnteringPage(ViewType viewType) override;
    void PageShown(ViewType) override {}
    void SetWifi() override;
    void GeometryChanged(const QRect &geometry) override;

    // The panel's commands and the link's reports of them; `sent`: the name or password the
    // finished command carried.
    void ChangeWifiNameOrPass(int nId);
    void ChangeWifiNameOrPasReult(int type, const QString &sent);
    // The camera's size list and position, asked for a second after the pages exist.
    void HandlResolutionCount(int ncount);
    void HandlResolutionIndex(int idx);
    void timerGetResolutionIndextDown();
    // Null until the pages exist.
    QTimer *PositionTimer() const;
    // Link failures: a box, then the exit.
    void HandlOutPicFail();
    void HandlwifiNoConnect();

    // Null until the first SetWifi.
    QChangeWifiWidget *Panel() const { return m_panel.get(); }
    WifiPasswordStore &Passwords() const { return *m_store; }

private:
    void Refresh();

    OvInterface &m_ov;
    WindowPort *m_port = nullptr;
    std::unique_ptr<WifiPasswordStore> m_store;
    std::unique_ptr<QChangeWifiWidget> m_panel; // a window of its own
    std::unique_ptr<ResolutionFollower> m_sizes;
};
