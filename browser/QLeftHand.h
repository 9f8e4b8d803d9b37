#pragma once

#include <QWidget>

// The hand on the left edge of the viewer: a press shows the previous picture of the folder.
class QLeftHand : public QWidget
{
    Q_OBJECT
public:
    explicit QLeftHand(QWidget *viewer);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
