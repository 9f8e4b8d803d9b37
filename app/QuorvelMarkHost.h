#pragma once

#include "IMarkHost.h"

class PenStore;
class Quorvel;
class WindowParts;

// The main window as the annotation layers (live view and screen) see it.
class QuorvelMarkHost : public IMarkHost
{
public:
    // parts: the wheel and its palette, which the layers keep on top, and the video page
    // whose zoom the eraser follows.
    QuorvelMarkHost(Quorvel *window, PenStore &pens, const WindowParts &parts);

    int GetCurBtnID() const override;
    int GetCurToolType() const override;
    void SetCurToolType(int type) override;
    int ToolIndex(int toolType) const override;
    int GetToolMarkType(int toolType) const override;
    QPen GetToolPen(int toolType) const override;
    int LiveZoomPercent() const override;
    ViewType CurViewType() const override;
    QPoint MainWindowOrigin() const override;
    void HidePalettePopups() override;
    void KeepToolbarsOnTop(QPoint p) override;
    void RaiseToolbars() override;
    void ShowMainMaximized() override;
    void UpdateScreenMarkLayersByTool() override;
    void ToggleZoomViewer() override;
    void CaptureDesktop() override;

private:
    Quorvel *m_window;
    PenStore &m_pens;
    const WindowParts &m_parts;
};
