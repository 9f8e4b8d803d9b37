/*
 * Shows eight colours as a grid of four columns and two rows and turns a press into a palette
 * index. CellRect is the one source of geometry: painting and hit testing both use it, so the
 * drawn and the clickable cells cannot drift apart. The pen store is read on each show for the
 * current index and on each paint for the colours; a choice is not written back but only emitted
 * through colorChanged.
 */
#include "QColorSet.h"

#include "IPenStore.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "WindowShape.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kGap = 8;
constexpr int kMargin = 5;
}

QColorSet::QColorSet(const IPenStore *pens, QWidget *parent)
    : QWidget(parent)
    , m_pens(pens)
{
    const double s = GetScaleFactor();
    m_cellsWidth = int(190 * s);
    m_cellsHeight = int(80 * s);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    resize(m_cellsWidth + 10, m_cellsHeight + 10);
    setMouseTracking(true);
    m_selected = 3;
    new WindowShape(this);
}

QRect QColorSet::CellRect(int i, int j) const
{
    // The width holds four cells and five gaps, the height two cells and three gaps. At scale 1 a
    // cell is (190 - 40) / 4 = 37 wide and (80 - 24) / 2 = 28 high, so column 1, row 1 starts at x
    // = 5 + 16 + 37 = 58, y = 5 + 16 + 28 = 49.
    const int cw = (m_cellsWidth - 5 * kGap) / 4;
    const int ch = (m_cellsHeight - 3 * kGap) / 2;
    return QRect(kMargin + (i + 1) * kGap + i * cw, kMargin + (j + 1) * kGap + j * ch, cw, ch);
}

bool QColorSet::HitTest(QPoint p)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            if (CellRect(i, j).contains(p)) {
                // The index runs along the rows: column 2 of row 1 gives 2 + 4 = 6. A miss leaves
                // m_hover as it was, so callers must check the result before using it.
                m_hover = i + 4 * j;
                update();
                return true;
            }
    return false;
}

void QColorSet::mousePressEvent(QMouseEvent *event)
{
    if (HitTest(event->position().toPoint())) {
        m_selected = m_hover;
        emit colorChanged(m_selected);
    }
}

void QColorSet::mouseMoveEvent(QMouseEvent *event)
{
    if (HitTest(event->position().toPoint()))
        update();
}

void QColorSet::leaveEvent(QEvent *event)
{
    hide();
    QWidget::leaveEvent(event);
}

void QColorSet::showEvent(QShowEvent *event)
{
    // Replaces whatever was selected before; without a store or a current index, entry 0 is
    // outlined.
    const std::optional<int> index = m_pens ? m_pens->GetCurToolPaletteIndex() : std::nullopt;
    m_selected = index.value_or(0);
    QWidget::showEvent(event);
}

void QColorSet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBarFrame(&painter, rect());
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The palette must hold at least eight colours, as indices 0 to 7 are read. Without one, only
    // the frame and the outline are drawn.
    const QColor *palette = m_pens ? m_pens->GetPalette() : nullptr;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 2; ++j) {
            const QRect cell = CellRect(i, j);
            if (palette) {
                QPainterPath path;
                path.addRoundedRect(cell, 6, 6);
                painter.fillPath(path, palette[i + 4 * j]);
            }
            // Any stored index outside 0..7 simply outlines nothing.
            if (i + 4 * j == m_selected)
                painter.drawRect(cell.adjusted(-3, -3, 3, 3));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}
