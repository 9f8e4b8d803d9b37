// Fakes of the main window, the view and the device interface for the annotation layers.
#pragma once

#include "IFrameSwitch.h"
#include "IMarkHost.h"
#include "IViewGeometry.h"

#include <QImage>
#include <QWidget>
#include <map>

struct FakeHost : IMarkHost
{
    int btnId = 122;
    int toolType = 1;
    int lineMarkType = 8; // the mark type the pen tools give (line style)
    std::map<int, QPen> pens;
    int zoom = 100;
    ViewType viewType = ViewType::Desktop;
    QPoint mainOrigin;
    int maximized = 0;
    int byTool = 0;
    int zoomViewer = 0;
    int capture = 0;
    int keepOnTop = 0; // raises that may activate a toolbar
    int raises = 0;    // raises only
    bool popupOpen = false; // a palette pop-up that the next press closes

    int GetCurBtnID() const override { return btnId; }
    int GetCurToolType() const override { return toolType; }
    void SetCurToolType(int t) override { toolType = t; }
    int ToolIndex(int t) const override { return t >= 1 && t <= 7 ? t - 1 : -1; }
    int GetToolMarkType(int t) const override { return t >= 1 && t <= 4 ? lineMarkType : 0; }
    QPen GetToolPen(int t) const override
    {
        auto it = pens.find(t);
        return it != pens.end() ? it->second : QPen(QColor(0, 0, 255), 4);
    }
    int LiveZoomPercent() const override { return zoom; }
    ViewType CurViewType() const override { return viewType; }
    QPoint MainWindowOrigin() const override { return mainOrigin; }
    void HidePalettePopups() override { popupOpen = false; }
    void KeepToolbarsOnTop(QPoint) override { ++keepOnTop; }
    void RaiseToolbars() override { ++raises; }
    void ShowMainMaximized() override { ++maximized; }
    void UpdateScreenMarkLayersByTool() override { ++byTool; }
    void ToggleZoomViewer() override { ++zoomViewer; }
    void CaptureDesktop() override { ++capture; }
};

struct FakeFrames : IFrameSwitch
{
    bool on = true;
    void SetFrameProcessingOn(bool v) override { on = v; }
};

struct FakeGeometry : IViewGeometry
{
    QRect ImageRect() const override { return QRect(0, 0, 320, 240); }
    QTransform ViewMatrix() const override { return QTransform(); }
};

// What a layer shows on screen now, through its own paint event.
inline QImage Shown(QWidget &layer)
{
    QImage img(layer.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    layer.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    return img;
}
