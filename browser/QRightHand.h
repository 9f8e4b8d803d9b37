#pragma once

#include <QWidget>

// The hand on the right edge of the viewer: a press shows the next picture of the folder.
class QRightHand : public QWidget
{
    Q_OBJECT
public:
    explicit QRightHand(QWidget *viewer);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
