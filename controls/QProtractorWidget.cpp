/*
 * Lays a protractor over the screen and lets a drag turn the live view. Each mouse move measures
 * the angle swept around the centre since the previous point and adds it both to the widget's own
 * m_angle and to the target's view angle. The target's whole-degree answer then selects a quarter
 * turn through RotateForAngle, and the view is turned and repainted. Releasing the button hides
 * the widget but keeps m_angle, so the next show puts the moving arm back where it was.
 */
#include "QProtractorWidget.h"

#include "GeometryHelpers.h"
#include "IRotateTarget.h"
#include "ScreenMetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {
constexpr float kPi = 3.14159f; // the protractor's own constant, not the exact value
}

QProtractorWidget::QProtractorWidget(IRotateTarget *target, QWidget *parent)
    : QWidget(parent)
    , m_target(target)
{
    // The target is not owned and is used without a null check during a drag, so it has to outlive
    // this widget.
    Q_ASSERT(m_target);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SubWindow);
    Layout(GetAvailableRect());
    m_movingEnd = m_fixedEnd;
    show();
}

QProtractorWidget::~QProtractorWidget() = default;

void QProtractorWidget::Layout(QRect screen)
{
    const double s = GetScaleFactor();
    // The origin of the given rectangle is dropped: the stored coordinates are widget-local, with
    // the top left corner at 0,0.
    m_screenRect = QRect(0, 0, screen.width(), screen.height());
    resize(m_screenRect.size());
    move(0, 0);
    const int R = int(150 * s);
    m_centre = QPoint(m_screenRect.left() + m_screenRect.width() / 2, m_screenRect.top() + m_screenRect.height() / 2);
    m_circle = QRect(m_centre.x() - R, m_centre.y() - R, 2 * R, 2 * R);
    // The arm ends 5 scaled pixels outside the circle. At scale 1 with the centre at (960, 540)
    // that is (960, 385), 155 pixels up, the same length UpdateMovingArm uses.
    m_fixedEnd = QPointF(m_centre.x(), m_centre.y() - R - 5 * s);
}

void QProtractorWidget::SetScreenRect(QRect r)
{
    Layout(r);
    m_movingEnd = m_fixedEnd; // upright until the next show; the angle stays
    update();
}

// The angle is measured from straight up and grows clockwise: 0 puts the end above the centre, 90
// puts it to the right. SetAngle does not call this, so a new angle reaches the arm at the next
// show or drag step.
void QProtractorWidget::UpdateMovingArm()
{
    const double L = m_circle.width() / 2 + 5 * GetScaleFactor();
    const float theta = m_angle * kPi / 180;
    m_movingEnd = QPointF(m_centre.x() + std::sin(theta) * L, m_centre.y() - std::cos(theta) * L);
}

int QProtractorWidget::RotateForAngle(int h, int current)
{
    // Keeping the current value on the boundary stops flicker between quarters. Rising from 44 to
    // 45 stays at 0 and 46 gives 90; falling back, 45 stays at 90 and 44 gives 0. Negative angles
    // name the same quarters, so -260 gives 90 just as 100 does.
    const int a = std::abs(h);
    if (a == 45 || a == 135 || a == 225 || a == 315)
        return current;
    if ((h >= -44 && h <= 44) || h >= 316 || h <= -316)
        return 0;
    if ((h >= 46 && h <= 134) || (h >= -314 && h <= -226))
        return 90;
    if ((h >= 136 && h <= 224) || (h >= -224 && h <= -136))
        return 180;
    return -90; // 226..314 or -134..-46
}

void QProtractorWidget::showEvent(QShowEvent *event)
{
    UpdateMovingArm();
    QWidget::showEvent(event);
}

void QProtractorWidget::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_lastPoint = event->position().toPoint();
    update();
}

void QProtractorWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_curPoint = event->position().toPoint();
    const float delta = GetAngleBetween(m_lastPoint, m_centre, m_curPoint);
    m_angle += delta;
    UpdateMovingArm();
    // Moving the start point along makes the next delta cover just the new sweep; otherwise
    // earlier movement would be added again.
    m_lastPoint = m_curPoint;
    // The cast cuts towards zero, so 44.9 counts as 44 and -44.9 as -44 when the quarter is
    // chosen.
    const int h = int(m_target->AddViewAngle(delta));
    m_target->SetViewRotate(RotateForAngle(h, m_target->GetViewRotate()));
    m_target->RotateView(h);
    m_target->RepaintView();
    update();
}

void QProtractorWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    hide();
}

void QProtractorWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double s = GetScaleFactor();
    const double handle = 5 * s;
    const QColor red(255, 0, 0, 255);

    QPainterPath arms;
    arms.moveTo(m_centre);
    arms.lineTo(m_fixedEnd);
    arms.addEllipse(m_fixedEnd, handle, handle);
    // The ellipse has moved the path's current point, so the second arm must start again from the
    // centre.
    arms.moveTo(m_centre);
    arms.lineTo(m_movingEnd);
    arms.addEllipse(m_movingEnd, handle, handle);
    painter.setPen(QPen(red, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arms);
    QPainterPath handles;
    handles.addEllipse(m_fixedEnd, handle, handle);
    handles.addEllipse(m_movingEnd, handle, handle);
    painter.fillPath(handles, red);

    painter.setPen(QPen(QColor(0, 0, 0, 255), 1));
    QRadialGradient g(m_centre, m_circle.width() / 2, m_centre);
    g.setColorAt(0, QColor(220, 255, 220, 100));
    g.setColorAt(0.5, QColor(34, 177, 76, 100));
    // The saved black pen comes back after the disc is filled; the final strokePath reads it from
    // the painter.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(m_circle);
    painter.restore();

    const double r1 = m_circle.width() / 2;
    QFont font(QStringLiteral("Arial"), std::max(1, int(6 * s)), QFont::Normal, false);
    painter.setFont(font);
    // Maps a degree and a radius to a point, counting counter-clockwise from the top: 90 lies to
    // the left.
    auto P = [this](double d, double r) {
        const float a = float(d) * kPi / 180;
        return QPointF(m_centre.x() - std::sin(a) * r, m_centre.y() - std::cos(a) * r);
    };
    auto label = [&](const QString &text, QPointF at) {
        const QSize sz = GetTextSize(text, font);
        painter.drawText(QRect(int(at.x()) - sz.width() / 2, int(at.y()) - sz.height() / 2, sz.width(), sz.height()),
                         text);
    };
    QPainterPath scale;
    for (int d = 0; d < 360; d += 10) {
        scale.moveTo(d % 90 == 0 ? QPointF(m_centre) : P(d, r1 / 10));
        scale.lineTo(P(d, 0.7 * r1));
        scale.moveTo(P(d, 0.8 * r1));
        scale.lineTo(P(d, 5 * r1 / 6));
        // The two label rings run in opposite directions: at the left-hand mark the inner one
        // reads 90 and the outer one 270.
        label(QString::number(d), P(d, 0.75 * r1));
        label(QString::number(360 - d), P(d, 53 * r1 / 60));
    }
    for (int d = 0; d < 361; d += 5) {
        scale.moveTo(P(d, 14 * r1 / 15));
        scale.lineTo(P(d, r1));
    }
    for (int d = 0; d <= 360; ++d) {
        scale.moveTo(P(d, 29 * r1 / 30));
        scale.lineTo(P(d, r1));
    }
    for (double r : {r1 / 10, double(int((0.8 * r1 + 5 * r1 / 6) / 2)), 0.7 * r1 - int(r1 / 15), r1})
        scale.addEllipse(QPointF(m_centre), r, r);
    painter.strokePath(scale, painter.pen());
}
