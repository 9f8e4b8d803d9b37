/*
 * Holds what must survive between a press, the moves and the release. The helper creates and
 * deletes the object and calls HandleEvent, which passes each event to the private steps; the
 * destructor gives the widget back its saved window flags.
 */
#pragma once
// One window watched by a FramelessHelper: its drag and resize state.
#include "EdgeHit.h"

#include <QPoint>
#include <QPointer>
#include <QRubberBand>

#include <memory>

class QEvent;
class QMouseEvent;
class QWidget;
struct FramelessSwitches;

class FramelessTarget
{
public:
    FramelessTarget(const FramelessSwitches *owner, QWidget *widget);
    ~FramelessTarget();
    FramelessTarget(const FramelessTarget &) = delete;
    FramelessTarget &operator=(const FramelessTarget &) = delete;

    void HandleEvent(QEvent *event);
    // Creates or drops the rubber band after a band switch changed.
    void UpdateRubberBand();
    QRubberBand *RubberBand() const { return m_rubberBand.get(); }

private:
    void Press(QMouseEvent *event);
    void Release(QMouseEvent *event);
    void Move(QMouseEvent *event);
    void UpdateCursor(QPoint global);
    void ResizeTo(QPoint global);
    void MoveTo(QPoint global);

    // Borrowed from the helper, whose switches must outlive this object; read anew at each event.
    const FramelessSwitches *m_owner;
    std::unique_ptr<QRubberBand> m_rubberBand;
    // Turns null when the widget is destroyed first, which lets the destructor skip the restoring.
    QPointer<QWidget> m_widget;
    QPoint m_dragOffset;
    // Fixed at the press, so a resize keeps its edge wherever the pointer goes; m_hover follows
    // the pointer.
    EdgeHit m_pressed;
    EdgeHit m_hover;
    bool m_leftDown = false;
    bool m_cursorChanged = false;
    bool m_pressedInTitle = false;
    Qt::WindowFlags m_savedFlags;
};
