#include "WindowShape.h"

#include <QBitmap>
#include <QChildEvent>
#include <QImage>
#include <QScopedValueRollback>
#include <QEvent>
#include <QWidget>

WindowShape::WindowShape(QWidget *window, Painted painted)
    : QObject(window), m_window(window), m_painted(std::move(painted))
{
    m_window->installEventFilter(this);
    for (QObject *child : m_window->children())
        if (child->isWidgetType())
            child->installEventFilter(this);
    Update();
}

WindowShape::WindowShape(QWidget *window)
    : WindowShape(window, [window](QSize) { return PaintedPixels(window); })
{
}

QRegion WindowShape::PaintedPixels(QWidget *widget)
{
    if (widget->size().isEmpty())
        return QRegion();
    QImage painted(widget->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    widget->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags(QWidget::IgnoreMask));
    return QRegion(QBitmap::fromImage(painted.createAlphaMask(Qt::ThresholdAlphaDither)));
}

void WindowShape::Update()
{
    // Rendering the painting sends the window's pending resize, which comes back here.
    if (m_updating)
        return;
    // Rendering a window inside its own paint would paint it recursively.
    if (m_window->testAttribute(Qt::WA_WState_InPaintEvent)) {
        UpdateLater();
        return;
    }
    const QScopedValueRollback<bool> updating(m_updating, true);
    m_paintedPart = m_painted(m_window->size()) & QRegion(m_window->rect());
    Apply();
}

void WindowShape::UpdateLater()
{
    if (m_updatePosted)
        return;
    m_updatePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_updatePosted = false;
            Update();
        },
        Qt::QueuedConnection);
}

void WindowShape::Apply()
{
    QRegion region = m_paintedPart;
    for (QObject *child : m_window->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && !w->isHidden())
            region |= w->mask().isEmpty() ? QRegion(w->geometry()) : w->mask().translated(w->pos());
    }
    // Shapes change with size and state only: painting never comes here.
    if (region == m_applied && !m_window->mask().isEmpty())
        return;
    m_applied = region;
    // An empty mask would mean "no shape": a window with nothing painted keeps one pixel.
    m_window->setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

bool WindowShape::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Show) {
            Update();
        } else if (event->type() == QEvent::Resize) {
            Update();
            // The window lays its children out in its own resize handler, after this filter.
            UpdateLater();
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // The painted part is the window's own: only where its children stand changed.
        if (!m_updating)
            Apply();
        break;
    default:
        break;
    }
    return false;
}
