// The painted part of a top-level window with transparent parts: the only part that exists on
// screen and takes the pointer. Without a compositor the X server shows a translucent window's
// transparent pixels black; with one, those pixels still catch clicks meant for what lies
// below. A window shape limited to the painted part (and the visible child widgets, such as a
// tip) mends both.
#pragma once

#include <QObject>
#include <QRegion>

#include <functional>

class QWidget;

class WindowShape : public QObject
{
public:
    // The painted part of the window at a given size, in its own coordinates.
    using Painted = std::function<QRegion(QSize)>;

    // Owned by window; the shape follows its size and its children from now on.
    WindowShape(QWidget *window, Painted painted);
    // For a window whose painting alone tells its shape: the pixels it paints at least half
    // opaque, children left out (fainter ones would show dark without a compositor).
    explicit WindowShape(QWidget *window);

    // Those pixels of a widget's own painting, whatever its mask.
    static QRegion PaintedPixels(QWidget *widget);

    // The window's painted part changed without a change of size.
    void Update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The painted part as last measured, with the visible children where they are now: a child
    // shown, moved or hidden from inside the window's paint (a tip) never paints it again.
    void Apply();
    // Measures again once the event loop is back, after any paint under way.
    void UpdateLater();

    QWidget *m_window;
    Painted m_painted;
    QRegion m_paintedPart;
    QRegion m_applied;
    bool m_updating = false;
    bool m_updatePosted = false;
};
