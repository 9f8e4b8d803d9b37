#pragma once

#include "IMarkHost.h"

#include <QPointer>

class PenStore;
class QNavigationWidget;
class QVideoWidget;
class QWinMarkToolBar;
class Quorvel;

// The main window as the annotation layers (live view and screen) see it.
class QuorvelMarkHost : public IMarkHost
{
public:
    // wheel: the wheel and its palette, which the layers keep on top.
    QuorvelMarkHost(Quorvel *window, PenStore &pens, QNavigationWidget *wheel);
    // The video page whose zoom the eraser follows, once it exists.
    void SetVideoPage(QVideoWidget *page);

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
    QPointer<QNavigationWidget> m_wheel;
    QPointer<QWinMarkToolBar> m_bar;
    QPointer<QVideoWidget> m_videoPage;
};
