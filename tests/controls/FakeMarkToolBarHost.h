/*
 * Tool numbers 1 to 7 each select one pen. A pen setter first adds a line to calls and then
 * changes that pen, and the getters read the same pens back, so a test can check both the request
 * and its effect. A tool number outside the range is still logged but changes no pen. The view
 * mode and the wheel slides go to members of their own and leave calls untouched.
 */
#pragma once

// Records what the annotation palette asks of the main window and keeps a small pen
// store of its own, so pop-ups open on the values the setters stored.

#include "IMarkToolBarHost.h"

#include <QStringList>

#include <array>

class FakeMarkToolBarHost : public IMarkToolBarHost
{
public:
    QStringList calls;
    int toolType = 0;
    ViewMode liveViewMode = ViewMode::Move;
    QRect mainGeometry{0, 0, 1024, 768};
    std::array<QColor, 8> palette{Qt::red, Qt::green, Qt::blue, Qt::black, Qt::white, Qt::yellow, Qt::cyan, Qt::gray};
    std::array<QToolPen, 7> pens;
    // Slides of the wheel, in order.
    QList<bool> wheelSlides;

    FakeMarkToolBarHost()
    {
        for (QToolPen &p : pens) {
            p.pen = QPen(QColor(255, 0, 0, 255), 3);
            p.styleCode = 2;
            p.paletteIndex = 0;
        }
    }
    // Tool t uses pens[t - 1], so tool 7 has the last entry; tool 0, the starting toolType, gets
    // null.
    QToolPen *Pen(int t) { return t >= 1 && t <= 7 ? &pens[size_t(t - 1)] : nullptr; }

    const QColor *GetPalette() const override { return palette.data(); }
    std::optional<int> GetCurToolPaletteIndex() const override
    {
        const auto pen = GetToolPen(toolType);
        return pen ? std::optional<int>(pen->paletteIndex) : std::nullopt;
    }
    int GetCurToolType() const override { return toolType; }
    void SetCurToolType(int t) override { toolType = t; calls << QString("tool %1").arg(t); }
    void SetToolPenColor(int t, int i) override
    {
        calls << QString("color %1 %2").arg(t).arg(i);
        if (QToolPen *p = Pen(t)) {
            p->paletteIndex = i;
            // The palette colours are opaque, so choosing one puts an earlier alpha back to 255.
            // The index i must be 0 to 7.
            p->pen.setColor(palette[size_t(i)]);
        }
    }
    void SetToolPenAlpha(int t, int a) override
    {
        calls << QString("alpha %1 %2").arg(t).arg(a);
        if (QToolPen *p = Pen(t)) {
            QColor c = p->pen.color();
            c.setAlpha(a);
            p->pen.setColor(c);
        }
    }
    void SetToolPenWidth(int t, int w) override
    {
        calls << QString("width %1 %2").arg(t).arg(w);
        if (QToolPen *p = Pen(t))
            p->pen.setWidth(w);
    }
    void SetToolLineStyle(int t, int s) override
    {
        calls << QString("style %1 %2").arg(t).arg(s);
        if (QToolPen *p = Pen(t))
            p->styleCode = s;
    }
    std::optional<QToolPen> GetToolPen(int t) const override
    {
        if (t < 1 || t > 7)
            return std::nullopt;
        return pens[size_t(t - 1)];
    }
    int ToolButtonId(int t) const override
    {
        // Indexed by t itself, not t - 1: tool 1 gives 122, while tools 5 and 6 give 127 and 126,
        // out of numeric order.
        static const int ids[8] = {121, 122, 123, 124, 125, 127, 126, 128};
        return t >= 1 && t <= 7 ? ids[t] : 121;
    }
    void UpdateScreenMarkLayers() override { calls << "layers"; }
    void SetLiveViewMode(ViewMode mode) override { liveViewMode = mode; }
    QRect GetMainGeometry() const override { return mainGeometry; }
    void HideNavigationeWdget(bool hide) override { wheelSlides << hide; }
};
