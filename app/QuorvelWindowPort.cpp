#include "QuorvelWindowPort.h"

#include "QMainWidget.h"
#include "Quorvel.h"

QWidget &QuorvelWindowPort::Window() { return m_window; }
QInitFileSetting &QuorvelWindowPort::Settings() { return m_window; }
QNavigationWidget *QuorvelWindowPort::Wheel() const { return m_window.navigation; }

QVideoWidget *QuorvelWindowPort::VideoPage() const
{
    return m_window.mainWidget ? m_window.mainWidget->videoPage : nullptr;
}

QVisualizer *QuorvelWindowPort::ComparisonPage() const
{
    return m_window.mainWidget ? m_window.mainWidget->presentPage : nullptr;
}

QSnapWidget *QuorvelWindowPort::SnapPage() const
{
    return m_window.mainWidget ? m_window.mainWidget->snapPage : nullptr;
}

QScreenRecRect *QuorvelWindowPort::RecorderFrame() const
{
    return m_window.mainWidget ? m_window.mainWidget->recorderFrame : nullptr;
}

QAssisDevWidget *QuorvelWindowPort::AssistWindow() const { return m_window.m_assisWidget; }
bool QuorvelWindowPort::Paused() const { return m_window.paused.load(); }
void QuorvelWindowPort::SetExposureUsable(bool usable) { m_window.exposureUsable = {usable, usable}; }
void QuorvelWindowPort::SetViewAngle(float degrees) { m_window.viewAngle = degrees; }
void QuorvelWindowPort::PlaceToolBars() { m_window.PlaceToolBars(); }
void QuorvelWindowPort::ShowDeviceMessage(const QString &text) { m_window.ShowDeviceMessage(text); }
void QuorvelWindowPort::Exit() { m_window.ExitSoft(1); }
void QuorvelWindowPort::FollowCameraLink() { m_window.FollowCameraLink(); }
