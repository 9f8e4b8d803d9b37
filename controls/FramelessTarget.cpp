/*
 * Turns the events passed on by the helper into moving and resizing of one window. Press records
 * the edge hit, the title hit and the grab offset; Move then resizes or moves by that record until
 * Release clears it. With a band switch on, the drag changes only the outline, and Release gives
 * the window its geometry. While the button is up, moves just choose the cursor. Edge tests use
 * global coordinates, to match frameGeometry().
 */
#include "FramelessTarget.h"

#include "FramelessHelper.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QWidget>

FramelessTarget::FramelessTarget(const FramelessSwitches *owner, QWidget *widget)
    : m_owner(owner)
    , m_widget(widget)
    , m_savedFlags(widget->windowFlags())
{
    // Without tracking, a widget gets mouse moves only while a button is down, and the edge cursor
    // would not follow the pointer.
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_Hover, true);
    UpdateRubberBand();
}

FramelessTarget::~FramelessTarget()
{
    if (m_widget) {
        m_widget->setMouseTracking(false);
        if (m_widget->windowFlags() != m_savedFlags) {
            // setWindowFlags() hides the widget, so its visibility is read beforehand and restored
            // afterwards.
            const bool visible = m_widget->isVisible();
            m_widget->setWindowFlags(m_savedFlags);
            if (visible)
                m_widget->show();
        }
        m_widget->setAttribute(Qt::WA_Hover, false);
    }
}

void FramelessTarget::UpdateRubberBand()
{
    // One outline serves both moving and resizing, so it is dropped only when both switches are
    // off.
    if (m_owner->moveBand || m_owner->resizeBand) {
        if (!m_rubberBand)
            m_rubberBand = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
    } else {
        m_rubberBand.reset();
    }
}

void FramelessTarget::HandleEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        Press(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        Release(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        Move(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::Leave:
        // During a drag the pointer may leave the window; the resize cursor stays until the button
        // is up.
        if (!m_leftDown && m_widget)
            m_widget->unsetCursor();
        break;
    case QEvent::HoverMove:
        if (m_owner->edgeResize && m_widget)
            UpdateCursor(m_widget->mapToGlobal(static_cast<QHoverEvent *>(event)->position().toPoint()));
        break;
    default:
        break;
    }
}

void FramelessTarget::Press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_widget)
        return;
    m_leftDown = true;
    // Local height, unlike the global edge test below: with a band of 30, rows 0 to 29 count as
    // title.
    m_pressedInTitle = event->position().y() < FramelessHelper::TitleBandHeight();
    const QRect frame = m_widget->frameGeometry();
    const QPoint global = event->globalPosition().toPoint();
    m_pressed = EdgeHit::Of(global, frame, FramelessHelper::EdgeWidth());
    // Keeps the grabbed point under the pointer. A press at (130, 110) on a frame at (100, 100)
    // stores (30, 10); moving to (180, 150) then puts the window at (150, 140).
    m_dragOffset = global - frame.topLeft();
    if (m_rubberBand && ((m_pressed.onEdge && m_owner->resizeBand) || (!m_pressed.onEdge && m_owner->moveBand))) {
        m_rubberBand->setGeometry(frame);
        m_rubberBand->show();
    }
}

void FramelessTarget::Release(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_leftDown = false;
    m_pressedInTitle = false;
    m_pressed = EdgeHit();
    // The outline is visible only if Press showed it for this drag, so a direct drag skips this
    // step.
    if (m_rubberBand && m_rubberBand->isVisible()) {
        m_rubberBand->hide();
        if (m_widget)
            m_widget->setGeometry(m_rubberBand->geometry());
    }
}

void FramelessTarget::Move(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (!m_leftDown) {
        if (m_owner->edgeResize)
            UpdateCursor(global);
        return;
    }
    // The edge comes first because the top edge lies inside the title band; with edge resizing
    // off, a press there can still move the window.
    if (m_owner->edgeResize && m_pressed.onEdge)
        ResizeTo(global);
    else if (m_owner->dragMove && m_pressedInTitle)
        MoveTo(global);
}

void FramelessTarget::UpdateCursor(QPoint global)
{
    if (!m_widget)
        return;
    if (m_widget->isFullScreen() || m_widget->isMaximized()) {
        if (m_cursorChanged)
            m_widget->unsetCursor();
        return;
    }
    m_hover = EdgeHit::Of(global, m_widget->frameGeometry(), FramelessHelper::EdgeWidth());
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Corners are tested before sides, since a corner hit also sets both of its side flags.
    if (m_hover.topLeft || m_hover.bottomRight)
        shape = Qt::SizeFDiagCursor;
    else if (m_hover.topRight || m_hover.bottomLeft)
        shape = Qt::SizeBDiagCursor;
    else if (m_hover.left || m_hover.right)
        shape = Qt::SizeHorCursor;
    else if (m_hover.top || m_hover.bottom)
        shape = Qt::SizeVerCursor;
    if (m_hover.onEdge) {
        m_widget->setCursor(shape);
        m_cursorChanged = true;
    } else if (m_cursorChanged) {
        // Undoes only a cursor set here, and only once after leaving the edge.
        m_widget->unsetCursor();
        m_cursorChanged = false;
    }
}

void FramelessTarget::ResizeTo(QPoint global)
{
    const bool band = m_owner->resizeBand && m_rubberBand;
    // With the outline in use the window keeps its old geometry until release, so each step builds
    // on the outline's last one.
    const QRect orig = band ? m_rubberBand->frameGeometry() : m_widget->frameGeometry();
    // QRect's right and bottom are the last column and row inside: left 100 and width 200 give
    // right 299, and dragging that edge to 349 gives width 250.
    int left = orig.left(), top = orig.top(), right = orig.right(), bottom = orig.bottom();
    const int px = global.x(), py = global.y();
    if (m_pressed.topLeft) {
        left = px;
        top = py;
    } else if (m_pressed.bottomLeft) {
        left = px;
        bottom = py;
    } else if (m_pressed.topRight) {
        right = px;
        top = py;
    } else if (m_pressed.bottomRight) {
        right = px;
        bottom = py;
    } else if (m_pressed.left) {
        left = px;
    } else if (m_pressed.right) {
        right = px;
    } else if (m_pressed.top) {
        top = py;
    } else if (m_pressed.bottom) {
        bottom = py;
    }
    QRect r(QPoint(left, top), QPoint(right, bottom));
    // Dragging past the opposite edge turns the rectangle inside out; that step is dropped.
    if (!r.isValid())
        return;
    // A step below the minimum width is undone, not clamped. An unchanged left means the right
    // edge moved, so that one is restored. With minimum 150 and columns 100 to 299, dragging the
    // left edge to 200 leaves 100 columns, so left returns to 100. Height is handled separately
    // below.
    if (r.width() < m_widget->minimumWidth()) {
        if (r.left() == orig.left())
            r.setRight(orig.right());
        else
            r.setLeft(orig.left());
    }
    if (r.height() < m_widget->minimumHeight()) {
        if (r.top() == orig.top())
            r.setBottom(orig.bottom());
        else
            r.setTop(orig.top());
    }
    if (band)
        m_rubberBand->setGeometry(r);
    else
        m_widget->setGeometry(r);
}

void FramelessTarget::MoveTo(QPoint global)
{
    const QPoint target = global - m_dragOffset;
    if (m_owner->moveBand && m_rubberBand)
        m_rubberBand->move(target);
    else
        m_widget->move(target);
}
