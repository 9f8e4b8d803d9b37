// Keeps a box (a dialog, a panel) inside its window's part of the monitor and clear of the
// program's floating toolbars and page bars: checked as it shows, and again once the window
// manager has framed it (its title bar is then known). Where the program put a box that
// stands clear, it stays. Lives as the box's child; GUI thread only.
#pragma once

#include <QObject>

class QWidget;

class BoxPlacement : public QObject
{
    Q_OBJECT
public:
    explicit BoxPlacement(QWidget *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *const m_box;
    bool m_framed = false; // the frame was known at the last check since showing
};
