/*
 * Declares a list that starts hidden and answers the pointer only while visible. It keeps its own
 * items and geometry and reports to an IListEvent.
 */
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QStringList>

class IListEvent;
class QPainter;

// The item list of the windowless drop-down box.
class QVirList
{
public:
    QVirList(IListEvent *owner, QPoint origin, int itemWidth, int itemHeight, QStringList items);
    virtual ~QVirList() = default;

    virtual bool MousePress(QPoint pt);
    virtual bool MouseMove(QPoint pt);
    virtual bool MouseRelease(QPoint pt);

    void Show() { m_visible = true; }
    void SetVisible(bool on) { m_visible = on; }
    bool IsVisible() const { return m_visible; }
    void SetItems(QStringList items);
    void SetItemWidth(int width);
    void SetItemHeight(int height);
    void SetColors(QColor background, QColor highlight);
    // Gives the row index from 0, or -1 when the point is outside the rows. Visibility is not
    // checked here; the pointer methods do that.
    int HitRow(QPoint pt) const;
    void Draw(QPainter *painter);

private:
    void Recompute();

    bool m_visible = false;
    int m_itemWidth;
    int m_itemHeight;
    // Row of the last accepted press or move; it stays when the pointer leaves the list.
    int m_hotRow = 0;
    int m_rowCount = 0;
    // Not owned; may be null, in which case nothing is reported.
    IListEvent *m_owner;
    QStringList m_items;
    QPoint m_origin;
    QRect m_rect;
    QColor m_background{255, 255, 255, 200};
    QColor m_highlight{193, 243, 230, 200};
};
