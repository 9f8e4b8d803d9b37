#pragma once

#include "IMarkToolBarHost.h"

class PenStore;
class Quorvel;
class WindowParts;

// The main window as the annotation palette sees it: the pen store and palette, its
// geometry, its screen annotation layers, the video page's live view and the wheel.
class QuorvelMarkToolBarHost : public IMarkToolBarHost
{
public:
    QuorvelMarkToolBarHost(Quorvel &window, PenStore &pens, const WindowParts &parts)
        : m_window(window), m_pens(pens), m_parts(parts)
    {
    }

    const QColor *GetPalette() const override;
    std::optional<int> GetCurToolPaletteIndex() const override;

    int GetCurToolType() const override;
    void SetCurToolType(int toolType) override;
    void SetToolPenColor(int toolType, int paletteIndex) override;
    void SetToolPenAlpha(int toolType, int alpha) override;
    void SetToolPenWidth(int toolType, int width) override;
    void SetToolLineStyle(int toolType, int style) override;
    std::optional<QToolPen> GetToolPen(int toolType) const override;
    int ToolButtonId(int toolType) const override;

    void UpdateScreenMarkLayers() override;
    void SetLiveViewMode(ViewMode mode) override;
    QRect GetMainGeometry() const override;
    void HideNavigationeWdget(bool hide) override;

private:
    Quorvel &m_window;
    PenStore &m_pens;
    const WindowParts &m_parts;
};
