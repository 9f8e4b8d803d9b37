#pragma once
// A reader's busy cursor while it waits for a picture, shown at once under a pointer that rests
// over it. Qt shows a changed cursor only for the widget the pointer last entered: a cursor set
// on a reader that came up under a still pointer (a viewer opened by a link or a double click)
// would show only once the pointer moves, and the cursor given back at the end would stay unseen
// the same way. A leave Qt is told of while the wait lasts is checked against where the pointer
// is. GUI thread only.
#include <QCursor>
#include <QObject>
#include <QPointer>
#include <QWidget>

class WaitCursor : public QObject
{
public:
    explicit WaitCursor(QWidget *widget)
        : m_widget(widget)
    {
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // The busy cursor over the widget and its children without a cursor of their own.
    void Begin();
    // The widget's own cursor back.
    void End();
    bool Waiting() const { return m_waiting; }
    // Shows the cursor of whatever of the widget lies under the pointer, when that is the
    // widget's (called when it is shown: a wait may have begun while it was hidden).
    void Refresh() const;

    // The cursor of the widget under the pointer, shown on its window at once, when that widget
    // is `widget` or one of its children.
    static void ShowUnderPointer(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_widget;
    bool m_waiting = false;
    bool m_hadOwn = false;
    QCursor m_own;
};
