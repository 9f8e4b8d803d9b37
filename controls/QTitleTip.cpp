#include "QTitleTip.h"

#include "ScreenMetrics.h"
#include "TipPlacement.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace {
// One rounded corner from the end F of an edge to the start T of the next.
void RoundCorner(QPainterPath &path, QPoint f, QPoint t)
{
    const QPoint m((f.x() + t.x()) / 2, (f.y() + t.y()) / 2);
    if ((f.x() - t.x()) * (f.y() - t.y()) < 1)
        path.cubicTo(QPointF(f.x(), m.y()), QPointF(m.x(), t.y()), t);
    else
        path.cubicTo(QPointF(m.x(), f.y()), QPointF(t.x(), m.y()), t);
}
} // namespace

QTitleTip::QTitleTip(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint),
      m_owner(parent), m_font(QStringLiteral("Arial"), 13), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &QTitleTip::timerDone);
    setMouseTracking(true);
    hide();
}

QTitleTip::~QTitleTip() = default;

void QTitleTip::SetFontSize(float points)
{
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPointSizeF(points);
}

void QTitleTip::ShowTip(QRect buttonRect, QPoint pos, QString text, int pointerWidth,
                        int pointerHeight)
{
    if (buttonRect.isEmpty() || isVisible() || !buttonRect.contains(pos))
        return;
    const double s = GetScaleFactor();
    m_pointerWidth = static_cast<int>(s * pointerWidth);
    m_pointerHeight = static_cast<int>(s * pointerHeight);
    m_text = text.size() < 2 ? QLatin1Char(' ') + text + QLatin1Char(' ') : text;
    m_buttonRect = buttonRect;

    const QSize ts = GetTextSize(m_text, m_font);
    const QPoint p = pos; // the owner's rectangle starts at (0, 0)
    const int s8 = static_cast<int>(8 * s);
    const int s16 = static_cast<int>(16 * s);
    const int bodyHeight = s16 + ts.height() + m_pointerHeight;
    // The room the balloon may take, in the owner's coordinates: its window's part of its
    // monitor (a child balloon within the owner besides), less the program's floating toolbars.
    const QPoint g = m_owner ? m_owner->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    const TipRoom room = RoomOf(this);
    QRect limits = room.area.translated(-g);
    if (!m_ownWindow && m_owner)
        limits &= m_owner->rect();
    QList<QRect> obstacles;
    for (const QRect &global : room.obstacles)
        obstacles.append(global.translated(-g));
    const auto clear = [&](const QRect &r) {
        return limits.contains(r)
               && std::none_of(obstacles.begin(), obstacles.end(), [&](const QRect &o) { return o.intersects(r); });
    };
    // The right end of the clear stretch the pointer is in, along rows [top, bottom].
    const auto rightEnd = [&](int top, int bottom) {
        int end = limits.right();
        for (const QRect &o : obstacles)
            if (o.left() > p.x() && o.top() <= bottom && o.bottom() >= top)
                end = std::min(end, o.left() - 1);
        return end;
    };
    const int width = ts.width() + s16;
    const int aboveRight = rightEnd(p.y() - bodyHeight, p.y());
    const int belowRight = rightEnd(p.y(), p.y() + bodyHeight);
    // Whether a balloon's pointer (at its left for sides 0 and 1, mirrored at its right for 2
    // and 3) stands on the button.
    const auto pointsIntoButton = [&](int side, const QRect &r) {
        const int tip = side < 2 ? r.left() + 2 + s8 : r.left() + r.width() - 2 - s8;
        return tip >= buttonRect.left() && tip <= buttonRect.right();
    };
    // The balloons worth trying, best first: above, reaching right from the pointer (side 0) or
    // pulled left to the end of the clear stretch (2); then beside each toolbar in the way, while
    // the pointer stays on the button; then the same below (1, 3).
    struct Try
    {
        int side;
        QRect r;
        bool beside;
    };
    QList<Try> tries;
    for (const bool above : {true, false}) {
        const int top = above ? p.y() - bodyHeight : p.y();
        const int reachRight = above ? 0 : 1, pulledLeft = above ? 2 : 3;
        tries.append({reachRight, QRect(p.x() - s8, top, width, bodyHeight), false});
        tries.append({pulledLeft, QRect((above ? aboveRight : belowRight) - width, top, width, bodyHeight), false});
        for (const QRect &o : obstacles) {
            tries.append({reachRight, QRect(o.right() + 1, top, width, bodyHeight), true});
            tries.append({pulledLeft, QRect(o.left() - 1 - width, top, width, bodyHeight), true});
        }
    }
    m_side = -1;
    for (const Try &t : tries) {
        const bool allowed = !m_fixedDirection || (m_fixedSide == 0 && (t.side == 0 || t.side == 2));
        if (allowed && (!t.beside || pointsIntoButton(t.side, t.r)) && clear(t.r)) {
            m_side = t.side;
            m_balloonRect = t.r;
            break;
        }
    }
    int left = p.x() - s8;
    int top = p.y() - bodyHeight;
    int right = p.x() + ts.width() + s8;
    int bottom = p.y();
    if (m_side >= 0) {
        left = m_balloonRect.left();
        top = m_balloonRect.top();
        right = left + width;
        bottom = top + bodyHeight;
    } else if (m_fixedDirection && m_fixedSide == 0 && right > aboveRight) {
        // Nowhere clear: above, as fixed, but pulled left so that the whole text stays in view.
        m_side = 2;
        left = aboveRight - width;
        right = aboveRight;
    } else if (m_fixedDirection) {
        m_side = m_fixedSide;
    } else if (p.y() - bodyHeight < limits.top() && right > belowRight) {
        m_side = 3;
        left = belowRight - width;
        top = p.y();
        right = belowRight;
        bottom = p.y() + bodyHeight;
    } else if (p.y() - bodyHeight < limits.top()) {
        m_side = 1;
        top = p.y();
        bottom = p.y() + bodyHeight;
    } else if (right > aboveRight) {
        m_side = 2;
        left = aboveRight - width;
        right = aboveRight;
    } else {
        m_side = 0;
    }
    m_balloonRect = QRect(left, top, right - left, bottom - top);
    if (m_ownWindow) {
        m_origin = m_balloonRect.topLeft();
        setGeometry(QRect(m_owner ? m_owner->mapToGlobal(m_origin) : m_origin, m_balloonRect.size()));
    } else {
        m_origin = QPoint(0, 0);
        resize(right + 200, bottom + 200);
        move(0, 0);
    }
    // Only the balloon exists: the rest of the owner stays visible and keeps its pointer.
    setMask(QRegion(BalloonPath().toFillPolygon().toPolygon()).translated(-m_origin));
    // Called from the owner's paint: schedule, never paint recursively.
    update(QRect(left, top, m_balloonRect.width() + 100, m_balloonRect.height() + 100).translated(-m_origin));
    show();
    raise();
    m_timer->start(200);
}

void QTitleTip::SetOwnWindow(bool on)
{
    if (on == m_ownWindow)
        return;
    m_ownWindow = on;
    // A tool-tip window: no frame, no focus, kept above by the window system.
    setWindowFlags(on ? Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                             | Qt::WindowDoesNotAcceptFocus
                       : Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating, on);
    // A child hides with its owner; a window of its own has to be told.
    if (m_owner) {
        if (on)
            m_owner->installEventFilter(this);
        else
            m_owner->removeEventFilter(this);
    }
    hide();
}

bool QTitleTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && event->type() == QEvent::Hide)
        hide();
    return QWidget::eventFilter(watched, event);
}

bool QTitleTip::HideTip()
{
    if (!isVisible())
        return false;
    hide();
    return true;
}

void QTitleTip::timerDone()
{
    if (!isVisible())
        return;
    const QPoint cursor = m_owner ? m_owner->mapFromGlobal(QCursor::pos()) : QCursor::pos();
    if (!m_buttonRect.contains(cursor))
        LeaveButton();
}

void QTitleTip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_buttonRect.contains(event->position().toPoint() + m_origin))
        LeaveButton();
    QWidget::mouseMoveEvent(event);
}

void QTitleTip::LeaveButton()
{
    m_timer->stop();
    hide();
    emit ButtonLeft();
}

QPainterPath QTitleTip::BalloonPath() const
{
    const double s = GetScaleFactor();
    const int r = static_cast<int>(8 * s);
    const int L = m_balloonRect.left() + 2;
    const int T = m_balloonRect.top() + 2;
    const int R = m_balloonRect.left() + m_balloonRect.width() - 2;
    const int B = m_balloonRect.top() + m_balloonRect.height() - 2;
    const int w = m_pointerWidth;
    const int bb = B - m_pointerHeight;
    const int x0 = L + r;

    // The outline for side 0 (pointer under the body at the left); the other
    // sides are its mirror images, so every corner keeps its rounding.
    QPainterPath path;
    path.moveTo(x0, B);
    path.lineTo(x0 + w, bb);
    path.lineTo(x0, bb);
    RoundCorner(path, QPoint(x0, bb), QPoint(L, bb - r));
    path.lineTo(L, T + r);
    RoundCorner(path, QPoint(L, T + r), QPoint(L + r, T));
    path.lineTo(R - r, T);
    RoundCorner(path, QPoint(R - r, T), QPoint(R, T + r));
    path.lineTo(R, bb - r);
    RoundCorner(path, QPoint(R, bb - r), QPoint(R - r, bb));
    path.lineTo(x0 + w + static_cast<int>(5 * s), bb);
    path.lineTo(x0, B);

    const bool pointerTop = m_side == 1 || m_side == 3;
    const bool pointerRight = m_side == 2 || m_side == 3;
    QTransform mirror;
    if (pointerRight || pointerTop) {
        mirror.translate(pointerRight ? L + R : 0, pointerTop ? T + B : 0);
        mirror.scale(pointerRight ? -1 : 1, pointerTop ? -1 : 1);
        path = mirror.map(path);
    }
    return path;
}

void QTitleTip::paintEvent(QPaintEvent *)
{
    if (m_balloonRect.isEmpty())
        return;
    const double s = GetScaleFactor();
    const int L = m_balloonRect.left() + 2;
    const int T = m_balloonRect.top() + 2;
    const int R = m_balloonRect.left() + m_balloonRect.width() - 2;
    const int B = m_balloonRect.top() + m_balloonRect.height() - 2;
    const bool pointerTop = m_side == 1 || m_side == 3;
    const QPainterPath path = BalloonPath();

    QPainter painter(this);
    painter.translate(-m_origin);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1));
    painter.setFont(m_font);
    painter.fillPath(path, Qt::white);
    painter.drawPath(path);
    const int bodyTop = pointerTop ? T + m_pointerHeight : T;
    const int inset = static_cast<int>(4 * s);
    painter.drawText(QRect(L + inset, bodyTop + inset, R - L, B - T), Qt::AlignLeft | Qt::AlignTop,
                     m_text);
}
