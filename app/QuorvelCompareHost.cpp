/*
 * Answers the comparison page from the window's current values, the device interface and the parts
 * set, and sends the commands of a pane to the window's own methods. The only value stored here is
 * the number of panes showing the main camera, which the page sets and reads back. Views and
 * toolbars are looked up at each call; a missing one gives an empty answer or makes the call do
 * nothing.
 */
#include "QuorvelCompareHost.h"

#include "FrameRouter.h"

#include "BuildTraits.h"
#include "OvInterface.h"
#include "QAssisDevWidget.h"
#include "QNavigationWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QWinMarkToolBar.h"
#include "Quorvel.h"
#include "VideoHost.h"
#include "WindowParts.h"

#include <QPen>

ViewType QuorvelCompareHost::CurViewType() const { return m_window.State().m_CurViewType.load(); }

QString QuorvelCompareHost::MainCameraName() const
{
    const QVideoShowWidget *view = m_parts.LiveView();
    // Before the live view is made the name is empty, so a caller must not take an empty name for
    // a camera.
    return view ? view->DevName() : QString();
}

int QuorvelCompareHost::MainCameraPanes() const { return m_mainCameraPanes; }
void QuorvelCompareHost::SetMainCameraPanes(int n) { m_mainCameraPanes = n; }

QString QuorvelCompareHost::AssistWindowModelId() const
{
    const QAssisDevWidget *assist = m_parts.AssistWindow();
    // An empty string also stands for a missing window; AssistWindowOpened tells that case from a
    // window whose camera gives no id.
    return assist ? assist->GetDevPid() : QString();
}

// The assistant window opens its camera as it is made: while it exists it holds it.
bool QuorvelCompareHost::AssistWindowOpened() const { return m_parts.AssistWindow() != nullptr; }

const QList<QCamaraDevice *> *QuorvelCompareHost::DeviceList() const
{
    return m_ov.GetDeviceList();
}

void QuorvelCompareHost::CaptureToFile(const QString &path, int angle)
{
    m_ov.CaptureToFile(path, false, QRect(0, 0, 0, 0), false, angle, 0);
}

float QuorvelCompareHost::ViewAngle() const { return m_window.Values().viewAngle.Degrees(); }
QString QuorvelCompareHost::NewSaveFileName() { return m_window.NewSaveFileName(); }
QString QuorvelCompareHost::PictureFolder() const { return m_window.WorkFolder(); }
QString QuorvelCompareHost::SaveFolder() const { return m_window.Values().saveFolder; }
// For a top-level window geometry() is in screen coordinates and leaves out the title bar and
// frame.
QRect QuorvelCompareHost::MainGeometry() const { return m_window.geometry(); }
int QuorvelCompareHost::GetCurToolType() const { return m_window.Pens().GetCurToolType(); }
// The choice goes into the window's one pen store, so it holds for the other surfaces that use
// that store, not just for the pane.
void QuorvelCompareHost::SetCurToolType(int type) { m_window.Pens().SetCurToolType(type); }
int QuorvelCompareHost::GetToolMarkType(int toolType) const { return m_window.GetToolMarkType(toolType); }

int QuorvelCompareHost::GetToolPenWidth(int toolType) const
{
    const QPen *pen = m_window.Pens().GetToolPen(toolType);
    // A tool without a pen counts as 1 wide. Zero would not do as a fallback, because Qt draws a
    // pen of width 0 as a cosmetic line that ignores scaling.
    return pen ? pen->width() : 1;
}

// This slot also reports a successful save to the video page, even when the scan was asked for
// from a pane.
void QuorvelCompareHost::SlotDesktopScan() { m_window.slot_scan2(); }

// The same viewer as the video page's: it captures the main camera, whatever the pane shows.
void QuorvelCompareHost::OpenZoomViewer() { m_window.ToggleZoomViewer(); }

void QuorvelCompareHost::KeepToolbarsOnTop()
{
    // Raises the wheel alone, whereas the browser host also brings up the screen layers and the
    // annotation toolbar.
    if (QNavigationWidget *wheel = m_parts.Wheel())
        wheel->KeepOnTop(QPoint(0, 0));
}

bool QuorvelCompareHost::IsPortraitCamera() const
{
    return m_ov.IsPortraitModel();
}

void QuorvelCompareHost::HideVideoPagePopups()
{
    if (QVideoWidget *page = m_parts.VideoPage())
        page->HidePopups();
}

void QuorvelCompareHost::OpenInDirectoryPage(const QString &folder, const QString &file)
{
    // The pane's tip links do what the video page's do: the folder, and the picture in the viewer.
    m_window.GetVideoHost()->OpenInDirectoryPage(folder, file);
}

IMarkHost *QuorvelCompareHost::GetMarkHost() const
{
    return m_window.GetMarkHost();
}

void QuorvelCompareHost::SetFrameProcessingOn(bool on)
{
    m_ov.SetFrameProcessingOn(on);
}

PaneBinding *QuorvelCompareHost::CameraBinding()
{
    // The binding belongs to the window's router. Where the build traits leave bindComparisonPane
    // off the result is null, and the caller has to manage without a binding.
    return BuildTraits::current().bindComparisonPane ? &m_window.Router().Binding() : nullptr;
}

FrameRouter *QuorvelCompareHost::Router()
{
    return &m_window.Router();
}
