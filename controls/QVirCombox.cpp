/*
 * A drop-down box drawn without a window of its own: it paints the chosen text and an arrow, and
 * leaves the open list to a QVirList. Mouse input goes to the list first, and a choice comes back
 * through OnListSelect, which updates the text and tells the owner.
 */
#include "QVirCombox.h"

#include "ITextEvent.h"
#include "QVirList.h"
#include "ScreenMetrics.h"

#include <QPainter>

QVirCombox::QVirCombox(ITextEvent *owner, QStringList items, QRect rect, int itemHeight, int id)
    : m_id(id), m_rect(rect), m_owner(owner), m_itemHeight(itemHeight), m_items(items)
{
    m_list = std::make_unique<QVirList>(this, rect.bottomLeft(), rect.width(), itemHeight, items);
    if (!items.isEmpty())
        m_text = items.first();
}

QVirCombox::~QVirCombox() = default;

void QVirCombox::OnRepaint()
{
    if (m_owner)
        m_owner->OnRepaint();
}

void QVirCombox::OnListSelect(int index)
{
    // An index outside the items leaves the text and the owner untouched.
    if (index < 0 || index >= m_items.size())
        return;
    m_text = m_items[index];
    if (m_owner)
        m_owner->OnTextChanged(m_id, m_text);
    m_open = false;
    OnRepaint();
}

void QVirCombox::SetItems(QStringList items)
{
    m_items = items;
    // The chosen text survives if the new items still contain it, otherwise the first item
    // replaces it. The owner is not told of this change.
    if (items.isEmpty())
        m_text.clear();
    else if (!items.contains(m_text))
        m_text = items.first();
    m_list->SetItems(items);
}

void QVirCombox::Toggle()
{
    // The list's own visibility decides, not m_open.
    const bool open = !m_list->IsVisible();
    m_open = open;
    m_list->SetVisible(open);
    OnRepaint();
}

bool QVirCombox::MousePress(QPoint pt)
{
    // The list has first claim on a press, so one it takes never toggles the box.
    if (m_list->MousePress(pt))
        return true;
    if (m_rect.contains(pt)) {
        Toggle();
        return true;
    }
    return false;
}

bool QVirCombox::MouseMove(QPoint pt) { return m_list->MouseMove(pt); }

bool QVirCombox::MouseRelease(QPoint pt) { return m_list->MouseRelease(pt); }

void QVirCombox::Draw(QPainter *painter)
{
    const double s = GetScaleFactor();
    painter->setPen(QPen(QColor(0, 0, 0, 255), 1));
    painter->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Normal));
    painter->fillRect(m_rect, QColor(255, 255, 255, 200));
    painter->drawRect(m_rect);
    painter->drawText(m_rect, Qt::AlignLeft | Qt::AlignVCenter, m_text);

    // The arrow's square keeps a scaled margin of 3 above and below: a box 26 high at scale 1
    // gives a side of 20.
    const int c = static_cast<int>(m_rect.height() - 6 * s);
    const QRect sq(static_cast<int>(m_rect.right() - c - 3 * s), static_cast<int>(m_rect.top() + 3 * s),
                   c, c);
    painter->fillRect(sq, QColor(161, 184, 252, 200));
    painter->drawLine(QPoint(sq.left() + c / 4, sq.top() + c / 3),
                      QPoint(sq.left() + c / 2, sq.bottom() - c / 3));
    painter->drawLine(QPoint(sq.left() + c / 2, sq.bottom() - c / 4),
                      QPoint(sq.right() - c / 4, sq.top() + c / 3));
    // Drawn last so that the list lies over the box.
    m_list->Draw(painter);
}
