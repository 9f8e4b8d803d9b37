/*
 * Lays out rows of equal height below an origin, finds the row under the pointer and paints the
 * rows. A press reports the row to the owner, a move shifts the highlight and a release hides the
 * list; all three are refused while it is hidden. The row count and the area are derived values,
 * so every setter that changes the items or sizes recomputes them before it asks for a repaint.
 */
#include "QVirList.h"

#include "IListEvent.h"

#include <QPainter>

QVirList::QVirList(IListEvent *owner, QPoint origin, int itemWidth, int itemHeight,
                   QStringList items)
    : m_itemWidth(itemWidth), m_itemHeight(itemHeight), m_owner(owner), m_items(items),
      m_origin(origin)
{
    Recompute();
}

void QVirList::Recompute()
{
    m_rowCount = static_cast<int>(m_items.size());
    m_rect = QRect(m_origin.x(), m_origin.y(), m_itemWidth, m_itemHeight * m_rowCount);
}

void QVirList::SetItems(QStringList items)
{
    m_items = items;
    Recompute();
    if (m_owner)
        m_owner->OnRepaint();
}

void QVirList::SetItemWidth(int width)
{
    m_itemWidth = width;
    Recompute();
    if (m_owner)
        m_owner->OnRepaint();
}

void QVirList::SetItemHeight(int height)
{
    m_itemHeight = height;
    Recompute();
    if (m_owner)
        m_owner->OnRepaint();
}

void QVirList::SetColors(QColor background, QColor highlight)
{
    m_background = background;
    m_highlight = highlight;
}

int QVirList::HitRow(QPoint pt) const
{
    // Rows of height 0 make an empty list area: nothing can be hit.
    if (m_itemHeight <= 0 || !m_rect.contains(pt))
        return -1;
    // The area check above keeps this from going negative or past the last row. With the origin at
    // y 50 and rows 20 high, y 95 gives 45 / 20 = row 2.
    return (pt.y() - m_origin.y()) / m_itemHeight;
}

bool QVirList::MousePress(QPoint pt)
{
    if (!m_visible || HitRow(pt) < 0)
        return false;
    m_hotRow = HitRow(pt);
    // The choice is reported on the press, while the list is still visible; hiding waits for the
    // release.
    if (m_owner)
        m_owner->OnListSelect(m_hotRow);
    return true;
}

bool QVirList::MouseMove(QPoint pt)
{
    if (!m_visible || HitRow(pt) < 0)
        return false;
    m_hotRow = HitRow(pt);
    if (m_owner)
        m_owner->OnRepaint();
    return true;
}

bool QVirList::MouseRelease(QPoint pt)
{
    if (!m_visible || HitRow(pt) < 0)
        return false;
    // Only a release on a row hides the list; one outside returned above and leaves it showing.
    m_visible = false;
    if (m_owner)
        m_owner->OnRepaint();
    return true;
}

void QVirList::Draw(QPainter *painter)
{
    if (!m_visible)
        return;
    painter->fillRect(m_rect, m_background);
    painter->fillRect(QRect(m_origin.x(), m_origin.y() + m_hotRow * m_itemHeight, m_itemWidth,
                            m_itemHeight),
                      m_highlight);
    if (m_items.isEmpty())
        return;
    for (int i = 0; i < m_rowCount; ++i) {
        const QRect row(m_origin.x(), m_origin.y() + i * m_itemHeight, m_itemWidth, m_itemHeight);
        painter->drawText(row, Qt::AlignHCenter | Qt::AlignVCenter, m_items[i]);
        // Each row but the first draws its top edge as the separator; the outer frame comes last,
        // over the row fills.
        if (i > 0)
            painter->drawLine(row.topLeft(), row.topRight());
    }
    painter->drawRect(m_rect);
}
