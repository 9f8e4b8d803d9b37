/*
 * Lets the annotation palette read and change tool settings and reach the main window without
 * holding either. Pen settings go to the pen store, apart from the width, which goes through the
 * window; the live view and the wheel are fetched from the window's parts at each call and skipped
 * when absent.
 */
#include "QuorvelMarkToolBarHost.h"

#include "PenStore.h"
#include "QNavigationWidget.h"
#include "QVideoShowWidget.h"
#include "Quorvel.h"
#include "WindowParts.h"

// The bare pointer carries no length, so the caller has to keep its index within the palette by
// other means.
const QColor *QuorvelMarkToolBarHost::GetPalette() const { return m_pens.Palette().data(); }

std::optional<int> QuorvelMarkToolBarHost::GetCurToolPaletteIndex() const
{
    const QToolPen *pen = m_pens.GetCurToolPen();
    // An empty result means the current tool has no pen, which keeps it apart from index 0, a real
    // palette entry.
    return pen ? std::optional<int>(pen->paletteIndex) : std::nullopt;
}

int QuorvelMarkToolBarHost::GetCurToolType() const { return m_pens.GetCurToolType(); }
void QuorvelMarkToolBarHost::SetCurToolType(int toolType) { m_pens.SetCurToolType(toolType); }

void QuorvelMarkToolBarHost::SetToolPenColor(int toolType, int paletteIndex)
{
    m_pens.SetToolPenColor(toolType, paletteIndex);
}

void QuorvelMarkToolBarHost::SetToolPenAlpha(int toolType, int alpha) { m_pens.SetToolPenAlpha(toolType, alpha); }
// Unlike colour, alpha and line style, the width is set through the window; writing it straight to
// the store would bypass what the window does with it.
void QuorvelMarkToolBarHost::SetToolPenWidth(int toolType, int width) { m_window.SetToolPenWidth(toolType, width); }
void QuorvelMarkToolBarHost::SetToolLineStyle(int toolType, int style) { m_pens.SetToolLineStyle(toolType, style); }

std::optional<QToolPen> QuorvelMarkToolBarHost::GetToolPen(int toolType) const
{
    const QToolPen *pen = m_pens.ToolPen(toolType);
    // The entry is copied, so changing the result leaves the store as it was; changes go through
    // the setters above.
    return pen ? std::optional<QToolPen>(*pen) : std::nullopt;
}

int QuorvelMarkToolBarHost::ToolButtonId(int toolType) const { return PenStore::ToolButtonId(toolType); }

void QuorvelMarkToolBarHost::UpdateScreenMarkLayers() { m_window.UpdateScreenMarkLayers(); }

void QuorvelMarkToolBarHost::SetLiveViewMode(ViewMode mode)
{
    if (QVideoShowWidget *view = m_parts.LiveView())
        view->SetMode(mode);
}

QRect QuorvelMarkToolBarHost::GetMainGeometry() const { return m_window.geometry(); }

void QuorvelMarkToolBarHost::HideNavigationeWdget(bool hide)
{
    if (QNavigationWidget *wheel = m_parts.Wheel())
        wheel->HideNavigationeWdget(hide);
}
