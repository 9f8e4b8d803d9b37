#include "QuorvelWindowPort.h"

#include "QNavigationWidget.h"
#include "QScreenRecRect.h"
#include "QSnapWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "Quorvel.h"

QWidget &QuorvelWindowPort::Window() { return m_window; }
QInitFileSetting &QuorvelWindowPort::Settings() { return m_window; }
QNavigationWidget *QuorvelWindowPort::Wheel() const { return m_wheel; }
QVideoWidget *QuorvelWindowPort::VideoPage() const { return m_videoPage; }
QVisualizer *QuorvelWindowPort::ComparisonPage() const { return m_comparisonPage; }
QSnapWidget *QuorvelWindowPort::SnapPage() const { return m_snapPage; }
QScreenRecRect *QuorvelWindowPort::RecorderFrame() const { return m_recorderFrame; }

void QuorvelWindowPort::SetWheel(QNavigationWidget *wheel) { m_wheel = wheel; }

void QuorvelWindowPort::SetPages(QVideoWidget *video, QVisualizer *comparison, QSnapWidget *snap,
                                 QScreenRecRect *recorder)
{
    m_videoPage = video;
    m_comparisonPage = comparison;
    m_snapPage = snap;
    m_recorderFrame = recorder;
}

QAssisDevWidget *QuorvelWindowPort::AssistWindow() const { return m_window.m_assisWidget; }
bool QuorvelWindowPort::Paused() const { return m_window.paused.load(); }
void QuorvelWindowPort::SetExposureUsable(bool usable) { m_window.exposureUsable = {usable, usable}; }
void QuorvelWindowPort::SetViewAngle(float degrees) { m_window.viewAngle = degrees; }
void QuorvelWindowPort::PlaceToolBars() { m_window.PlaceToolBars(); }
void QuorvelWindowPort::ShowDeviceMessage(const QString &text) { m_window.ShowDeviceMessage(text); }
void QuorvelWindowPort::Exit() { m_window.ExitSoft(1); }
void QuorvelWindowPort::FollowCameraLink() { m_window.FollowCameraLink(); }
