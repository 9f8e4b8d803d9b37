/*
 * Keeps an adjustable rectangle in item coordinates and turns pointer positions into changes of
 * it. HitTest stores which part lies under the pointer, and DragTo acts on that stored code, so a
 * hit test has to come before the drag it steers. Each drag ends in Changed, which derives the
 * handles and the base rectangle again from the area. Painting reads the results and changes none
 * of them.
 */
#include "QSelectScanItem.h"

#include <QPainter>
#include <algorithm>

namespace {
constexpr int kHandle = 15;
constexpr int kBand = 8;    // depth of the edge bands inside the rectangle
constexpr int kMinWidth = 5; // the left edge stays this far from the right one

// The lower limit wins when the limits cross: Clamp(5, 0, -20) gives 0.
int Clamp(int v, int lo, int hi)
{
    return std::max(lo, std::min(v, hi));
}
} // namespace

// Both corners belong to the area: left 0 and right 99 make a width of 100.
QSelectScanItem::QSelectScanItem(int left, int top, int right, int bottom, QGraphicsItem *parent)
    : QGraphicsRectItem(parent), m_rect(QPoint(left, top), QPoint(right, bottom))
{
    Changed();
}

QSelectScanItem::~QSelectScanItem() = default;

// Gates painting only: HitTest and DragTo work the same on an area that is not shown.
void QSelectScanItem::SetShown(bool shown)
{
    m_shown = shown;
    update();
}

void QSelectScanItem::PlaceHandles(QRect r)
{
    // Truncation sets the corner: x 100 gives 92, so the handle covers 92 to 106.
    const auto at = [](int x, int y) { return QRect(int(x - 7.5), int(y - 7.5), kHandle, kHandle); };
    m_handles = {at(r.left(), r.top()), at(r.right(), r.top()), at(r.left(), r.bottom()),
                 at(r.right(), r.bottom())};
}

void QSelectScanItem::Changed()
{
    PlaceHandles(m_rect);
    // The base rectangle is what the scene repaints: the area, its handles and its pen.
    setRect(QRectF(m_rect.normalized()).adjusted(-kHandle, -kHandle, kHandle, kHandle));
}

void QSelectScanItem::HitTest(QPoint p, int angle)
{
    // A drawn area can have its corners crossed; contains and the bands below need them in order.
    const QRect r = m_rect.normalized();
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (!r.contains(p)) {
        m_hit = Outside;
    } else {
        const QRect tl = m_handles[0], tr = m_handles[1], bl = m_handles[2], br = m_handles[3];
        // Bands leave out the corners; under 16 pixels high the side bands are empty and cannot
        // match.
        const int inner = std::max(0, r.height() - 2 * kBand);
        const int innerW = std::max(0, r.width() - 2 * kBand);
        const struct {
            QRect area;
            Hit hit;
            Qt::CursorShape cursor;
        } tests[] = {
            {tl, TopLeft, Qt::SizeFDiagCursor},
            {tr, TopRight, Qt::SizeBDiagCursor},
            {br, BottomRight, Qt::SizeFDiagCursor},
            {bl, BottomLeft, Qt::SizeBDiagCursor},
            {QRect(r.left(), r.top() + kBand, kBand, inner), Left, Qt::SizeHorCursor},
            {QRect(r.right() - kBand + 1, r.top() + kBand, kBand, inner), Right, Qt::SizeHorCursor},
            {QRect(r.left() + kBand, r.top(), innerW, kBand), Top, Qt::SizeVerCursor},
            {QRect(r.left() + kBand, r.bottom() - kBand + 1, innerW, kBand), Bottom, Qt::SizeVerCursor},
        };
        m_hit = Inside;
        shape = Qt::SizeAllCursor;
        // The first match wins, so handles go before bands. With left 100 and right 199 the top
        // band covers 108 to 191 and the top-right handle starts at 191: that shared column counts
        // as the corner.
        for (const auto &t : tests) {
            if (t.area.contains(p)) {
                m_hit = t.hit;
                shape = t.cursor;
                break;
            }
        }
        // A quarter turn changes only the cursor; m_hit keeps naming the edge in the item's own
        // coordinates.
        if (angle == 90 || angle == -90) {
            switch (shape) {
            case Qt::SizeFDiagCursor: shape = Qt::SizeBDiagCursor; break;
            case Qt::SizeBDiagCursor: shape = Qt::SizeFDiagCursor; break;
            case Qt::SizeHorCursor: shape = Qt::SizeVerCursor; break;
            case Qt::SizeVerCursor: shape = Qt::SizeHorCursor; break;
            default: break;
            }
        }
    }
    if (m_cursorSink)
        m_cursorSink(QCursor(shape));
}

void QSelectScanItem::DragTo(QRect bounds, QPoint from, QPoint to)
{
    // The offset is added to the area as the previous call left it, so from has to be the last
    // pointer position, not the start of the drag.
    const QPoint d = to - from;
    QRect r = m_rect;
    const auto moveTop = [&] { r.setTop(Clamp(r.top() + d.y(), bounds.top(), r.bottom())); };
    const auto moveBottom = [&] { r.setBottom(Clamp(r.bottom() + d.y(), r.top(), bounds.bottom())); };
    const auto moveLeft = [&] { r.setLeft(Clamp(r.left() + d.x(), bounds.left(), r.right() - kMinWidth)); };
    const auto moveRight = [&] { r.setRight(Clamp(r.right() + d.x(), r.left(), bounds.right())); };
    switch (m_hit) {
    case Outside:
        // The top-left corner stays put; a point above or left of it gives a negative width or
        // height, which GetRect passes on as it is.
        r.setBottomRight(to); // a rectangle being drawn
        break;
    case Inside: {
        // The size is kept: with bounds ending at 639 and a width of 100, left stops at 540. An
        // area wider than the bounds goes to their left edge.
        const int x = Clamp(r.left() + d.x(), bounds.left(), bounds.right() - r.width() + 1);
        const int y = Clamp(r.top() + d.y(), bounds.top(), bounds.bottom() - r.height() + 1);
        r.moveTo(x, y);
        break;
    }
    case Top: moveTop(); break;
    case Bottom: moveBottom(); break;
    case Left: moveLeft(); break;
    case Right: moveRight(); break;
    case TopLeft: moveTop(); moveLeft(); break;
    case BottomLeft: moveBottom(); moveLeft(); break;
    case TopRight: moveTop(); moveRight(); break;
    case BottomRight: moveBottom(); moveRight(); break;
    }
    prepareGeometryChange();
    m_rect = r;
    Changed();
}

void QSelectScanItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_shown)
        return;
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, 5.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawRect(m_rect);
    painter->setPen(QPen(QColor(0, 255, 0), 1.0));
    painter->setBrush(QColor(0, 255, 0));
    // Drawn after the outline so that the handles cover it at the corners.
    for (const QRect &h : m_handles)
        painter->drawRect(h);
}
