#pragma once

#include "IPenStore.h"
#include "QToolPen.h"
#include "ViewMode.h"

#include <QRect>

#include <optional>

// What the annotation palette reaches in the rest of the program: the main
// window's pen store and geometry, its screen annotation layers, the video
// page's live view and the navigation wheel. The main window implements it;
// tests use a recording fake.
class IMarkToolBarHost : public IPenStore
{
public:
    // Pen store. Tool types: 0 none, 1..3 pens, 4 laser line, 5 shape,
    // 6 eraser, 7 text.
    virtual int GetCurToolType() const = 0;
    virtual void SetCurToolType(int toolType) = 0;
    virtual void SetToolPenColor(int toolType, int paletteIndex) = 0;
    virtual void SetToolPenAlpha(int toolType, int alpha) = 0;
    virtual void SetToolPenWidth(int toolType, int width) = 0;
    virtual void SetToolLineStyle(int toolType, int style) = 0;
    // The pen entry of a tool type; nullopt outside 1..7.
    virtual std::optional<QToolPen> GetToolPen(int toolType) const = 0;
    // The palette button of a tool type (121 for none).
    virtual int ToolButtonId(int toolType) const = 0;

    // The screen annotation layers follow the palette's last clicked button.
    virtual void UpdateScreenMarkLayers() = 0;
    // The video page's live view mode (1: annotate).
    virtual void SetLiveViewMode(ViewMode mode) = 0;
    // The main window's geometry: the collapsed palette and the curtain keep to it.
    virtual QRect GetMainGeometry() const = 0;
    // Slides the navigation wheel to the screen edge (true) or back.
    virtual void HideNavigationeWdget(bool hide) = 0;
};
