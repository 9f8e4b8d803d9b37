#pragma once

#include "IMarkHost.h"

class PenStore;
class Quorvel;

// The main window as the annotation layers (live view and screen) see it.
class QuorvelMarkHost : public IMarkHost
{
public:
    QuorvelMarkHost(Quorvel *window, PenStore &pens) : m_window(window), m_pens(pens) {}

    int GetCurBtnID() const override;
    int GetCurToolType() const override;
    void SetCurToolType(int type) override;
    int ToolIndex(int toolType) const override;
    int GetToolMarkType(int toolType) const override;
    QPen GetToolPen(int toolType) const override;
    int LiveZoomPercent() const override;
    int CurViewType() const override;
    QPoint MainWindowOrigin() const override;
    bool HidePalettePopups() override;
    void KeepToolbarsOnTop(QPoint p) override;
    void RaiseToolbars() override;
    void ShowMainMaximized() override;
    void UpdateScreenMarkLayersByTool() override;
    void ToggleZoomViewer() override;
    void CaptureDesktop() override;

private:
    Quorvel *m_window;
    PenStore &m_pens;
};
