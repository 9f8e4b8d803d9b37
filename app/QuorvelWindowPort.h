/*
 * Declares the strategy's view of the main window, which lets a strategy work against WindowPort
 * without knowing the window's class.
 */
#pragma once
// The main window as its program strategy's port.
#include "WindowPort.h"

class Quorvel;
class WindowParts;

class QuorvelWindowPort : public WindowPort
{
public:
    // The three arguments are kept as references and must outlive the port.
    QuorvelWindowPort(Quorvel &window, const WindowParts &parts, PropertyPanelHost &propertyHost)
        : m_window(window)
        , m_parts(parts)
        , m_propertyHost(propertyHost)
    {
    }

    QWidget &Window() override;
    QInitFileSetting &Settings() override;
    // This and the other pointer getters do not pass on ownership.
    QNavigationWidget *Wheel() const override;
    QVideoWidget *VideoPage() const override;
    QVisualizer *ComparisonPage() const override;
    QSnapWidget *SnapPage() const override;
    QScreenRecRect *RecorderFrame() const override;
    QAssisDevWidget *AssistWindow() const override;
    // Comes from the constructor, not from the window, so whoever builds the port decides which
    // host is used.
    PropertyPanelHost &PropertyHost() override { return m_propertyHost; }
    FrameRouter &Router() override;
    bool PagesReady() const override;
    ResolutionStepper *Stepper() const override;
    bool Paused() const override;
    // One value for both exposure flags; they cannot be set apart through this port.
    void SetExposureUsable(bool usable) override;
    void SetViewAngle(float degrees) override;
    void PlaceToolBars() override;
    void ShowDeviceMessage(const QString &text) override;
    void Exit() override;

private:
    Quorvel &m_window;
    const WindowParts &m_parts;
    PropertyPanelHost &m_propertyHost;
};
