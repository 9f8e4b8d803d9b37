/*
 * Gives the program strategy the main window, its parts and a few of its values through one narrow
 * interface. The part getters pass on whatever the window holds at that moment, null included, so
 * the strategy has to test them.
 */
#include "QuorvelWindowPort.h"

#include "Quorvel.h"
#include "WindowParts.h"

QWidget &QuorvelWindowPort::Window() { return m_window; }
// The window itself serves as the settings object, so this and Window() refer to the same
// instance.
QInitFileSetting &QuorvelWindowPort::Settings() { return m_window; }
QNavigationWidget *QuorvelWindowPort::Wheel() const { return m_parts.Wheel(); }
QVideoWidget *QuorvelWindowPort::VideoPage() const { return m_parts.VideoPage(); }
QVisualizer *QuorvelWindowPort::ComparisonPage() const { return m_parts.ComparisonPage(); }
QSnapWidget *QuorvelWindowPort::SnapPage() const { return m_parts.SnapPage(); }
QScreenRecRect *QuorvelWindowPort::RecorderFrame() const { return m_parts.RecorderFrame(); }
QAssisDevWidget *QuorvelWindowPort::AssistWindow() const { return m_parts.AssistWindow(); }
bool QuorvelWindowPort::Paused() const { return m_window.Values().paused.load(); }
// Sets both exposure flags together; after false, the navigation host reads false for index 0 and
// for index 1.
void QuorvelWindowPort::SetExposureUsable(bool usable) { m_window.EditValues().exposureUsable = {usable, usable}; }
// Stored as a float; recordings read the same angle through Whole().
void QuorvelWindowPort::SetViewAngle(float degrees) { m_window.EditValues().viewAngle.Set(degrees); }
void QuorvelWindowPort::PlaceToolBars() { m_window.PlaceToolBars(); }
void QuorvelWindowPort::ShowDeviceMessage(const QString &text) { m_window.ShowDeviceMessage(text); }
void QuorvelWindowPort::Exit() { m_window.ExitSoft(1); }
FrameRouter &QuorvelWindowPort::Router() { return m_window.Router(); }
bool QuorvelWindowPort::PagesReady() const { return m_window.State().pagesReady.load(); }
ResolutionStepper *QuorvelWindowPort::Stepper() const { return m_window.Stepper(); }
