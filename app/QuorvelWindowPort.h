#pragma once
// The main window as its program strategy's port.
#include "WindowPort.h"

#include <QPointer>

class Quorvel;

class QuorvelWindowPort : public WindowPort
{
public:
    QuorvelWindowPort(Quorvel &window, PropertyPanelHost &propertyHost)
        : m_window(window)
        , m_propertyHost(propertyHost)
    {
    }

    QWidget &Window() override;
    QInitFileSetting &Settings() override;
    QNavigationWidget *Wheel() const override;
    QVideoWidget *VideoPage() const override;
    QVisualizer *ComparisonPage() const override;
    QSnapWidget *SnapPage() const override;
    QScreenRecRect *RecorderFrame() const override;
    QAssisDevWidget *AssistWindow() const override;
    PropertyPanelHost &PropertyHost() override { return m_propertyHost; }
    bool Paused() const override;
    void SetExposureUsable(bool usable) override;
    void SetViewAngle(float degrees) override;
    void PlaceToolBars() override;
    void ShowDeviceMessage(const QString &text) override;
    void Exit() override;
    void FollowCameraLink() override;

    // The parts it hands on, once they exist.
    void SetWheel(QNavigationWidget *wheel);
    void SetPages(QVideoWidget *video, QVisualizer *comparison, QSnapWidget *snap, QScreenRecRect *recorder);

private:
    Quorvel &m_window;
    PropertyPanelHost &m_propertyHost;
    QPointer<QNavigationWidget> m_wheel;
    QPointer<QVideoWidget> m_videoPage;
    QPointer<QVisualizer> m_comparisonPage;
    QPointer<QSnapWidget> m_snapPage;
    QPointer<QScreenRecRect> m_recorderFrame;
};
