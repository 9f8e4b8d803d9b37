#include "QVirSlider.h"

#include "ISliderEvent.h"

QVirSlider::QVirSlider(ISliderEvent *owner, QRect rect, int min, int max)
    : m_rect(rect), m_min(min), m_max(max), m_value(min), m_owner(owner)
{
}

QPoint QVirSlider::GetHandlePos() const
{
    // An empty range has no handle position of its own: keep it at the left.
    const float ratio =
        m_max == m_min ? 0.0f : static_cast<float>(m_value - m_min) / static_cast<float>(m_max - m_min);
    const int x = m_rect.left() + static_cast<int>(m_rect.width() * ratio);
    return QPoint(x, (m_rect.top() + m_rect.bottom()) / 2);
}

int QVirSlider::SetFromX(QPoint pt)
{
    if (m_rect.width() <= 0) {
        m_value = m_min;
        return m_value;
    }
    const double q = static_cast<double>(pt.x() - m_rect.left()) / m_rect.width();
    m_value = m_min + static_cast<int>(q * (m_max - m_min));
    return m_value;
}

bool QVirSlider::MousePress(QPoint pt)
{
    // An empty range (no camera) has nothing to choose: the handle stays at the left.
    if (!m_rect.contains(pt) || m_max <= m_min)
        return false;
    SetFromX(pt);
    m_dragging = true;
    return true;
}

bool QVirSlider::MouseMove(QPoint pt)
{
    if (!m_rect.contains(pt) || !m_dragging)
        return false;
    SetFromX(pt);
    return true;
}

bool QVirSlider::MouseRelease(QPoint pt)
{
    if (!m_dragging)
        return false;
    SetFromX(pt);
    if (m_owner)
        m_owner->OnSliderRelease();
    m_dragging = false;
    return true;
}
