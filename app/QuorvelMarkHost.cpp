/*
 * Answers the annotation layers by passing each request to its holder: pens and current tool to
 * the pen store, palette, wheel and video page to the window's parts, the rest to the main window.
 * Parts are fetched again at each call and tested for null, so a layer may ask while a part does
 * not exist and gets a neutral answer or no action.
 */
#include "QuorvelMarkHost.h"

#include "CommandIds.h"
#include "PenStore.h"
#include "QNavigationWidget.h"
#include "Quorvel.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QWinMarkToolBar.h"
#include "WindowParts.h"

// The window is kept as a plain pointer and used without a null test, so it must be given and must
// outlive this host, as must pens and parts.
QuorvelMarkHost::QuorvelMarkHost(Quorvel *window, PenStore &pens, const WindowParts &parts)
    : m_window(window)
    , m_pens(pens)
    , m_parts(parts)
{
}

int QuorvelMarkHost::GetCurBtnID() const
{
    const QWinMarkToolBar *bar = m_parts.MarkToolBar();
    // Without a palette the layers are told that the select button is current.
    return bar ? bar->GetCurBtnID() : CommandIds::MarkSelect;
}

int QuorvelMarkHost::GetCurToolType() const
{
    return m_pens.GetCurToolType();
}

void QuorvelMarkHost::SetCurToolType(int type)
{
    m_pens.SetCurToolType(type);
}

int QuorvelMarkHost::ToolIndex(int toolType) const
{
    return PenStore::ToolIndex(toolType);
}

int QuorvelMarkHost::GetToolMarkType(int toolType) const
{
    return m_window->GetToolMarkType(toolType);
}

QPen QuorvelMarkHost::GetToolPen(int toolType) const
{
    const QToolPen *entry = m_pens.ToolPen(toolType);
    // Hands out a copy; a tool with no entry gets Qt's default pen, solid black and 1 wide.
    return entry ? entry->pen : QPen();
}

int QuorvelMarkHost::LiveZoomPercent() const
{
    // The eraser's width follows the video page's live view (the screen layers draw at 100).
    const QVideoWidget *page = m_parts.VideoPage();
    if (!page || !page->GetView())
        return 100;
    return page->GetView()->GetZoom();
}

ViewType QuorvelMarkHost::CurViewType() const
{
    return m_window->State().m_CurViewType.load();
}

QPoint QuorvelMarkHost::MainWindowOrigin() const
{
    // geometry() leaves out the window frame, so under a 30-pixel title bar this point lies 30
    // below the frame's top.
    return m_window->geometry().topLeft();
}

void QuorvelMarkHost::HidePalettePopups()
{
    if (QWinMarkToolBar *bar = m_parts.MarkToolBar())
        bar->HidePopups();
}

void QuorvelMarkHost::KeepToolbarsOnTop(QPoint p)
{
    // The wheel is only raised: activating it here would take the keyboard from a text
    // mark being typed on the surface that called.
    if (QNavigationWidget *wheel = m_parts.Wheel())
        wheel->raise();
    if (QWinMarkToolBar *bar = m_parts.MarkToolBar())
        bar->KeepOnTop(p);
}

void QuorvelMarkHost::RaiseToolbars()
{
    if (QNavigationWidget *wheel = m_parts.Wheel())
        wheel->raise();
    // Raised last, so the palette ends above the wheel where the two overlap.
    if (QWinMarkToolBar *bar = m_parts.MarkToolBar())
        bar->raise();
}

void QuorvelMarkHost::ShowMainMaximized()
{
    m_window->showMaximized();
}

void QuorvelMarkHost::UpdateScreenMarkLayersByTool()
{
    m_window->UpdateScreenMarkLayersByTool();
}

void QuorvelMarkHost::ToggleZoomViewer()
{
    m_window->ToggleZoomViewer();
}

void QuorvelMarkHost::CaptureDesktop()
{
    m_window->slot_scan2();
}
