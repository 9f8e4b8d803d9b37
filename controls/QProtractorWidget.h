#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QWidget>

class IRotateTarget;

// A transparent overlay with a protractor: dragging anywhere sweeps the
// moving arm around the centre and turns the live view by the same angle.
class QProtractorWidget : public QWidget
{
    Q_OBJECT
public:
    QProtractorWidget(IRotateTarget *target, QWidget *parent = nullptr);
    ~QProtractorWidget() override;

    void SetScreenRect(QRect r);
    void SetAngle(float degrees) { m_angle = degrees; }
    float GetAngle() const { return m_angle; }
    QPoint GetCentre() const { return m_centre; }
    QRect GetCircle() const { return m_circle; }
    QPointF GetMovingArmEnd() const { return m_movingEnd; }

    // The live view's m_rotate for a whole view angle h; the odd multiples
    // of 45 keep the current value.
    static int RotateForAngle(int h, int current);

signals:
    void VideoViewRoator(float anglea);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Layout(QRect screen);
    void UpdateMovingArm();

    IRotateTarget *m_target;
    QRect m_circle;
    QRect m_screenRect;
    QPoint m_centre;
    QPointF m_fixedEnd;
    QPointF m_movingEnd;
    QPoint m_lastPoint;
    QPoint m_curPoint;
    bool m_dragging = false;
    float m_angle = 0;
};
