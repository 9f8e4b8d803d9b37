#pragma once
// The drawing state every annotation surface shares: the eight-colour palette, one pen per
// annotation tool and the current tool. The main window owns one and hands it to the
// surfaces and the annotation palette; everything here runs on the GUI thread.
#include "QToolPen.h"
#include "ToolTypes.h"

#include <QColor>

#include <array>

class PenStore
{
public:
    static constexpr int kPaletteSize = 8;

    PenStore();

    // The palette's defaults, the current tool back to none, then the default pens.
    void InitPalette();
    void InitToolPens();

    // Table index of a tool type (1..7 give 0..6), or -1.
    static int ToolIndex(int toolType);
    // The annotation toolbar button of a tool type (the select button for none).
    static int ToolButtonId(int toolType);

    // Null for a tool type outside 1..7.
    QPen *GetToolPen(int toolType);
    const QToolPen *ToolPen(int toolType) const;
    QToolPen *GetCurToolPen();
    void SetCurToolType(int toolType) { m_curToolType = toolType; }
    int GetCurToolType() const { return m_curToolType; }

    void SetToolPenWidth(int toolType, int width);
    void SetToolPenColor(int toolType, int paletteIndex);
    void SetToolPenAlpha(int toolType, int alpha);
    void SetToolLineStyle(int toolType, int style);

    const std::array<QColor, kPaletteSize> &Palette() const { return m_palette; }
    // Out-of-range indices are ignored.
    void SetPaletteColor(int index, const QColor &colour);
    const std::array<QToolPen, ToolTypes::Count> &ToolPens() const { return m_toolPens; }

private:
    std::array<QColor, kPaletteSize> m_palette;
    std::array<QToolPen, ToolTypes::Count> m_toolPens;
    int m_curToolType = 0;
};
