// What the annotation layers need from the main window: tool, pens, pop-ups, pages.
#pragma once

#include "ViewType.h"

#include <QPen>
#include <QPoint>

class IMarkHost
{
public:
    virtual ~IMarkHost() = default;
    // The annotation toolbar's last clicked button (121 is the select tool).
    virtual int GetCurBtnID() const = 0;
    virtual int GetCurToolType() const = 0;
    virtual void SetCurToolType(int type) = 0;
    // 0..6 for tool types 1..7, -1 for no drawing tool.
    virtual int ToolIndex(int toolType) const = 0;
    virtual int GetToolMarkType(int toolType) const = 0;
    virtual QPen GetToolPen(int toolType) const = 0;
    // Zoom percent of the video page's live view.
    virtual int LiveZoomPercent() const = 0;
    virtual ViewType CurViewType() const = 0;
    // Top-left corner of the main window's geometry.
    virtual QPoint MainWindowOrigin() const = 0;
    // Closes the palette's pop-ups; the press that asks goes on drawing.
    virtual void HidePalettePopups() = 0;
    virtual void KeepToolbarsOnTop(QPoint p) = 0;
    // Raises the wheel and the palette without activating either: the keyboard stays
    // where it is (an open text box keeps what is typed).
    virtual void RaiseToolbars() = 0;
    virtual void ShowMainMaximized() = 0;
    virtual void UpdateScreenMarkLayersByTool() = 0;
    // The zoom viewer and the desktop capture of the annotation toolbar.
    virtual void ToggleZoomViewer() = 0;
    virtual void CaptureDesktop() = 0;
};
