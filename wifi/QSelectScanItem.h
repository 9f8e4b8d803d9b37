// A scan area with four corner handles that the pointer moves and resizes.
#pragma once

#include <QCursor>
#include <QGraphicsRectItem>
#include <QRect>

#include <array>
#include <functional>

class QSelectScanItem : public QGraphicsRectItem
{
public:
    // Where the pointer is: 0 outside, 1 inside, 2 top, 3 bottom, 4 left, 5 right edge,
    // 6 top-left, 7 bottom-left, 8 top-right, 9 bottom-right corner.
    enum Hit { Outside, Inside, Top, Bottom, Left, Right, TopLeft, BottomLeft, TopRight, BottomRight };

    QSelectScanItem(int left, int top, int right, int bottom, QGraphicsItem *parent = nullptr);
    ~QSelectScanItem() override;

    void SetShown(bool shown);
    QRect GetRect() const { return m_rect; }
    int HitCode() const { return m_hit; }
    // Handles in the order top-left, top-right, bottom-left, bottom-right.
    const std::array<QRect, 4> &Handles() const { return m_handles; }
    void PlaceHandles(QRect r);
    // Sets the hit code for p and hands the matching cursor to the sink (the video page
    // in the program); angle 90 or -90 swaps the cursors of the turned picture.
    void HitTest(QPoint p, int angle);
    void DragTo(QRect bounds, QPoint from, QPoint to);
    void SetCursorSink(std::function<void(const QCursor &)> sink) { m_cursorSink = std::move(sink); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    void Changed();

    QRect m_rect;
    std::array<QRect, 4> m_handles;
    bool m_shown = false;
    int m_hit = Outside;
    std::function<void(const QCursor &)> m_cursorSink;
};
