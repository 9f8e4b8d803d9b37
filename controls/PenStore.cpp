/*
 * Keeps one pen entry per tool type and the colours the pens can be given. Tool types count from 1
 * and the table from 0, so a type goes through ToolIndex first, and its -1 becomes a null pointer,
 * the select button or an ignored call. Pens hold copies of palette colours: a changed palette
 * entry shows in a pen once SetToolPenColor is called for it again. GetToolPen and GetCurToolPen
 * hand out pointers into the table, and writing through them changes the stored pens.
 */
#include "PenStore.h"

#include "BuildTraits.h"
#include "CommandIds.h"

#include <algorithm>

PenStore::PenStore()
{
    InitPalette();
}

void PenStore::InitPalette()
{
    m_curToolType = 0;
    m_palette = {QColor(255, 255, 255), QColor(255, 255, 0), QColor(255, 0, 255), QColor(0, 255, 255),
                 QColor(255, 0, 0),     QColor(0, 255, 0),   QColor(0, 0, 255),   QColor(0, 0, 0)};
    InitToolPens();
}

void PenStore::InitToolPens()
{
    struct Row {
        QColor colour;
        int width;
        Qt::PenStyle style;
        int code;
        int paletteIndex;
    };
    // The last number is the palette index and has to match the colour beside it: 4 is red in the
    // default palette. A pen with -1 is tied to no palette entry.
    const Row rows[ToolTypes::Count] = {
        {QColor(255, 0, 0), 5, Qt::SolidLine, 1, 4},  {QColor(0, 255, 0), 5, Qt::SolidLine, 4, 5},
        {QColor(0, 0, 255), 5, Qt::DashLine, 3, 6},   {QColor(0, 155, 0), 20, Qt::SolidLine, 1, -1},
        {QColor(0, 0, 255), 5, Qt::SolidLine, 0, -1}, {QColor(0, 0, 0), 20, Qt::SolidLine, 0, -1},
        {QColor(255, 0, 0), 5, Qt::SolidLine, 0, -1},
    };
    for (int i = 0; i < ToolTypes::Count; ++i) {
        QPen pen(rows[i].colour);
        pen.setWidth(rows[i].width);
        pen.setStyle(rows[i].style);
        m_toolPens[size_t(i)] = QToolPen{rows[i].code, rows[i].paletteIndex, pen};
    }
}

int PenStore::ToolIndex(int toolType)
{
    return toolType >= ToolTypes::Pen1 && toolType <= ToolTypes::Count ? toolType - 1 : -1;
}

int PenStore::ToolButtonId(int toolType)
{
    using namespace CommandIds;
    static constexpr int ids[ToolTypes::Count] = {MarkPen1, MarkPen2, MarkPen3, MarkLaserLine, MarkShape, MarkEraser, MarkText};
    const int i = ToolIndex(toolType);
    return i < 0 ? MarkSelect : ids[i];
}

QPen *PenStore::GetToolPen(int toolType)
{
    const int i = ToolIndex(toolType);
    return i < 0 ? nullptr : &m_toolPens[size_t(i)].pen;
}

const QToolPen *PenStore::ToolPen(int toolType) const
{
    const int i = ToolIndex(toolType);
    return i < 0 ? nullptr : &m_toolPens[size_t(i)];
}

QToolPen *PenStore::GetCurToolPen()
{
    const int i = ToolIndex(m_curToolType);
    return i < 0 ? nullptr : &m_toolPens[size_t(i)];
}

void PenStore::SetToolPenWidth(int toolType, int width)
{
    if (QPen *pen = GetToolPen(toolType))
        pen->setWidth(width);
}

void PenStore::SetToolPenColor(int toolType, int paletteIndex)
{
    const int i = ToolIndex(toolType);
    if (i < 0 || paletteIndex < 0 || paletteIndex >= kPaletteSize)
        return;
    QToolPen &entry = m_toolPens[size_t(i)];
    QColor c = m_palette[size_t(paletteIndex)];
    // The default palette colours are opaque, so the pen's own alpha is carried over; otherwise
    // choosing a colour would undo the opacity set before.
    c.setAlpha(entry.pen.color().alpha());
    entry.pen.setColor(c);
    entry.paletteIndex = paletteIndex;
}

void PenStore::SetToolPenAlpha(int toolType, int alpha)
{
    QPen *pen = GetToolPen(toolType);
    if (!pen)
        return;
    QColor c = pen->color();
    // Where the opacity reaches the pens, the laser line still stays opaque; elsewhere
    // every pen does.
    const bool applies = BuildTraits::current().penAlphaApplies && toolType != ToolTypes::Laser;
    c.setAlpha(applies ? std::clamp(alpha, 0, 255) : 255);
    pen->setColor(c);
}

void PenStore::SetToolLineStyle(int toolType, int style)
{
    const int i = ToolIndex(toolType);
    if (i < 0)
        return;
    QToolPen &entry = m_toolPens[size_t(i)];
    // Style 4 on type 2 gives a solid pen with code 4, but on type 5 a solid pen with code 0.
    // Style 3 on type 7 dashes the pen and still leaves code 0. A style outside 1..5 doesn't touch
    // the pen itself.
    if (style >= 1 && style <= 5) {
        entry.pen.setStyle(style == 3 ? Qt::DashLine : Qt::SolidLine);
        entry.styleCode = style == 3 ? 3 : 0;
    }
    if (toolType <= 4)
        entry.styleCode = style;
    else if (toolType >= 6)
        entry.styleCode = 0;
}

void PenStore::SetPaletteColor(int index, const QColor &colour)
{
    if (index >= 0 && index < kPaletteSize)
        m_palette[size_t(index)] = colour;
}
