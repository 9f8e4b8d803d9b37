#pragma once

#include <QPoint>
#include <QRect>

class ISliderEvent;

// A horizontal value slider without a window; the owner paints it
// (DrawSlider) and forwards pointer positions.
class QVirSlider
{
public:
    QVirSlider(ISliderEvent *owner, QRect rect, int min, int max);

    void SetValue(int value) { m_value = value; }
    int GetValue() const { return m_value; }
    QPoint GetHandlePos() const;
    bool MousePress(QPoint pt);
    bool MouseMove(QPoint pt);
    bool MouseRelease(QPoint pt);
    int SetFromX(QPoint pt);
    void SetDragging(bool on) { m_dragging = on; }
    bool IsDragging() const { return m_dragging; }
    QRect GetRect() const { return m_rect; }
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }

private:
    QRect m_rect;
    int m_min;
    int m_max;
    int m_value;
    bool m_dragging = false;
    ISliderEvent *m_owner;
};
